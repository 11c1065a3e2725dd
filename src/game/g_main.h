// The game's main step machine.
#pragma once
#include "zu/zu_types.h"

enum GMODE {
    GMODE_NONE = 0,
    GMODE_INIT = 1,
    GMODE_QUIT = 2,
    GMODE_CHAPTERTITLE = 3,
    GMODE_SIMULATION = 4,
    GMODE_WORLDMAP = 5,
    GMODE_MOVIEEVENT = 6,
    GMODE_ENDING = 7,
    GMODE_GAMEOVER = 8,
    GMODE_MOVIE = 9,
    GMODE_MAX = 10,
};

int gMain();

int gGameModeGetCurrentMode();
void gGameModeChange(int mode);
int gGameIsModeChange();
