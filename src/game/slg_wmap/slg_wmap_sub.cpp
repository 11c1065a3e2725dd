#include "src/game/slg_wmap/slg_wmap_sub.h"

short SlgWmap_GetPlaceNameID(int) { return 0; }
