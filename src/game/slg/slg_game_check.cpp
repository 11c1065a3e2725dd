#include "src/game/slg/slg_game.h"

// Filled in with the battle conditions.
int SlgGame_EventCheck(int, int, int) { return 0; }
int SlgGame_GetGroup(int) { return 0; }
int SlgGame_CheckDirect(int, int, int, int) { return 0; }
int SlgGame_IsAnotherPowerGroup(int) { return 0; }
int SlgGame_CheckResult() { return 0; }
