#include "src/game/slg/slg_gamework.h"

// Filled in with the battle game work.

int SlgGameWork_GetStageID() { return 0; }
