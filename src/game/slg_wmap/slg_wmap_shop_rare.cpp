/*
 * Sells a shop's rare items one unit at a time from a list in which each unit has its own row.
 * Step() builds the windows, lets the player pick a row, opens a confirmation window and hands it
 * to Purchase(), then returns to the list or closes the screen if nothing is left. The item is
 * looked up from the cursor position whenever it is needed, so the list must not move between
 * opening the confirmation and recording the sale.
 */
#include "src/game/slg_wmap/slg_wmap_shop_rare.h"

#include <algorithm>

#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/sys/s_step.h"

namespace {

// A purchase loops through 2, 3, 5, 6, 7 and back to 2, where an empty list is noticed; 4 and 8
// are the way out.
enum {
    STEP_RAREITEM_INIT = 0,
    STEP_RAREITEM_OPEN = 1,
    STEP_RAREITEM_ITEM_SELECT_OPEN = 2,
    STEP_RAREITEM_ITEM_SELECT = 3,
    STEP_RAREITEM_CLOSE = 4,
    STEP_RAREITEM_WINDOW_OPEN = 5,
    STEP_RAREITEM_WINDOW = 6,
    STEP_RAREITEM_WINDOW_CLOSE = 7,
    STEP_END = 8,
};

constexpr int ROWS = 10;

struct RareWork {
    MenuWindowData* menu_buy_list;
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_item_num;
    MenuWindowData* menu_face_list;
    int item_num;   // the quantity: one unit a purchase
};

RareWork work;

int Place() { return SlgWmap_GetPlaceID(); }
// Position in the whole list, not on screen. The same number picks the item and tells
// SlgShop_AddRareItemWorkItemNum() which row was sold.
int Row() { return work.menu_buy_list->menu_y_base + work.menu_buy_list->cursor_y; }
int CurrentItem() { return SlgShop_GetRareItemID(Place(), Row()); }

MenuWindowData* SlgShop_RareItemListInit(int place_id) {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 296, 72, 336, 272);
    SlgShop_SlideFromX(w, 640, 32);
    // SlgShop_ItemShopDataSet() both sets up the shared list and returns its row count, so this
    // must run before the first SlgShop_RareItemListRemake().
    SlgMenu_ItemListSetGrid(w, SlgShop_ItemShopDataSet(place_id, SLG_SHOP_LIST_RARE));
    return w;
}

// Reads the length of the list last set up, so after a sale the data must be set again first. A
// sale removes one row, so moving the view up by one is enough: with 12 rows, base 2 shows rows 2
// to 11; with 11 left, 11 < 2 + 10 and the base becomes 1.
void SlgShop_RareItemListRemake(MenuWindowData* item_w, int place_id) {
    MenuWindowChildFree(item_w);
    const int n = SlgShop_GetItemListMax();
    const int visible = std::min(n, ROWS);
    SlgMenu_ItemListSetGrid(item_w, n);
    // Keep the view inside a list a purchase has shortened.
    if (n < item_w->menu_y_base + visible) item_w->menu_y_base = static_cast<s16>(std::max(item_w->menu_y_base - 1, 0));
    // Covers the last row being sold in an unscrolled list: with 3 rows left and the cursor on 3
    // it moves to 2. An empty list leaves it on 0.
    if (item_w->menu_y_base == 0 && item_w->cursor_y >= n) item_w->cursor_y = static_cast<s8>(std::max(n - 1, 0));
    for (int i = 0; i < visible; i++) SlgShop_ListRow(item_w, i, SlgShop_GetRareItemID(place_id, item_w->menu_y_base + i));
    SlgMenu_ItemListSetMarkers(item_w);
}

void ShowItem() {
    const int item = CurrentItem();
    SlgWmap_ItemFaceRemake(work.menu_face_list, item);
    SlgShop_ItemNumWindowRemake(work.menu_item_num, item);
    SlgMenu_SetTitlebar_HelpMsg(6, item ? SlgItem_GetItemExplainID(item) : 0);
}

void Purchase() {
    // Read before the sale, because rebuilding the list can put another item under the cursor.
    const int item = CurrentItem();
    const int r = MenuWindowSub(work.menu_dialog);
    if (r == 0) return;
    if (r < 0) {
        MenuWindowSECallCancel(work.menu_dialog);
    } else if (SlgShop_BuyItem(item, work.item_num)) {
        // Stock goes down after the payment has succeeded, and while the cursor still points at
        // the sold row. Then the list data is set again, and last the rows are drawn from it.
        SlgShop_AddRareItemWorkItemNum(Place(), Row(), static_cast<s16>(-work.item_num));
        SlgShop_ItemNumWindowRemake(work.menu_item_num, item);
        SlgShop_ItemShopDataSet(Place(), SLG_SHOP_LIST_RARE);
        SlgShop_RareItemListRemake(work.menu_buy_list, Place());
        MenuWindowSECallRegi();
    } else {
        MenuWindowSECallError(work.menu_dialog);
    }
    // A sale, a refusal and a cancel alike close the window; r == 0 has already returned above.
    StepSetValue(STEP_RAREITEM_WINDOW_CLOSE);
}

