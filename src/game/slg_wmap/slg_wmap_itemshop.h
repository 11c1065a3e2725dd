// One visit to a town's item shop: the shopkeeper's picture, music and
// greeting, the command menu (Buy, Fitting, Sell, Rare items, End) and its
// screens, the farewell and the music's fade. The shop's list work and rare
// restock live for the visit.
#pragma once

struct _MenuWindowData;

enum {
    SLG_MENU_BUY = 1,
    SLG_MENU_FITTING = 2,
    SLG_MENU_SELL = 3,
    SLG_MENU_RAREITEM = 4,
    SLG_MENU_END = 5,
};

// Game flag that is 1 while a town facility is open.
constexpr int SLG_SHOP_FACILITY_FLAG = 163;

// One frame of the visit; 1 on the frame it has ended and freed everything.
// Runs one level below its caller in the step counters.
int SlgShop_ItemShopMain();
// The command menu, filled.
_MenuWindowData* SlgShop_CommandInit();
