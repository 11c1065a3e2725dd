// Grid cursor. Only what the areas and the path search ask of it is here so
// far: the cursor rests on (0, 0) and records no move direction.
#pragma once
#include "src/game/slg/slg_grid.h"

// The cursor cell (pointer into the cursor record).
SLGGRID_POS* SlgCursor_GetPos();
// The first direction stepped from the unit while the record runs, else -1.
int SlgCursor_GetMoveDirRecord();
