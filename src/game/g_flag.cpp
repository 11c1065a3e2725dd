#include "src/game/g_flag.h"

// Filled in with the game-state block; the event scripts already call these.

void gFlagSetValue(u32, u8) {}
u8 gFlagGetValue(u32) { return 0; }
void gFlagIncValue(u32, int) {}
