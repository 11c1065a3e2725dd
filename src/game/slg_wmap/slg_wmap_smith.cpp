#include "src/game/slg_wmap/slg_wmap_smith.h"

// Filled in with the smith: the visit ends at once.
int SlgShop_SmithMain() { return 1; }
