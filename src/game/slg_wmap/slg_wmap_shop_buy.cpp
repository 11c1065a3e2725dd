/*
 * Runs the buying screen of an item shop as a step machine, one step per call, until it answers 1.
 * The player picks one of three kinds, then an item, then a quantity. All kinds share the one shop
 * item list, so the list must be refilled for the kind under the command cursor before its rows,
 * its count or the chosen item are read. The windows and the chosen quantity stay in one static
 * work record between frames, cleared on entry and again after closing.
 */
#include "src/game/slg_wmap/slg_wmap_shop_buy.h"

#include <algorithm>

#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_step.h"

namespace {

// INIT and WINDOW_OPEN move on with StepNextValue, so the step after each of them has to keep its
// place here.
enum {
    STEP_BUY_INIT = 0,
    STEP_BUY_OPEN = 1,
    STEP_BUY_SELECT = 2,
    STEP_BUY_ITEM_SELECT_OPEN = 3,
    STEP_BUY_ITEM_SELECT = 4,
    STEP_BUY_CLOSE = 5,
    STEP_BUY_WINDOW_OPEN = 6,
    STEP_BUY_WINDOW = 7,
    STEP_BUY_WINDOW_CLOSE = 8,
    STEP_END = 9,
};

// The kinds body, hands and other, types 0 to 2 of SlgShop_ItemShopDataSet; the rare type 3 has no
// list on this screen.
constexpr int LISTS = 3;
constexpr int ROWS = 10;
constexpr u16 PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;

// menu_face_list exists only while items are being chosen and menu_dialog only during a quantity
// choice; the other windows live from INIT to CLOSE.
struct BuyWork {
    MenuWindowData* menu_command_buy;
    MenuWindowData* menu_buy_list[LISTS];
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_item_num;
    MenuWindowData* menu_face_list;
    int item_num;   // the quantity being chosen
    MenuItemWork menu_command_buy_tbl[LISTS];
};

BuyWork work;

int Place() { return SlgWmap_GetPlaceID(); }
// The command cursor's row serves as both list type and index into menu_buy_list. Without a
// command window it counts as row 0.
int Kind() { return work.menu_command_buy ? work.menu_command_buy->cursor_y : 0; }
MenuWindowData* FrontList() { return work.menu_buy_list[Kind()]; }

// The entry under the list's cursor.
int CurrentItem() {
    const MenuWindowData* l = FrontList();
    const s16* items = SlgShop_GetItemList();
    // The scroll base plus the cursor row gives the list index; base 10 and row 3 mean entry 13. A
    // position outside the list gives 0, which callers treat as no item.
    const int at = l->menu_y_base + l->cursor_y;
    return items && at >= 0 && at < SlgShop_GetItemListMax() ? items[at] : 0;
}

// Fills the shared list once per kind just to see whether it has entries, and leaves the last kind
// in it. The caller has to refill before using the list again.
void SlgShop_BuyCommandRemake(MenuWindowData* menu) {
    static constexpr s16 texts[LISTS] = {51, 52, 53};
    for (int i = 0; i < LISTS; i++) {
        SlgShop_ItemShopDataSet(Place(), i);
        work.menu_command_buy_tbl[i] = {static_cast<s8>(SlgShop_GetItemListMax() > 0), 10, texts[i],
                                        static_cast<s16>(SLG_MENU_BUY_BODY + i), 0};
    }
    SlgShop_CommandRows(menu, work.menu_command_buy_tbl, LISTS, 224, 112, -256);
}

MenuWindowData* SlgShop_BuyCommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgShop_BuyCommandRemake(menu);
    return menu;
}

MenuWindowData* SlgShop_BuyListInit() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 296, 72, 336, 272);
    SlgShop_SlideFromX(w, 640, 32);
    SlgMenu_ItemListSetGrid(w, SlgShop_GetItemListMax());
    MenuWindowSetSE(w, 1);
    return w;
}

void SlgShop_BuyListRemake(MenuWindowData** item_w0, char no) {
    // All three lists lose their rows, but only the chosen one is raised and filled again, so the
    // other two stay as empty frames behind it.
    for (int i = 0; i < LISTS; i++) MenuWindowChildFree(item_w0[i]);
    MenuWindowData* w = item_w0[static_cast<int>(no)];
    MenuWindowWindowUp(w);
    const s16* items = SlgShop_GetItemList();
    const int n = SlgShop_GetItemListMax();
    for (int i = 0; i < ROWS; i++) {
        const int at = w->menu_y_base + i;
        // Rows past the end of the list are passed item 0.
        SlgShop_ListRow(w, i, items && at < n ? items[at] : 0);
    }
    SlgMenu_ItemListSetGrid(w, n);
    SlgMenu_ItemListSetMarkers(w);
}

