#include "src/game/g_map_water.h"

void gMapWaterDraw() {}
