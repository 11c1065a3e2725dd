#include "src/game/slg_wmap/slg_wmap_shop_fitting.h"

// Filled in with the shop's fitting and selling screens: closes at once.
int SlgShop_ItemShopFitting() { return 1; }
