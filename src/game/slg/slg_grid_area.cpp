#include "src/game/slg/slg_grid_area.h"

void SlgGrid_ResetAreaInfo(SLGGRID_AREAINFO*) {}
int SlgGrid_CheckAreaHitWithUnitAll(SLGGRID_AREAINFO*, const SLGGRID_POS*, int) { return 0; }
const void* SlgGrid_GetAreaDataTopAddress(int) { return nullptr; }
