#include "src/game/slg_wmap/slg_wmap.h"

// Filled in with the world map.

int SlgWmap_GetStartType() { return 0; }
