/*
 * Holds the stock tables of the town shops and the helpers that the shop screens share. A visit
 * allocates one list, fills it for a place and goods type, and reads it by row; for limited goods
 * the rows name stock slots, whose item and number are kept outside the list. Restocking runs on
 * game time in whole minutes and must come before the list is built for new stock to appear. The
 * second half creates and redraws windows and moves or frees them in groups, reporting when a
 * group has finished so that a step machine can go on.
 */
#include "src/game/slg_wmap/slg_wmap_shop.h"

#include <algorithm>
#include <iterator>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/g_timer.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg_wmap/slg_wmap_itemshop.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/sys/s_main.h"
#include "src/sys/s_reset_func.h"
#include "zu/sys/zu_memory.h"

namespace {

// Shortens the table entries. R(19, 20, 80, 30, 1, 2) is item 19, drawn for every 20 minutes with
// a chance of 80 in 100, on sale for 30 minutes, with 1 and 2 as the bounds given for the number
// of units.
constexpr SlgShop_RareItemData R(s16 id, s16 interval, s16 par, s16 time, s8 min, s8 max) {
    return {id, interval, par, time, min, max};
}

}  // namespace

// One record per shop: its number, its regular goods, and its limited goods. Unfilled places are
// zero, and the code skips item 0 in both lists.
const SlgShop_ItemData slg_shop_item_data[SLG_SHOP_ITEMSHOP_MAX] = {
    {1,
     {1, 2, 3, 4, 5, 16, 17, 51, 52, 53, 75, 77, 18, 20, 26, 22, 24},
     {R(19, 20, 80, 30, 1, 2), R(203, 20, 50, 30, 1, 3), R(144, 20, 40, 30, 1, 4)}},
    {2, {1, 2, 3, 4, 5, 51, 52, 53, 77, 18, 20, 26, 22, 24}, {R(54, 20, 40, 30, 1, 2)}},
    {3,
     {1, 2, 3, 4, 5, 53, 77, 178, 173, 38, 18, 20, 26, 22, 24},
     {R(134, 20, 80, 30, 1, 2), R(222, 20, 70, 30, 1, 1)}},
    {4,
     {1, 2, 3, 4, 5, 53, 144, 54, 77, 178, 173, 78, 38, 18, 20, 26, 22, 24},
     {R(196, 20, 30, 30, 1, 2), R(222, 20, 70, 30, 1, 1)}},
    {5,
     {1, 2, 3, 4, 5, 10, 13, 15, 53, 144, 54, 163, 165, 77, 178, 173, 203, 18, 20, 26, 22, 24},
     {R(226, 10, 80, 10, 20, 20), R(224, 10, 50, 15, 20, 20), R(222, 10, 70, 30, 1, 1)}},
    {6,
     {1, 2, 3, 4, 5, 53, 144, 55, 54, 77, 178, 173, 38, 18, 20, 26, 22, 24},
     {R(199, 20, 30, 30, 1, 2), R(121, 15, 30, 30, 1, 3)}},
    {7,
     {1, 2, 3, 4, 5, 7, 8, 9, 53, 144, 55, 54, 77, 178, 173, 38, 18, 20, 26, 22, 24},
     {R(19, 20, 50, 30, 1, 5), R(21, 20, 50, 30, 1, 5), R(23, 20, 50, 30, 1, 5), R(27, 20, 50, 30, 1, 5),
      R(25, 20, 50, 30, 1, 5)}},
    {8,
     {1, 2, 3, 4, 5, 36, 55, 56, 150, 35, 159, 179, 78, 79, 187, 196, 197, 203, 18, 20, 26, 22, 24},
     {R(201, 20, 30, 30, 1, 1), R(206, 20, 50, 30, 1, 3)}},
    {9,
     {1, 2, 6, 37, 145, 151, 156, 166, 174, 80, 182, 190, 199, 198, 205, 19, 21, 27, 23, 25},
     {R(160, 20, 50, 30, 1, 2), R(180, 30, 25, 20, 1, 3), R(184, 30, 10, 20, 1, 1)}},
    {10,
     {1, 2, 6, 137, 138, 139, 140, 141, 146, 147, 152, 153, 157, 175, 180, 183, 188, 19, 21, 27, 23, 25},
     {R(161, 20, 20, 20, 1, 1), R(162, 30, 10, 15, 1, 1), R(189, 40, 20, 30, 1, 1), R(191, 20, 30, 30, 1, 4)}},
    {11,
     {2, 6, 142, 149, 155, 161, 167, 148, 177, 181, 185, 192, 186, 196, 197, 198, 199, 201, 204, 19, 21, 27, 23, 25},
     {R(143, 30, 5, 20, 1, 2), R(176, 20, 30, 30, 1, 3), R(168, 40, 20, 20, 1, 1)}},
};

