#include "src/game/slg/slg_ruda_dungeon.h"

// Filled in with the labyrinth.
int SlgRudaDungeon_GetStageID() { return 0; }