// Brings the shared list and the visible rows back in line with the command cursor; needed
// whenever either may have changed.
void Refill() {
    SlgShop_ItemShopDataSet(Place(), Kind());
    SlgShop_BuyListRemake(work.menu_buy_list, static_cast<char>(Kind()));
}

void ShowItem() {
    const int item = CurrentItem();
    SlgWmap_ItemFaceRemake(work.menu_face_list, item);
    SlgShop_ItemNumWindowRemake(work.menu_item_num, item);
    SlgMenu_SetTitlebar_HelpMsg(6, item ? SlgItem_GetItemExplainID(item) : 0);
}

// Each window is moved before the earlier result is tested, so one that is still sliding never
// holds up the rest for a frame.
bool AllMoved(int (*move)(MenuWindowData*)) {
    bool done = move(work.menu_command_buy) != 0;
    for (MenuWindowData* l : work.menu_buy_list) done = move(l) != 0 && done;
    return move(work.menu_item_num) != 0 && done;
}

// Most units the stack room and the money allow; 99 for a free item the
// money cannot divide.
int MoneyCap(int count, int price, int money, bool or_equal) {
    // Widened to 64 bits so that a large count times price cannot overflow. With count 12, price
    // 30 and money 250 the cost 360 is too much, and 250 / 30 gives 8. At exact equality a nonzero
    // price gives the same count back.
    const s64 cost = static_cast<s64>(count) * price;
    if (or_equal ? cost >= money : cost > money) return price ? money / price : 99;
    return count;
}

// The quantity window: the count chosen so far and the most that the stack
// room and the money allow.
void ShowQuantity(int item) {
    const int room = SlgItem_GetItemNumMax(item) - SlgItem_GetItemNum(item);
    SlgShop_BuyWindowRemake(work.menu_dialog, item, work.item_num,
                            MoneyCap(room, SlgItem_GetItemPochi(item), SlgGameWork_GetPotch(), true));
}

// One frame of the quantity choice: left and right change the count by 10, down and up by 1. Steps
// down stop at 1; steps up are held to the stack room first and then to the money, so from 1 with
// room for 5 and enough money, right gives 5.
void QuantityStep() {
    const int item = CurrentItem();
    const int held = SlgItem_GetItemNum(item);
    const int price = SlgItem_GetItemPochi(item);
    const int room = SlgItem_GetItemNumMax(item) - held;
    const int money = SlgGameWork_GetPotch();
    const u16 pad = gPadRepeat(0);
    const int before = work.item_num;
    int& count = work.item_num;
    if (pad & PAD_LEFT) count = std::max(count - 10, 1);
    if (pad & PAD_RIGHT) count = MoneyCap(std::min(count + 10, room), price, money, false);
    if (pad & PAD_DOWN) count = std::max(count - 1, 1);
    if (pad & PAD_UP) count = MoneyCap(std::min(count + 1, room), price, money, true);
    // The sound plays only when the count really changed, so pushing against a limit is silent.
    if (count != before) MenuWindowSECallCursor(work.menu_dialog);
    ShowQuantity(item);

    const int r = MenuWindowSub(work.menu_dialog);
    if (r > 0) {
        // Whether or not the purchase succeeds, the window closes and the player returns to the
        // item list.
        if (SlgShop_BuyItem(item, count)) {
            SlgShop_ItemNumWindowRemake(work.menu_item_num, item);
            MenuWindowSECallRegi();
        } else {
            MenuWindowSECallError(work.menu_dialog);
        }
        StepSetValue(STEP_BUY_WINDOW_CLOSE);
    } else if (r < 0) {
        MenuWindowSECallCancel(work.menu_dialog);
        StepSetValue(STEP_BUY_WINDOW_CLOSE);
    }
}

