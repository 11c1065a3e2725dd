// Item shop stock: the constant stock and rare-slot tables of the shops, the
// customer shop's and the quest-unlocked items, the one list of item ids every
// shop screen shows (`shop_item`, heap work of one shop visit), the rare-item
// restock by play time, the rune-master tables, and the quantity and
// held-count windows the shop screens share. The rare stock itself is saved
// in the shop record and reached through its accessors.
#pragma once
#include <cstddef>
#include <initializer_list>

#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/sys/s_step.h"
#include "zu/zu_types.h"

struct _MenuWindowData;

// One rare slot of a shop (constant).
struct SlgShop_RareItemData {
    s16 id;              // item on offer in this slot, 0 = empty slot
    s16 interval_time;   // minutes of play between two checks
    s16 sale_par;        // percent chance that a check starts a sale
    s16 sale_time;       // minutes a sale lasts from the check that started it
    s8 min, max;         // units of a sale: min + 0 .. max - min - 1
};
static_assert(sizeof(SlgShop_RareItemData) == 10);

struct SlgShop_ItemData {
    s16 shop_id;
    u16 item[30];
    SlgShop_RareItemData rareitem_data[SLG_SHOP_RAREITEM_MAX];   // slots 1..10
};
static_assert(sizeof(SlgShop_ItemData) == 162);
static_assert(offsetof(SlgShop_ItemData, rareitem_data) == 62);

struct SlgShop_RunemasterData {
    s16 shop_id;         // a place's runemaster_flag
    u16 cost;
    u16 runedata[30];
};
static_assert(sizeof(SlgShop_RunemasterData) == 64);

extern const SlgShop_ItemData slg_shop_item_data[SLG_SHOP_ITEMSHOP_MAX];
extern const SlgShop_RunemasterData slg_shop_runemaster_data[SLG_SHOP_ITEMSHOP_MAX];
// Per customer level, rows {flag, value, item}: the item is offered when flag
// is 0 or game flag `flag` equals value; a level ends at its first item 0.
extern const int SlgWmap_HunterQuest_CIPShopItem[4][30][3];
// Rows {flag, value, item, place} ended by item 0: an item a place's shop
// offers while game flag `flag` equals value.
extern const int SlgWmap_HunterQuest_ShopItem[][4];

// List kinds of SlgShop_ItemShopDataSet.
enum {
    SLG_SHOP_LIST_BODY = 0,
    SLG_SHOP_LIST_HANDS = 1,
    SLG_SHOP_LIST_OTHER = 2,
    SLG_SHOP_LIST_RARE = 3,
};
constexpr int SLG_SHOP_LIST_MAX = 30;
// The customer shop: its list comes from the customer items, and it has no
// rare items.
constexpr int SLG_SHOP_CIP_PLACE = 6;

// The list work of one shop visit.
void SlgShop_WorkInit();
void SlgShop_WorkFree();
s16 SlgShop_GetItemListMax();
// Null outside a visit.
s16* SlgShop_GetItemList();

// Fills the list with the ids of one kind (a rare list holds one slot number
// per unit on sale) and returns the count; a place without a shop leaves the
// list as it was and returns 0.
int SlgShop_ItemShopDataSet(int place_id, int type);
// The rare restock of the place's shop, once per visit.
void SlgShop_ItemShopListInit(int place_id);

// The rare slot named by list row `row`: its item and its units; 0 when the
// row names no slot.
int SlgShop_GetRareItemID(int place_id, int row);
int SlgShop_GetRareItemNum(int place_id, int row);
// Adds num (negative to take) to the row's slot, never below 0; 0 when the
// row names no slot, else 1.
s16 SlgShop_AddRareItemWorkItemNum(int place_id, int row, s16 num);

int SlgShop_GetRunemasterCost(int place_id);
int SlgShop_GetRunemasterItemID(int place_id, int rune_pos);
int SlgShop_GetRunemasterItemlistNum(int place_id);

// The quantity window of a purchase.
_MenuWindowData* SlgShop_BuyWindowInit();
void SlgShop_BuyWindowRemake(_MenuWindowData* wm, int item_id, int num, int num_max);
// The parts of a quantity window at a unit price, the total in the colour
// given (r, g, b, a).
void SlgShop_QuantityWindowRemake(_MenuWindowData* wm, int item_id, int price, int num, int num_max, const u8* total_rgba);
// The price line of the fitting total, the smith and the rune master: its
// plate at (8, 392), sized to the texture, sliding in from the left.
_MenuWindowData* SlgShop_CostWindowInit();
// The held-count window: type 0 on the left, 1 on the right.
_MenuWindowData* SlgShop_ItemNumWindowInit(int dx, int dy, int type);
void SlgShop_ItemNumWindowRemake(_MenuWindowData* wm, int item_id);

// Buys `num` units into the sack and pays for them; a purchase the money or
// the sack cannot take whole changes neither and answers 0.
int SlgShop_BuyItem(int item_id, int num);
// One row of a shop list: the item's name and price (grey when its stack is
// full or the money short) and the row's cell.
void SlgShop_ListRow(_MenuWindowData* w, int row, int item_id);

// ---- Shared by the town's and the shops' menus ----------------------------------

// One entry of a command or list menu.
struct MenuItemWork;

// Starts the window off screen at x and slides it in at `speed`.
void SlgShop_SlideFromX(_MenuWindowData* wd, int x, float speed);
// Rebuilds a one-column command menu: for entry i a window cursor w x 24 at
// (-16, 72 + 24 i) sliding in from slide_x, its text centred on x = cx at
// y 1, grey when the entry cannot be chosen; the cursor switched on.
void SlgShop_CommandRows(_MenuWindowData* menu, const MenuItemWork* items, int n, int w, int cx, int slide_x);
// The facility picture window: the loaded facility picture sliding in from
// the right.
_MenuWindowData* SlgShop_FacilityPictureInit();
// Runs one frame of a screen's step machine one level below its caller in
// the step counters.
template <class F>
int SlgShop_StepBelow(F step) {
    StepLowerLevel();
    const int r = step();
    StepUpperLevel();
    return r;
}
// The event check of a screen's scene step: true when no scene runs (go
// on); a scene that asks to leave sets `leave_step`.
bool SlgShop_SceneGoesOn(int leave_step);
// The steps around a question or quantity window: true once it has opened
// (the key help set); true once it has closed and been freed.
bool SlgShop_DialogOpened(_MenuWindowData* wd);
bool SlgShop_DialogClosed(_MenuWindowData** wd);
// One frame of a yes/no dialog with its sounds: 1 yes, 2 no or cancelled,
// 0 nothing chosen.
int SlgShop_DialogAnswer(_MenuWindowData* wd);
// Slides the first windows in and the others out; true once all have
// arrived. Null windows count as arrived.
bool SlgShop_WindowsMoved(std::initializer_list<_MenuWindowData*> open, std::initializer_list<_MenuWindowData*> close);
// Frees the windows and clears their pointers.
void SlgShop_WindowsFree(std::initializer_list<_MenuWindowData**> windows);
// The end of a facility's visit: the picture released, the world map's date
// display back, the facility flag cleared.
void SlgShop_FacilityLeave();
// The entry's text colours.
void SlgShop_SetGrey(struct _MenuWindowDataStr* str);
void SlgShop_SetColor(struct _MenuWindowDataStr* str, int r, int g, int b, int a);