// Shop number, fee and goods. The goods must stand without gaps from the start: the list length is
// the count of nonzero ids, while rows are read by position, so a zero in between would hide the
// last entry.
const SlgShop_RunemasterData slg_shop_runemaster_data[SLG_SHOP_ITEMSHOP_MAX] = {
    {1, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 107}},
    {2, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 110, 105}},
    {3, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 107, 111}},
    {4, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 107, 105, 106, 110}},
    {5, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 109, 134, 135, 136, 124}},
    {6, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 107, 105, 108, 127}},
    {7, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 122, 123, 127}},
    {8, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 105, 106, 107, 108, 109, 110, 111, 112, 118}},
    {9, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 128, 123, 121}},
    {10, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 119, 129, 122}},
    {11, 200, {41, 42, 43, 44, 45, 113, 114, 116, 115, 117, 118, 119}},
};

// One list per level, with rows of flag, required value and item. {2586, 6, 12} offers item 12
// while flag 2586 holds 6; a flag of 0 sets no condition. The first row with item 0 ends a level's
// list.
const int SlgWmap_HunterQuest_CIPShopItem[4][30][3] = {
    {{0, 0, 1}, {2586, 6, 12}, {2588, 6, 2}, {2589, 6, 7}, {2590, 6, 52}, {2581, 6, 203}, {0, 0, 124},
     {0, 0, 132}, {0, 0, 134}, {0, 0, 135}, {0, 0, 136}, {0, 0, 222}, {6860, 1, 15}},
    {{0, 0, 1}, {2586, 6, 12}, {2588, 6, 2}, {2589, 6, 7}, {2590, 6, 52}, {0, 0, 163}, {0, 0, 165},
     {2581, 6, 203}, {0, 0, 124}, {0, 0, 18}, {0, 0, 20}, {0, 0, 22}, {0, 0, 24}, {0, 0, 26}, {0, 0, 222},
     {6860, 1, 15}},
    {{2586, 6, 12}, {2588, 6, 2}, {2589, 6, 7}, {2590, 6, 52}, {2581, 6, 203}, {0, 0, 137}, {0, 0, 138},
     {0, 0, 139}, {0, 0, 140}, {0, 0, 141}, {0, 0, 169}, {2581, 6, 203}, {0, 0, 124}, {0, 0, 19}, {0, 0, 21},
     {0, 0, 23}, {0, 0, 25}, {0, 0, 27}, {6860, 1, 15}},
    {{2586, 6, 12}, {2588, 6, 2}, {2589, 6, 7}, {2590, 6, 52}, {0, 0, 145}, {0, 0, 146}, {0, 0, 151},
     {0, 0, 152}, {0, 0, 155}, {0, 0, 169}, {0, 0, 182}, {0, 0, 183}, {0, 0, 185}, {2581, 6, 203}, {0, 0, 204},
     {0, 0, 124}, {0, 0, 133}, {0, 0, 19}, {0, 0, 21}, {0, 0, 23}, {0, 0, 25}, {0, 0, 27}, {6860, 1, 15}},
};

// Rows of flag, required value, item and place: {2568, 6, 95, 9} adds item 95 at place 9 while
// flag 2568 holds 6. The zero row ends the search and must stay last.
const int SlgWmap_HunterQuest_ShopItem[][4] = {
    {2566, 6, 102, 1}, {2567, 6, 103, 1}, {2568, 6, 95, 9},  {2569, 6, 101, 9}, {2570, 6, 96, 9},
    {2622, 6, 97, 9},  {2623, 6, 98, 9},  {2624, 6, 99, 9},  {2625, 6, 100, 9}, {0, 0, 0, 0},
};