int Step() {
    switch (StepValue()) {
    case STEP_BUY_INIT:
        work = BuyWork{};
        slg_menu_data_init();
        work.menu_command_buy = SlgShop_BuyCommandInit();
        for (MenuWindowData*& l : work.menu_buy_list) l = SlgShop_BuyListInit();
        // Creating the command menu left the last kind in the shared list, so the first kind is
        // loaded here before the windows slide in.
        Refill();
        work.menu_item_num = SlgShop_ItemNumWindowInit(0, 0, 1);
        StepNextValue();
        [[fallthrough]];
    case STEP_BUY_OPEN:
        if (!AllMoved(MenuWindowMoveOpen)) return 0;
        Refill();
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(STEP_BUY_SELECT);
        return 0;
    case STEP_BUY_SELECT: {
        const int r = MenuWindowSubScroll(work.menu_command_buy);
        // Must come before the choice is handled, because the count tested below belongs to
        // whichever kind was filled last.
        if (MenuWindowSubGetChangeFlag()) Refill();
        if (r < 0) {
            MenuWindowSECallCancel(work.menu_command_buy);
            StepSetValue(STEP_BUY_CLOSE);
        } else if (r > 0) {
            // A positive result is the chosen row plus one.
            const MenuItemWork& e = work.menu_command_buy_tbl[r - 1];
            if (SlgShop_GetItemListMax() > 0 && e.id >= SLG_MENU_BUY_BODY && e.id <= SLG_MENU_BUY_OTHER) {
                MenuWindowSECallOK(work.menu_command_buy);
                work.menu_face_list = SlgWmap_EquipItemFaceInit();
                StepSetValue(STEP_BUY_ITEM_SELECT_OPEN);
            } else {
                MenuWindowSECallError(work.menu_command_buy);
            }
        }
        return 0;
    }
    // Entered from the command menu and again after each quantity window, so the rows are rebuilt
    // with the money and stock as they now stand.
    case STEP_BUY_ITEM_SELECT_OPEN: {
        if (!MenuWindowMoveOpen(work.menu_face_list)) return 0;
        MenuWindowData* l = FrontList();
        MenuWindowSetCursorOn(l, WINCUR_CURSOR);
        const int n = SlgShop_ItemShopDataSet(Place(), Kind());
        // A remembered cursor may lie past the end of the list. It then moves to the last entry:
        // with 23 items, index 22 becomes base 20 and row 2.
        if (n > 0 && l->menu_y_base + l->cursor_y >= n) {
            l->menu_y_base = static_cast<s16>((n - 1) / ROWS * ROWS);
            l->cursor_y = static_cast<s8>((n - 1) % ROWS);
        }
        Refill();
        ShowItem();
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(STEP_BUY_ITEM_SELECT);
        return 0;
    }
    case STEP_BUY_ITEM_SELECT: {
        MenuWindowData* l = FrontList();
        const int r = MenuWindowSubScroll(l);
        SlgWmap_ItemFaceRemake(work.menu_face_list, CurrentItem());
        if (MenuWindowSubGetChangeFlag()) {
            Refill();
            ShowItem();
        }
        if (r < 0) {
            // Freed here because the command step creates a new one each time a kind is chosen.
            MenuWindowFree(work.menu_face_list);
            work.menu_face_list = nullptr;
            MenuWindowSECallCancel(l);
            MenuWindowSetCursorOn(l, WINCUR_OFF);
            SlgShop_ItemNumWindowRemake(work.menu_item_num, 0);
            SlgMenu_SetTitlebar_HelpMsg(6, 0);
            // Goes back through OPEN, which refills the list and restores the title bar texts
            // before commands are taken again.
            StepSetValue(STEP_BUY_OPEN);
        } else if (r > 0) {
            const int item = CurrentItem();
            // These checks guarantee room and money for at least one unit, which makes the
            // starting quantity of 1 valid.
            if (item != 0 && SlgItem_GetItemNum(item) < SlgItem_GetItemNumMax(item) &&
                SlgItem_GetItemPochi(item) <= SlgGameWork_GetPotch()) {
                work.item_num = 1;
                work.menu_dialog = SlgShop_BuyWindowInit();
                // Filled now: the window draws its contents from the frame it stands open.
                ShowQuantity(item);
                MenuWindowSECallOK(l);
                StepSetValue(STEP_BUY_WINDOW_OPEN);
            } else {
                MenuWindowSECallError(l);
            }
        }
        return 0;
    }
    // Reached only from the command menu, where the item picture and quantity windows are already
    // gone, so only the remaining windows are slid out and freed.
    case STEP_BUY_CLOSE:
        if (!AllMoved(MenuWindowMoveClose)) return 0;
        MenuWindowFree(work.menu_command_buy);
        for (MenuWindowData* l : work.menu_buy_list) MenuWindowFree(l);
        MenuWindowFree(work.menu_item_num);
        work = BuyWork{};
        StepSetValue(STEP_END);
        [[fallthrough]];
    case STEP_END:
        return 1;
    case STEP_BUY_WINDOW_OPEN:
        if (SlgShop_DialogOpened(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_BUY_WINDOW:
        QuantityStep();
        return 0;
    case STEP_BUY_WINDOW_CLOSE:
        // SlgShop_DialogClosed frees the window and takes the pointer's address to do so; control
        // then returns to the item list.
        if (SlgShop_DialogClosed(&work.menu_dialog)) StepSetValue(STEP_BUY_ITEM_SELECT_OPEN);
        return 0;
    }
    return 0;
}

}  // namespace

// Call once per frame; 0 means the screen is still running, 1 that its windows are freed and the
// visit is over.
int SlgShop_ItemShopBuy() { return SlgShop_StepBelow(Step); }
