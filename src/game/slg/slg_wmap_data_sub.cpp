#include "src/game/slg/slg_wmap_data_sub.h"

// Filled in with the world map.
void SlgWmap_DataInit() {}
short SlgWmap_GetPlaceID() { return 0; }
