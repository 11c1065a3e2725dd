#include "src/game/slg/slg_game.h"

// Filled in with the battle conditions.
int SlgGame_CheckDirect(int, int, int, int) { return 0; }
