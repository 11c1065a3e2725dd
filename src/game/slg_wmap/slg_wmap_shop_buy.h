// The Buy screen of an item shop: a chooser of three lists (body equipment,
// hand equipment, other items), the list with the item's picture, held count
// and explanation, and the quantity window; a confirmed quantity is put into
// the sack and paid at once.
#pragma once

enum {
    SLG_MENU_BUY_BODY = 1,
    SLG_MENU_BUY_HANDS = 2,
    SLG_MENU_BUY_OTHER = 3,
};

// One frame; 1 once the screen has closed and freed its windows. Runs one
// level below its caller in the step counters.
int SlgShop_ItemShopBuy();
