// Common menu textures. Only what the game framework asks of it is here so
// far.
#pragma once

void MenuWindowTexInit();
void MenuWindowTexQuit();
