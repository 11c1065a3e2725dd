// Effect models and their motions: their file names.
#pragma once

// Write the full file name into file (at most 128 bytes with the terminator,
// cut short beyond) and return file: "works/conv/dar/NAME.dar" for a model,
// "works/conv/chara/NAME.bin2" for a motion.
char* EfctModelGetModelDataFileFullPassName(const char* name, char* file);
char* EfctModelGetMotionDataFileFullPassName(const char* motionName, char* file);
