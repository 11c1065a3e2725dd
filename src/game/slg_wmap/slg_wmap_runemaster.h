// The rune master of a town: attaches rune spheres from the sack to a
// member's three rune slots, detaches them back into the sack, and sells
// spheres and goods; every attach and detach costs the place's fee.
#pragma once

struct _MenuWindowData;

// One frame of a visit; 1 on the frame it has closed.
int SlgShop_RunemasterMain();
// The three screens, each one level below the visit: 1 once finished.
int SlgShop_RunemasterAttach();
int SlgShop_RunemasterDetach();
int SlgShop_RunemasterBuy();
// The fee line; a potch of -1 shows no amount.
_MenuWindowData* SlgShop_RunemasterCostInit();
void SlgShop_RunemasterCostRemake(_MenuWindowData* wd, int potch);
// The goods list of the place's rune master.
_MenuWindowData* SlgShop_RunemasterBuyListInit(int place_id);
void SlgShop_RunemasterBuyListRemake(_MenuWindowData* wd, int place_id);
// The held-count window: equipped in the party (by rune for a sphere) and
// held in the sack.
void SlgShop_RunemasterItemNumWindowRemake(_MenuWindowData* wd, int item_id);