int Step() {
    switch (StepValue()) {
    case STEP_RAREITEM_INIT:
        work = RareWork{};
        slg_menu_data_init();
        work.menu_buy_list = SlgShop_RareItemListInit(Place());
        SlgShop_RareItemListRemake(work.menu_buy_list, Place());
        work.menu_item_num = SlgShop_ItemNumWindowInit(0, 0, 1);
        work.menu_face_list = SlgWmap_SphereFaceInit();
        SlgWmap_ItemFaceRemake(work.menu_face_list, 0);
        StepNextValue();
        [[fallthrough]];
    case STEP_RAREITEM_OPEN:
        if (!SlgShop_WindowsMoved({work.menu_buy_list, work.menu_item_num, work.menu_face_list}, {})) return 0;
        StepNextValue();
        [[fallthrough]];
    // Entered after the opening and again after each confirmation window, so the sale of the last
    // unit ends the screen here.
    case STEP_RAREITEM_ITEM_SELECT_OPEN:
        if (SlgShop_GetItemListMax() == 0) {
            MenuWindowSetCursorOn(work.menu_buy_list, WINCUR_OFF);
            SlgShop_ItemNumWindowRemake(work.menu_item_num, 0);
            StepSetValue(STEP_RAREITEM_CLOSE);
            return 0;
        }
        MenuWindowSetCursorOn(work.menu_buy_list, WINCUR_CURSOR);
        ShowItem();
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(STEP_RAREITEM_ITEM_SELECT);
        return 0;
    case STEP_RAREITEM_ITEM_SELECT: {
        const int r = MenuWindowSubScroll(work.menu_buy_list);
        SlgWmap_ItemFaceRemake(work.menu_face_list, CurrentItem());
        if (MenuWindowSubGetChangeFlag()) {
            SlgShop_RareItemListRemake(work.menu_buy_list, Place());
            ShowItem();
        }
        if (r > 0) {
            const int item = CurrentItem();
            // The price may equal the money held. The empty row is ruled out first, so no price is
            // asked for item 0.
            if (item != 0 && SlgItem_GetItemPochi(item) <= SlgGameWork_GetPotch()) {
                work.item_num = 1;
                work.menu_dialog = SlgShop_BuyWindowInit();
                // Both the quantity and its maximum are 1, matching the one unit a row stands for.
                SlgShop_BuyWindowRemake(work.menu_dialog, item, 1, 1);
                MenuWindowSECallOK(work.menu_buy_list);
                StepSetValue(STEP_RAREITEM_WINDOW_OPEN);
            } else {
                MenuWindowSECallError(work.menu_buy_list);
            }
        } else if (r < 0) {
            MenuWindowSetCursorOn(work.menu_buy_list, WINCUR_OFF);
            SlgShop_ItemNumWindowRemake(work.menu_item_num, 0);
            MenuWindowSECallCancel(work.menu_buy_list);
            StepSetValue(STEP_RAREITEM_CLOSE);
        }
        return 0;
    }
    case STEP_RAREITEM_CLOSE:
        if (!SlgShop_WindowsMoved({}, {work.menu_buy_list, work.menu_item_num, work.menu_face_list})) return 0;
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        MenuWindowFree(work.menu_buy_list);
        MenuWindowFree(work.menu_item_num);
        MenuWindowFree(work.menu_face_list);
        // Drops the pointers to the windows just freed.
        work = RareWork{};
        StepSetValue(STEP_END);
        [[fallthrough]];
    case STEP_END:
        return 1;
    case STEP_RAREITEM_WINDOW_OPEN:
        if (SlgShop_DialogOpened(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_RAREITEM_WINDOW:
        Purchase();
        return 0;
    case STEP_RAREITEM_WINDOW_CLOSE:
        // Goes back to the OPEN step rather than straight to selection, so that the empty list is
        // checked and the item details are shown anew.
        if (SlgShop_DialogClosed(&work.menu_dialog)) StepSetValue(STEP_RAREITEM_ITEM_SELECT_OPEN);
        return 0;
    }
    return 0;
}

}  // namespace

int SlgShop_ItemShopRareItem() { return SlgShop_StepBelow(Step); }