namespace {

// The list work of one visit.
struct ShopWork {
    // Owned buffer of SLG_SHOP_LIST_MAX entries. It holds item ids, except for the limited goods,
    // where it holds slot numbers starting at 1.
    s16* shop_item;
    s16 item_num;
};

ShopWork work;

constexpr int CIP_ITEM_MAX = SLG_SHOP_CHP_ITEM_MAX;
constexpr u32 EQUIP_BODY = 0x1;
constexpr u32 EQUIP_HANDS = 0x2;

// Sorts an item into a list by its equip bits. Whatever is not equipment, or carries neither bit,
// belongs to the remaining list; an item with both bits would appear under body and under hands.
bool PassesType(int item, int type) {
    const SLG_ITEM_EQUIP_DATA* e = SlgItem_GetEquipItemPointer(item);
    switch (type) {
    case SLG_SHOP_LIST_BODY: return e && (e->equip & EQUIP_BODY);
    case SLG_SHOP_LIST_HANDS: return e && (e->equip & EQUIP_HANDS);
    default: return !e || !(e->equip & (EQUIP_BODY | EQUIP_HANDS));
    }
}

bool FlagHolds(int flag, int value) { return flag == 0 || gFlagGetValue(static_cast<u_int>(flag)) == value; }

// Appends while there is room: the list holds 30 entries and the added rows
// carry no bound of their own.
void Append(int& n, int item) {
    if (n < SLG_SHOP_LIST_MAX) work.shop_item[n++] = static_cast<s16>(item);
}

// Looks only at the first `upto` entries, and at no more than the n that are filled.
bool Listed(int n, int upto, int item) {
    for (int i = 0; i < std::min(n, upto); i++)
        if (work.shop_item[i] == item) return true;
    return false;
}

// The slot that list row `row` names, 0 for none.
int RowSlot(int row) {
    if (!work.shop_item || row < 0 || row >= SLG_SHOP_LIST_MAX) return 0;
    return work.shop_item[row];
}

// Index of the rune-master record of the place's rune master, -1 for none.
int SlgShop_GetRunemasterNo(int place_id) {
    const int id = SlgWmap_GetPlaceRunemasterNo(place_id);
    if (id == 0) return -1;
    for (int i = 0; i < SLG_SHOP_ITEMSHOP_MAX; i++)
        if (slg_shop_runemaster_data[i].shop_id == id) return i;
    return -1;
}

const SlgShop_RunemasterData* Runemaster(int place_id) {
    const int no = SlgShop_GetRunemasterNo(place_id);
    return no < 0 ? nullptr : &slg_shop_runemaster_data[no];
}

// The restock of one slot: a check every interval, a sale lasting its sale
// time from the check that drew it.
void Restock(const SlgShop_RareItemData& d, u64 now, SlgShop_RareItemWork& w) {
    const u64 interval = static_cast<u64>(d.interval_time);
    for (;;) {
        if (w.id != 0) {
            const u64 end = w.check_time + static_cast<u64>(d.sale_time);
            // Only time ends a sale. Goods that are sold out keep their id, so the slot is not
            // drawn again before the sale would have ended.
            if (now < end) return;
            w.id = 0;
            w.num = 0;
            // The next interval counts from the end of the sale, not from now, so time that passed
            // unseen is still credited.
            w.check_time = end;
            continue;
        }
        if (now - w.check_time < interval) return;
        if (Rand(100) < d.sale_par) {
            w.num = d.min;
            if (d.max != d.min) w.num = static_cast<s8>(w.num + Rand(d.max - d.min));
            w.id = d.id;
        }
        // Moves on by whole intervals, so several missed checks share one draw and the remainder
        // counts towards the next.
        w.check_time += ((now - w.check_time) / interval) * interval;
    }
}

}  // namespace

void SlgShop_WorkInit() {
    // Releases a list left from before, so calling this twice does not leak.
    SlgShop_WorkFree();
    work.shop_item = static_cast<s16*>(zuCalloc(SLG_SHOP_LIST_MAX, sizeof(s16)));
    work.item_num = 0;
}

void SlgShop_WorkFree() {
    if (work.shop_item) zuFree(work.shop_item);
    // Also clears the pointer and the count, so a second call frees nothing.
    work = ShopWork{};
}

s16 SlgShop_GetItemListMax() { return work.item_num; }
s16* SlgShop_GetItemList() { return work.shop_item; }

