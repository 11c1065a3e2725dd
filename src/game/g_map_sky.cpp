#include "src/game/g_map_sky.h"

void gMapSkyUpdate() {}

void gMapSkyDraw() {}
void gMapSkyCheckZValue() {}

void gMapSkyInit() {}
void gMapSkyRelease() {}
