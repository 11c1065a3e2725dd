// The Fitting screen of an item shop: a member tries shop items on, one slot
// at a time, and buys them all at once or gives them back.
#pragma once

// One frame; 1 once the screen has closed.
int SlgShop_ItemShopFitting();
// The buying prices of the items tried on.
int SlgShop_FittingItemAllPrice();
// Equipment slots of the party holding the item, the member `chara_id0`
// counted by what it wore before the trial.
int SlgShop_GetEquipItemNum(int item_id, int chara_id0);
