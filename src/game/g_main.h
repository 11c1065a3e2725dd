// The game main machine: boot sequence, demo, title and play, and during play
// the table of game modes with the interface through which modes request and
// commit changes; the start mode, the place to go back to after play and the
// battle's switches.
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

// What a mode function returns.
enum {
    GMODE_STAT_NOTHING = 0,     // go on
    GMODE_STAT_MODECHANGE = 1,  // finished: commit the requested change
    GMODE_STAT_QUIT = 2,        // leave play
};

enum {
    START_MODE_NEWGAME = 0,
    START_MODE_CONTINUE = 1,
    START_MODE_LOAD = 2,
};

enum {
    BACK_TO_DEMO = 1,
    BACK_TO_TITLE = 2,
};

struct GameWork {
    s16 start_mode;
    s16 back_to;
    s16 continue_flag;   // bit 0 continue, bit 1 never give up, bit 2 no battle setup
    s16 current_mode;
    s16 prev_mode;       // 0 once used to go back
    s16 next_mode;       // 0: no request pending
};

// Never ends: 0.
int gMain();
// 1 once the game's resident data has arrived.
int gGameInit();
void gGameQuitSub();
// 0 while play runs; BACK_TO_DEMO or BACK_TO_TITLE on the frame it ends.
int gGamePlayable();

void gGameModeInit();
int gGameModeGetCurrentMode();
// The first request wins until the new mode's first step clears it.
void gGameModeChange(int mode);
void gGameModeBack();
int gGameIsModeChange();
void gGameModeChangeCurrentMode();
void gGameModeChangeEnd();

// The game work itself, for the game modes that read the start mode and set
// the place to go back to.
GameWork* gGameGetWork();

void gGameSetContinueMode(int on);
int gGameIsContinue();
void gGameSetNeverGiveupMode(int on);
int gGameIsNeverGiveup();
void gGameSetNoBSetupMode(int on);
int gGameIsNoBSetup();
