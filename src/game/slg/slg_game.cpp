#include "src/game/slg/slg_game.h"

int SlgGame_GetMode() { return 0; }
