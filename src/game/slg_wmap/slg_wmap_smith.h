// The smith of a town: raises a member's weapon level for a price by level,
// as far as the smith's number allows. The smith of place 5 comes with
// scenes and forges for free while game flag 2050 counts above 0.
#pragma once

struct _MenuWindowData;

constexpr int SLG_SMITH_LEVEL_MAX = 7;
// The price of raising a weapon from level L (index L) to L + 1.
extern const int SlgWmap_SmithCostTbl[SLG_SMITH_LEVEL_MAX];

// One frame of a visit; 1 on the frame the visit has ended.
int SlgShop_SmithMain();
// 1 at the special smith's place.
int SlgWmap_CheckSmithADR();
// The attack gain of the next weapon level.
_MenuWindowData* SlgMenu_DispStatusWeaponUpInit();
void SlgMenu_DispStatusWeaponUpRemake(_MenuWindowData* wd, int chara_id);
