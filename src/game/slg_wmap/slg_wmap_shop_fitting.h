// The Fitting screen of an item shop.
#pragma once

// One frame; 1 once the screen has closed.
int SlgShop_ItemShopFitting();