// Builds the list for one goods type and returns its length. Without a shop or an allocated list
// it returns 0 and leaves the previous contents alone. Regular goods come first, then the extra
// goods of the special place, then the flag rows.
int SlgShop_ItemShopDataSet(int place_id, int type) {
    const int shop_no = SlgShop_GetShopNo(place_id);
    if (shop_no < 0 || !work.shop_item) return 0;
    std::fill_n(work.shop_item, SLG_SHOP_LIST_MAX, s16{0});
    int n = 0;
    const bool cip = place_id == SLG_SHOP_CIP_PLACE;
    if (type == SLG_SHOP_LIST_RARE) {
        for (int slot = 1; slot <= SLG_SHOP_RAREITEM_MAX && !cip; slot++) {
            // One row per unit: a slot 2 with three units adds the value 2 three times. A sold-out
            // slot adds nothing.
            for (int u = SlgShop_ItemShopGetRareitemNum(place_id, slot); u > 0; u--) Append(n, slot);
        }
        return work.item_num = static_cast<s16>(n);
    }
    const SlgShop_ItemData& shop = slg_shop_item_data[shop_no];
    const int candidates = cip ? CIP_ITEM_MAX : 30;
    for (int i = 0; i < candidates; i++) {
        const int item = cip ? SlgShop_ItemShopGetCHPItem(i) : shop.item[i];
        if (item != 0 && PassesType(item, type)) Append(n, item);
    }
    if (cip) {
        // Keeps the level within the four lists of the table.
        const int level = std::clamp(SlgWmap_GetCIPLevel(), 0, 3);
        for (const auto& row : SlgWmap_HunterQuest_CIPShopItem[level]) {
            if (row[2] == 0) break;
            // Skips goods whose flag does not match, and those found among the first CIP_ITEM_MAX
            // entries.
            if (!FlagHolds(row[0], row[1]) || Listed(n, CIP_ITEM_MAX, row[2])) continue;
            if (PassesType(row[2], type)) Append(n, row[2]);
        }
    }
    for (const auto& row : SlgWmap_HunterQuest_ShopItem) {
        if (row[2] == 0) break;
        if (row[3] != place_id || gFlagGetValue(static_cast<u_int>(row[0])) != row[1]) continue;
        if (Listed(n, cip ? CIP_ITEM_MAX : SLG_SHOP_LIST_MAX, row[2])) continue;
        if (PassesType(row[2], type)) Append(n, row[2]);
    }
    return work.item_num = static_cast<s16>(n);
}

// Brings the limited goods of a place up to date: reads each slot's saved state, lets Restock()
// advance it to the current minute, and writes it back. A slot without an item or an interval is
// written back as it was.
void SlgShop_ItemShopListInit(int place_id) {
    const u64 now = gGameTimerGetSecond() / 60u;
    const int shop_no = SlgShop_GetShopNo(place_id);
    if (shop_no < 0) return;
    for (int slot = 1; slot <= SLG_SHOP_RAREITEM_MAX; slot++) {
        const SlgShop_RareItemData& d = slg_shop_item_data[shop_no].rareitem_data[slot - 1];
        SlgShop_RareItemWork w{};
        w.check_time = SlgShop_ItemShopGetRareitemCheckTime(place_id, slot);
        w.id = SlgShop_ItemShopGetRareitemID(place_id, slot);
        w.num = SlgShop_ItemShopGetRareitemNum(place_id, slot);
        if (d.id != 0 && d.interval_time > 0) Restock(d, now, w);
        SlgShop_ItemShopSetRareitemCheckTime(place_id, slot, w.check_time);
        SlgShop_ItemShopSetRareitemID(place_id, slot, w.id);
        SlgShop_ItemShopSetRareitemNum(place_id, slot, w.num);
    }
}

int SlgShop_GetRareItemID(int place_id, int row) {
    const int slot = RowSlot(row);
    return slot ? SlgShop_ItemShopGetRareitemID(place_id, slot) : 0;
}

int SlgShop_GetRareItemNum(int place_id, int row) {
    const int slot = RowSlot(row);
    return slot ? SlgShop_ItemShopGetRareitemNum(place_id, slot) : 0;
}

