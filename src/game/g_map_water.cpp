#include "src/game/g_map_water.h"

// Water surfaces are not created yet.
void gMapWaterInit() {}
void gMapWaterRelease() {}
void gMapWaterUpdate() {}
void gMapWaterBindBinary(void*) {}
void gMapWaterBindBinaryWithTexScroll(void*, void*) {}
void gMapWaterDraw() {}
