// 2D animations of the effects: their file names.
#pragma once

// Writes "works/conv/menu/NAME/NAME.2do" into file (at most 128 bytes with the
// terminator, cut short beyond) and returns file.
char* Efct2DAnimAnimDataFileFullPassName(const char* name, char* file);
