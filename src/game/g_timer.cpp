#include "src/game/g_timer.h"

// Filled in with the play timer.

int gGameTimerGetSecond() { return 0; }
