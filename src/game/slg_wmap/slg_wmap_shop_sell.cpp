#include "src/game/slg_wmap/slg_wmap_shop_sell.h"

// Filled in with the shop's fitting and selling screens: closes at once.
int SlgShop_ItemShopSell() { return 1; }