// A negative num takes units away, and the stock stops at 0. Returns 1 if the row names a slot.
// The list in memory is not changed, so its rows stay as they are until it is built again.
s16 SlgShop_AddRareItemWorkItemNum(int place_id, int row, s16 num) {
    const int slot = RowSlot(row);
    if (!slot) return 0;
    s8 units = static_cast<s8>(SlgShop_ItemShopGetRareitemNum(place_id, slot) + num);
    if (units < 0) units = 0;
    SlgShop_ItemShopSetRareitemNum(place_id, slot, units);
    return 1;
}

int SlgShop_GetRunemasterCost(int place_id) {
    const SlgShop_RunemasterData* r = Runemaster(place_id);
    return r ? r->cost : 0;
}

int SlgShop_GetRunemasterItemID(int place_id, int rune_pos) {
    const SlgShop_RunemasterData* r = Runemaster(place_id);
    // The bound matches the 30 goods of a record; a place without a rune master gives 0, like an
    // empty entry.
    return r && rune_pos >= 0 && rune_pos < 30 ? r->runedata[rune_pos] : 0;
}

int SlgShop_GetRunemasterItemlistNum(int place_id) {
    const SlgShop_RunemasterData* r = Runemaster(place_id);
    if (!r) return 0;
    return static_cast<int>(std::count_if(std::begin(r->runedata), std::end(r->runedata), [](u16 id) { return id != 0; }));
}

// Buys the whole number or nothing. Money is checked first, with a 64-bit product so that a large
// order cannot overflow, and is taken last, once the sack is known to have accepted every unit.
int SlgShop_BuyItem(int item_id, int num) {
    const int price = SlgItem_GetItemPochi(item_id);
    if (item_id == 0 || num <= 0 || static_cast<s64>(num) * price > SlgGameWork_GetPotch()) return 0;
    const int before = SlgItem_GetItemNum(item_id);
    SlgItem_AddItemSack(item_id, num);
    // Measured rather than assumed: if 5 are bought and only 3 fit, gained is 3, those 3 are
    // removed again and no money is taken.
    const int gained = SlgItem_GetItemNum(item_id) - before;
    if (gained != num) {
        // The sack keeps what fits of a stack: give that back rather than
        // sell part of a purchase.
        if (gained > 0) SlgItem_SubItemSack(item_id, gained);
        return 0;
    }
    SlgWmap_SetAddPotch(-num * price);
    return 1;
}

// ---- Windows ----------------------------------------------------------------------

namespace {

constexpr int TEX_ARROW_UP = 16791;
constexpr int TEX_ARROW_DOWN = 16790;
constexpr int TEX_ITEM_NUM = 16798;
constexpr int TEX_COST = 16799;
constexpr int TEX_FACILITY = 16575;
constexpr int FONT_SYSTEM = 3;

}  // namespace

void SlgShop_SetColor(MenuWindowDataStr* str, int r, int g, int b, int a) {
    if (!str) return;
    str->r = static_cast<s16>(r);
    str->g = static_cast<s16>(g);
    str->b = static_cast<s16>(b);
    str->a = str->a_bk = static_cast<s16>(a);
}

void SlgShop_SetGrey(MenuWindowDataStr* str) { SlgShop_SetColor(str, 55, 60, 62, 128); }

// Puts the window at x and makes that its start and its current target, so an opening move has
// somewhere to slide in from. Callers pass a position outside the display.
void SlgShop_SlideFromX(MenuWindowData* wd, int x, float speed) {
    if (!wd) return;
    wd->rx = wd->x_start = wd->x_target = static_cast<float>(x);
    wd->x_speed = speed;
}

