#include "src/game/slg_wmap/slg_wmap_runemaster.h"

// Filled in with the rune master: the visit ends at once.
int SlgShop_RunemasterMain() { return 1; }
