#include "src/game/slg/slg_wmap_data_sub.h"

void SlgWmap_DataInit() {}
short SlgWmap_GetPlaceID() { return 0; }
