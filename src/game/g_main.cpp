#include "src/game/g_main.h"

// Filled in when this layer is built; the boot cycle already calls it.

int gMain() {
    return 0;
}

// The mode machine comes with the game modes; events already request modes.
int gGameModeGetCurrentMode() { return GMODE_NONE; }
void gGameModeChange(int) {}
int gGameIsModeChange() { return 0; }