// Rebuilds a one-column menu, so it can be called again when rows change. A disabled row is only
// drawn grey: the cursor can still reach it, and the caller has to test its flag.
void SlgShop_CommandRows(MenuWindowData* menu, const MenuItemWork* items, int n, int w, int cx, int slide_x) {
    if (!menu) return;
    MenuWindowChildFree(menu);
    for (int i = 0; i < n; i++) {
        // Rows stand 24 apart starting at 72, so the fourth row is at 144.
        MenuWindowData* row = MenuWindowCreateWindowCursor(menu, 0, static_cast<s8>(i), -16, static_cast<s16>(72 + 24 * i),
                                                           static_cast<s16>(w), 24);
        SlgShop_SlideFromX(row, slide_x, 32);
        const int width = gMessageGetWidth(items[i].msg_data, 0, items[i].msg_id, 0);
        MenuWindowDataStr* s =
            MenuWindowSetMessageID(row, items[i].msg_data, items[i].msg_id, static_cast<short>(cx - width / 2), 1);
        if (!items[i].flag) SlgShop_SetGrey(s);
    }
    menu->cursor_x_num = 1;
    menu->cursor_x_max = 1;
    menu->cursor_y_num = static_cast<s8>(n);
    menu->cursor_y_max = static_cast<s16>(n);
    // If the menu has become shorter, the cursor moves up to the last row; an empty menu gives 0.
    if (menu->cursor_y >= n) menu->cursor_y = static_cast<s8>(std::max(n - 1, 0));
    MenuWindowSetCursorOn(menu, WINCUR_WINDOW);
}

MenuWindowData* SlgShop_BuyWindowInit() {
    constexpr int W = 384, H = 128, START = 32;
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 128, 160, W, H);
    w->w = w->h = w->w_start = w->h_start = START;
    // Half of the size still missing, 176 across and 48 down, which puts the small starting window
    // in the middle of its final frame.
    w->ax = (W - START) / 2.0f;
    w->ay = (H - START) / 2.0f;
    w->w_speed = w->h_speed = 32;
    return w;
}

// Redraws the whole dialog: the name, the unit price, then a line with price, number and total. A
// price of 120 and a number of 3 give a total of 360.
void SlgShop_QuantityWindowRemake(MenuWindowData* wm, int item_id, int price, int num, int num_max, const u8* total_rgba) {
    if (!wm) return;
    MenuWindowChildPartsFree(wm);
    const int name = SlgItem_GetItemNameID(item_id);
    // Uses the final width, because the dialog is filled while it still has its small starting
    // size.
    MenuWindowSetMessageID(wm, 6, name, static_cast<short>(wm->w_end / 2 - gMessageGetWidth(6, 0, name, 0) / 2), 29);
    MenuWindowSetNumber(wm, price, 5, 320, 32);
    MenuWindowSetNumber(wm, price, 5, 144, 80);
    if (MenuWindowDataStr* s = MenuWindowSetMessageID(wm, 9, 0, 160, 80)) s->font_type = FONT_SYSTEM;
    MenuWindowSetNumber(wm, num, 2, 208, 80);
    if (MenuWindowDataStr* s = MenuWindowSetMessageID(wm, 9, 1, 208, 80)) s->font_type = FONT_SYSTEM;
    SlgShop_SetColor(MenuWindowSetNumber(wm, num * price, 7, 320, 80), total_rgba[0], total_rgba[1], total_rgba[2], total_rgba[3]);
    // The arrows show which way the number can still go: up while it is below the maximum, down
    // from 2 on.
    if (num < num_max) MenuWindowSetTextureAuto(wm, TEX_ARROW_UP, 184, 64);
    if (num >= 2) MenuWindowSetTextureAuto(wm, TEX_ARROW_DOWN, 184, 96);
}

void SlgShop_BuyWindowRemake(MenuWindowData* wm, int item_id, int num, int num_max) {
    static constexpr u8 TOTAL[4] = {55, 80, 62, 255};
    SlgShop_QuantityWindowRemake(wm, item_id, SlgItem_GetItemPochi(item_id), num, num_max, TOTAL);
}

MenuWindowData* SlgShop_CostWindowInit() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_TEXTURE, TEX_COST, 8, 392, 0, 0);
    MenuWindowSetTextureWH(w);
    // Needs the size set from the texture in the line above; the start lies exactly one width to
    // the left of the display.
    SlgShop_SlideFromX(w, -static_cast<int>(w->w_end), 32);
    return w;
}

// Type 0 stands on the left and slides in from the left; other types stand on the right and come
// in from the right.
MenuWindowData* SlgShop_ItemNumWindowInit(int dx, int dy, int type) {
    const int x = dx + (type == 0 ? 8 : 344);
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_TEXTURE, TEX_ITEM_NUM, static_cast<s16>(x), static_cast<s16>(dy + 352), 0, 0);
    MenuWindowSetTextureWH(w);
    SlgShop_SlideFromX(w, type == 0 ? -344 : 640, 32);
    return w;
}

