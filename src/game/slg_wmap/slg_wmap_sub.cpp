#include "src/game/slg_wmap/slg_wmap_sub.h"

// Filled in with the world map.
short SlgWmap_GetPlaceNameID(int) { return 0; }
