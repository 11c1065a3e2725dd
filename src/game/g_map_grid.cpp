#include "src/game/g_map_grid.h"

// The grid is not read yet.
void gMapGridBindBinary(void*) {}
void gMapGridBindEditerData(void*) {}
void gMapGridRelease() {}
