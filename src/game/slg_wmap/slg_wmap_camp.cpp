#include "src/game/slg_wmap/slg_wmap_camp.h"

// Filled in with the camp.
int SlgWmap_CampMain() { return 1; }