// Shows the equipped and the held number, the latter in red once the stack is full. Item 0 leaves
// the window blank.
void SlgShop_ItemNumWindowRemake(MenuWindowData* wm, int item_id) {
    if (!wm) return;
    MenuWindowChildPartsFree(wm);
    if (item_id == 0) return;
    MenuWindowSetNumber(wm, SlgMenu_GetEquipItemNum(item_id), 3, 128, 12);
    const int held = SlgItem_GetItemNum(item_id);
    MenuWindowDataStr* s = MenuWindowSetNumber(wm, held, 3, 272, 12);
    if (held >= SlgItem_GetItemNumMax(item_id)) SlgShop_SetColor(s, 100, 15, 15, 128);
}

// The cell is set for every row, so a row without a known item still gets its place in the grid.
void SlgShop_ListRow(MenuWindowData* w, int row, int item_id) {
    if (item_id != 0 && SlgItem_GetItemPointer(item_id)) {
        const int price = SlgItem_GetItemPochi(item_id);
        const bool grey =
            SlgItem_GetItemNum(item_id) >= SlgItem_GetItemNumMax(item_id) || price > SlgGameWork_GetPotch();
        SlgMenu_ItemListSetRow(w, row, item_id, price, 5, grey);
    }
    SlgMenu_ItemListSetCell(w, row);
}

MenuWindowData* SlgShop_FacilityPictureInit() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_TEXTURE, TEX_FACILITY, 312, 72, 312, 272);
    SlgShop_SlideFromX(w, 640, 32);
    // The picture goes inside the frame only if a texture id exists by now, so the caller must set
    // the texture up first.
    if (const int tex = SlgShisetsu_GetTexID()) MenuWindowSetTextureAuto(w, tex, 16, 16);
    return w;
}

// True once no scene is left to run. On a result of 2 it moves the caller's machine to leave_step
// itself, so the caller must not set a step after false.
bool SlgShop_SceneGoesOn(int leave_step) {
    const int scene = gEventCheck(1);
    if (scene == 2) StepSetValue(leave_step);
    return scene == 0;
}

bool SlgShop_DialogOpened(MenuWindowData* wd) {
    if (!MenuWindowOpen(wd)) return false;
    SlgMenu_SetTitlebar_KeyMsg(9, 4);
    return true;
}

// Returns 0 while undecided, 1 for the first row, and 2 for the second row or cancel. The dialog
// is redrawn after the input and before the answer is judged, so the redraw happens on the
// deciding frame too.
int SlgShop_DialogAnswer(MenuWindowData* wd) {
    const int r = MenuWindowSub(wd);
    SlgMenu_DialogRemake(wd);
    if (r == 1) {
        MenuWindowSECallOK(wd);
        return 1;
    }
    if (r == 2 || r < 0) {
        MenuWindowSECallCancel(wd);
        return 2;
    }
    return 0;
}

// Call every frame until it returns true; the window is then freed and the caller's pointer is
// null.
bool SlgShop_DialogClosed(MenuWindowData** wd) {
    if (!MenuWindowClose(*wd)) return false;
    MenuWindowFree(*wd);
    *wd = nullptr;
    return true;
}

bool SlgShop_WindowsMoved(std::initializer_list<MenuWindowData*> open, std::initializer_list<MenuWindowData*> close) {
    bool done = true;
    // The move stands before `&& done` on purpose: the other way round, one unfinished window
    // would keep the later ones from moving in that frame.
    for (MenuWindowData* w : open) done = MenuWindowMoveOpen(w) != 0 && done;
    for (MenuWindowData* w : close) done = MenuWindowMoveClose(w) != 0 && done;
    return done;
}

void SlgShop_WindowsFree(std::initializer_list<MenuWindowData**> windows) {
    for (MenuWindowData** w : windows) {
        // Takes the addresses of the pointers so that each can be cleared and no screen keeps a
        // pointer to a freed window.
        MenuWindowFree(*w);
        *w = nullptr;
    }
}

void SlgShop_FacilityLeave() {
    // The hook goes first, so it is no longer registered when the texture is freed by hand.
    ResetFuncDetach(SlgShisetsu_FreeTex);
    SlgShisetsu_FreeTex();
    SlgWmapInitDateMessage();
    gFlagSetValue(SLG_SHOP_FACILITY_FLAG, 0);
}
