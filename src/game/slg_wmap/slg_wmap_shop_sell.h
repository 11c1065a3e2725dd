// The Sell screen of an item shop: any number of units of one sack item, or
// one item a party member wears, for half its buying price a unit.
#pragma once

struct _MenuWindowData;

// One frame; 1 once the screen has closed.
int SlgShop_ItemShopSell();
// Fills the visible rows of a member list built by the party menu data (the
// item-sack entry -1 included); weapon_type non-zero adds each member's
// weapon-kind icon.
void SlgShop_MemberListDispRemake(_MenuWindowData* wd, int weapon_type);
// The sale window: the purchase's quantity window, at the unit sale price
// with the total in red; arrows where the count can still move.
_MenuWindowData* SlgShop_SellWindowInit();
void SlgShop_SellWindowRemake(_MenuWindowData* wm, int item_id, int num, int num_max);
