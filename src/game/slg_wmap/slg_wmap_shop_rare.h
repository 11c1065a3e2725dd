// The Rare items screen of an item shop: one row per unit on sale of the
// shop's rare slots, sold one unit per purchase.
#pragma once

// One frame; 1 once the screen has closed and freed its windows. Runs one
// level below its caller in the step counters.
int SlgShop_ItemShopRareItem();
