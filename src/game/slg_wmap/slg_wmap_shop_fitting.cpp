/*
 * Runs the try-on screen as a state machine that Step() advances one frame at a time: pick a
 * member, a slot, a shop item for it, then buy or leave. A tried item is really put on the
 * character at once, so two tables in `work` keep the books: equip_item_table holds what the
 * member wore when chosen, fitting_item_table marks the slots whose item is unpaid. Leaving with
 * something tried goes through a dialog that puts the old equipment back, while Buy() charges for
 * the marked slots and sends the replaced items to the sack.
 */
#include "src/game/slg_wmap/slg_wmap_shop_fitting.h"

#include <algorithm>
#include <iterator>

#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_step.h"

namespace {

// The order matters: StepNextValue() moves from an OPEN step to its working step, and from a
// dialog's question to its CLOSE step. The two dialogs are laid out alike, 10 to 13 and 14 to 17,
// so one piece of code can serve both. The CANCEL steps are reached by StepSetValue() alone.
enum {
    STEP_FITTING_INIT = 0,
    STEP_FITTING_OPEN = 1,
    STEP_FITTING_SELECT = 2,
    STEP_FITTING_CLOSE = 3,
    STEP_FITTING_EQUIP_SELECT_OPEN = 4,
    STEP_FITTING_EQUIP_SELECT = 5,
    STEP_FITTING_EQUIP_SELECT_CLOSE = 6,
    STEP_FITTING_ITEM_SELECT_OPEN = 7,
    STEP_FITTING_ITEM_SELECT = 8,
    STEP_FITTING_ITEM_SELECT_CLOSE = 9,
    STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN_OPEN = 10,
    STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN = 11,
    STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN_CLOSE = 12,
    STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN_CANCEL = 13,
    STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN_OPEN = 14,
    STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN = 15,
    STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN_CLOSE = 16,
    STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN_CANCEL = 17,
    STEP_END = 18,
};

constexpr int SLOTS = SLG_EQUIP_POS_MAX;
constexpr int BUY_ROW = SLOTS;   // the chooser's last row is the Buy button
// Rows the item list shows at once. It has nothing to do with SLOTS, so the two may change apart.
constexpr int ROWS = 10;
constexpr int GPAD_SUBMENU = 12;
constexpr int TEX_CHOOSER = 16680, TEX_BUY = 16794, TEX_BUY_TEXT = 16795;
// The last character id, itself included, that SlgShop_GetEquipItemNum() looks at.
constexpr int CHARA_ID_MAX = 142;

// The tables are meaningful from the moment a member is chosen until the slot chooser closes. A
// slot with a nonzero fitting_item_table entry wears that item, and its own item exists nowhere
// but in equip_item_table until it is restored or sent to the sack.
struct FittingWork {
    int equip_item_table[SLOTS];     // the member's equipment when chosen
    int fitting_item_table[SLOTS];   // per slot the shop item tried on, 0 = none
    int fitting_item_bk;             // the slot's tried item while its list is open
    MenuWindowData* menu_member;
    MenuWindowData* menu_status0;
    MenuWindowData* menu_status_equip;
    MenuWindowData* menu_select_equip;
    MenuWindowData* menu_status_updown;
    MenuWindowData* menu_select_buy;
    MenuWindowData* menu_buy_total;
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_buy_list;
    MenuWindowData* menu_item_num;
};

FittingWork work;

// The member list takes no input after the choice is made, so this stays the same character
// through the whole trial.
int Chara() { return SlgMenu_MemberListGetCharaID(work.menu_member); }
// Can be BUY_ROW (10), which is no valid index into the tables, so code that may run on the Buy
// row must test it first. The chooser window is slid out but not freed while the item list is
// open, which is why ItemSelect() can still ask it.
int Slot() { return work.menu_select_equip->cursor_y; }

// The cursor counts from the top visible row, so the scroll offset is added: with menu_y_base 5
// and cursor_y 3 the item is items[8]. A missing list or a position past its end gives 0, which
// callers treat as no item.
int ListItem() {
    const MenuWindowData* l = work.menu_buy_list;
    const s16* items = SlgShop_GetItemList();
    const int at = l->menu_y_base + l->cursor_y;
    return items && at >= 0 && at < SlgShop_GetItemListMax() ? items[at] : 0;
}

bool AnyTried() {
    return std::any_of(std::begin(work.fitting_item_table), std::end(work.fitting_item_table), [](int i) { return i != 0; });
}

// Puts back what the slot wore: the member's own item, or a tried item a
// cancelled list gives back. No wearing check: the item may be one the check
// refuses there now (forced on by the stage data, or a "once" item the
// member tries in another slot), and a refusal would leave the shop's item
// on, unpaid, and the member's own item gone.
void Restore(int chara, int slot, int item) { SlgData_SetEquipItemForce(chara, slot, item); }

// ---- Windows ------------------------------------------------------------------

MenuWindowData* SlgShop_BuyListInit(int chara_id, int equip_pos);
void SlgShop_BuyListRemake(MenuWindowData* item_w, int chara_id, int equip_pos);

// The shop's item list must have been set up by SlgShop_ItemShopDataSet() before this, since both
// the row count and the rows come from it. The window starts at x -336, its own width to the left.
MenuWindowData* SlgShop_BuyListInit(int chara_id, int equip_pos) {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 8, 72, 336, 272);
    SlgShop_SlideFromX(w, -336, 32);
    SlgMenu_ItemListSetGrid(w, SlgShop_GetItemListMax());
    MenuWindowSetSE(w, 1);
    SlgShop_BuyListRemake(w, chara_id, equip_pos);
    return w;
}

// Builds ROWS cells whatever the length of the list; a position past the end gets a cell without
// an item. The last argument of the row tells whether the member cannot wear the item there, by
// the same test that makes ItemSelect() refuse it.
void SlgShop_BuyListRemake(MenuWindowData* item_w, int chara_id, int equip_pos) {
    MenuWindowChildFree(item_w);
    const s16* items = SlgShop_GetItemList();
    const int n = SlgShop_GetItemListMax();
    for (int i = 0; i < ROWS; i++) {
        const int at = item_w->menu_y_base + i;
        const int item = items && at < n ? items[at] : 0;
        // An id without item data is skipped here, before its price is asked for.
        if (item != 0 && SlgItem_GetItemPointer(item))
            SlgMenu_ItemListSetRow(item_w, i, item, SlgItem_GetItemPochi(item), 5,
                                   SlgData_CheckEquipItem(chara_id, equip_pos, item) < 1);
        SlgMenu_ItemListSetCell(item_w, i);
    }
    SlgMenu_ItemListSetGrid(item_w, n);
    SlgMenu_ItemListSetMarkers(item_w);
}

// Shows how many the party wears and how many the sack holds. The worn count takes the chosen
// member's equipment from before the trial, so trying an item on does not raise it. Item 0 leaves
// the window empty.
void SlgShop_FittingItemNumWindowRemake(MenuWindowData* wd, int item_id, int chara_id) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    if (item_id == 0) return;
    MenuWindowSetNumber(wd, SlgShop_GetEquipItemNum(item_id, chara_id), 3, 128, 12);
    MenuWindowSetNumber(wd, SlgItem_GetItemNum(item_id), 3, 272, 12);
}

MenuWindowData* SlgShop_ItemShopFitting_BuyInit() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_TEXTURE, TEX_BUY, 68, 340, 0, 0);
    MenuWindowSetTextureWH(w);
    // The window was created with size 0, so its size has to be taken from the texture before
    // w_end can give the distance to start off to the left.
    SlgShop_SlideFromX(w, -static_cast<int>(w->w_end), 32);
    w->y_start = w->ry = 352;
    MenuWindowSetTextureAuto(w, TEX_BUY_TEXT, 0, 0);
    return w;
}

MenuWindowData* SlgShop_ItemShopFitting_BuyTotalInit() { return SlgShop_CostWindowInit(); }

void SlgShop_ItemShopFitting_BuyTotalRemake(MenuWindowData* wd, int potch) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    MenuWindowSetMessageID(wd, 10, 64, 16, 9);
    // `potch` is the price of the list item under the cursor, or 0 outside the list. The slot
    // being changed is cleared from the table while its list is open, so its earlier trial is not
    // counted twice: with items of 300 and 200 tried, reopening the second slot on an item of 250
    // shows 300 + 250 = 550.
    const int total = SlgShop_FittingItemAllPrice() + potch;
    MenuWindowDataStr* n = MenuWindowSetNumber(wd, total, 9, 224, 12);
    // A total equal to the money held keeps its normal colour, in line with the test in
    // EquipSelect().
    if (total > SlgGameWork_GetPotch()) SlgShop_SetColor(n, 80, 32, 32, 128);
    if (MenuWindowDataStr* s = MenuWindowSetMessageID(wd, 9, 48, 224, 12)) s->font_type = 3;
}

// Rows 0..9 are the slots; row 10 sits on the Buy button below them.
void SlgShopFitting_DispEquipRemake(MenuWindowData* wd, int chara_id) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    MenuWindowSetTextureAuto(wd, TEX_CHOOSER, 0, 0);
    for (int i = 0; i < SLOTS; i++) {
        const short y = static_cast<short>(9 + 24 * i);
        MenuWindowCreateCursor(wd, 0, static_cast<s8>(i), 76, static_cast<short>(8 + 24 * i), 212, 24);
        const int item = SlgData_GetEquipItem(chara_id, i);
        if (item > 0) {
            MenuWindowDataStr* s = MenuWindowSetMessageID(wd, 6, SlgItem_GetItemNameID(item), 78, y);
            // The colour sets unpaid items apart from the member's own, so fitting_item_table must
            // be up to date before this window is remade.
            if (s && work.fitting_item_table[i] != 0) SlgShop_SetColor(s, 15, 20, 105, 128);
        } else {
            MenuWindowSetMessageID(wd, 9, 18, 78, y);
        }
    }
    // The slots follow each other by 24, the last at 8 + 24 * 9 = 224. The Buy row would fall on
    // 248 by that rule but is put at 276 to meet the button, which is a window of its own.
    MenuWindowCreateCursor(wd, 0, BUY_ROW, 76, 276, 212, 24);
    wd->cursor_x_num = wd->cursor_x_max = 1;
    wd->cursor_y_num = SLOTS + 1;
    wd->cursor_y_max = SLOTS + 1;
}

void RefillMember() {
    const int chara = Chara();
    SlgMenu_MemberListDispRemake(work.menu_member);
    SlgMenu_DispStatus0Remake(work.menu_status0, chara);
    SlgMenu_DispEquipRemake(work.menu_status_equip, chara, 0, 3);
}

// With an item, shows what it would change in the chosen slot; with 0, the figures as they stand.
// The item form needs Slot() to be a real slot, not the Buy row.
void RefillStatus(int item) {
    const int chara = Chara();
    SlgMenu_DispStatus0Remake(work.menu_status0, chara);
    if (item)
        SlgMenu_DispStatusUpDownItemRemake(work.menu_status_updown, chara, Slot(), item);
    else
        SlgMenu_DispStatusUpDownRemake(work.menu_status_updown, chara);
}

// Whether the sack can take back one of every item the tried ones replace.
bool SackTakesFormer() {
    for (int p = 0; p < SLOTS; p++) {
        const int former = work.equip_item_table[p];
        // A slot that was empty before the trial gives nothing back to the sack.
        if (!work.fitting_item_table[p] || former <= 0) continue;
        int need = 0;
        // Counts the replaced slots that held this same item, because they return together. If a
        // limit is 99 and 98 are held, one returning unit fits, but two slots that both wore the
        // item need 98 + 2 = 100 and the purchase is refused.
        for (int q = 0; q < SLOTS; q++) need += work.fitting_item_table[q] && work.equip_item_table[q] == former;
        if (SlgItem_GetItemNum(former) + need > SlgItem_GetItemNumMax(former)) return false;
    }
    return true;
}

// The window returns 0 for nothing, a negative value for cancel, or the chosen row plus one, so
// Buy is 11. The button that takes a tried item off is tested first and wins over a choice made in
// the same frame.
void EquipSelect() {
    MenuWindowData* w = work.menu_select_equip;
    const int r = MenuWindowSub(w);
    const int chara = Chara();
    const int p = Slot();
    // The Buy row has no slot to read, so it counts as empty.
    const int item = p < SLOTS ? SlgData_GetEquipItem(chara, p) : 0;
    if (item > 0) {
        SlgMenu_SetTitlebar_HelpMsg(6, SlgItem_GetItemExplainID(item));
        SlgMenu_SetTitlebar_KeyMsg(9, 5);
    } else {
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
    }
    if (gPadPushF(0, GPAD_SUBMENU) && item > 0) {
        // Takes the trial back at once, with no dialog. On a slot that wears its own item this
        // sets the same item again and nothing changes.
        Restore(chara, p, work.equip_item_table[p]);
        work.fitting_item_table[p] = 0;
        SlgShopFitting_DispEquipRemake(w, chara);
        SlgShop_ItemShopFitting_BuyTotalRemake(work.menu_buy_total, 0);
        MenuWindowSECallOK(w);
        RefillStatus(0);
    } else if (r < 0) {
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        MenuWindowSECallCancel(w);
        // With nothing tried the equipment still matches the snapshot, so the screen can close
        // without asking or restoring.
        if (AnyTried()) {
            work.menu_dialog = SlgMenu_DialogInit(10, 55);
            StepSetValue(STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN_OPEN);
        } else {
            StepSetValue(STEP_FITTING_EQUIP_SELECT_CLOSE);
        }
    } else if (r == BUY_ROW + 1) {
        // Money, a non-empty trial and room in the sack are all tested before the dialog opens,
        // because Buy() makes no checks of its own. Neither the tables nor the sack change while
        // the dialog is up.
        if (SlgShop_FittingItemAllPrice() > SlgGameWork_GetPotch()) return;
        if (!AnyTried() || !SackTakesFormer()) {
            MenuWindowSECallError(w);
            return;
        }
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        work.menu_dialog = SlgMenu_DialogInit(10, 56);
        MenuWindowSECallOK(w);
        StepSetValue(STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN_OPEN);
    } else if (r > 0) {
        // Slots 0 and 1 have a list each and slots 2 to 9 share list 2, so slot 5 gives min(5, 2)
        // = 2. This has to come before SlgShop_BuyListInit(), which reads the list set here.
        SlgShop_ItemShopDataSet(SlgWmap_GetPlaceID(), std::min(p, 2));
        work.menu_buy_list = SlgShop_BuyListInit(chara, p);
        MenuWindowSetCursorOn(work.menu_buy_list, WINCUR_CURSOR);
        work.menu_item_num = SlgShop_ItemNumWindowInit(0, 0, 0);
        // While the list is open the slot wears the member's own item again, so the figures
        // compare against that and the total leaves the earlier trial out. The tried item is saved
        // before its entry is cleared, for a cancel to bring back.
        work.fitting_item_bk = work.fitting_item_table[p];
        Restore(chara, p, work.equip_item_table[p]);
        work.fitting_item_table[p] = 0;
        SlgShop_FittingItemNumWindowRemake(work.menu_item_num, ListItem(), chara);
        RefillStatus(ListItem());
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        MenuWindowSECallOK(w);
        StepSetValue(STEP_FITTING_ITEM_SELECT_OPEN);
    }
}

// Browses the list for the chosen slot. The slot stays on the member's own item until a choice is
// made; moving the cursor changes figures and prices, not equipment.
void ItemSelect() {
    MenuWindowData* l = work.menu_buy_list;
    const int r = MenuWindowSubScroll(l);
    const int chara = Chara();
    const int p = Slot();
    const int item = ListItem();
    SlgMenu_SetTitlebar_HelpMsg(6, item ? SlgItem_GetItemExplainID(item) : 0);
    if (MenuWindowSubGetChangeFlag()) {
        SlgShop_BuyListRemake(l, chara, p);
        SlgShop_FittingItemNumWindowRemake(work.menu_item_num, item, chara);
        RefillStatus(item);
    }
    if (item) SlgShop_ItemShopFitting_BuyTotalRemake(work.menu_buy_total, SlgItem_GetItemPochi(item));
    if (r < 0) {
        MenuWindowSetCursorOn(l, WINCUR_OFF);
        // Undoes what EquipSelect() did on opening the list. If the slot's own item is 12 and 40
        // was tried before, both the table and the slot return to 40; if nothing was tried, the
        // backup is 0 and the slot returns to 12.
        work.fitting_item_table[p] = work.fitting_item_bk;
        Restore(chara, p, work.fitting_item_bk ? work.fitting_item_bk : work.equip_item_table[p]);
        SlgShop_FittingItemNumWindowRemake(work.menu_item_num, 0, chara);
        RefillStatus(0);
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        SlgShop_ItemShopFitting_BuyTotalRemake(work.menu_buy_total, 0);
        MenuWindowSECallCancel(l);
        StepSetValue(STEP_FITTING_ITEM_SELECT_CLOSE);
    } else if (r > 0) {
        // Rows the member cannot wear and empty rows can still be selected, so the choice is
        // tested again here and the list stays open on a refusal.
        if (item == 0 || SlgData_CheckEquipItem(chara, p, item) < 1) {
            MenuWindowSECallError(l);
            return;
        }
        SlgData_SetEquipItem(chara, p, item);
        // Marked before the windows are remade, as the slot colour and the total are both taken
        // from this table.
        work.fitting_item_table[p] = item;
        RefillStatus(0);
        SlgShopFitting_DispEquipRemake(work.menu_select_equip, chara);
        SlgShop_ItemShopFitting_BuyTotalRemake(work.menu_buy_total, 0);
        SlgMenu_SetTitlebar_HelpMsg(6, 0);
        MenuWindowSECallOK(l);
        StepSetValue(STEP_FITTING_ITEM_SELECT_CLOSE);
    }
}

// Pays for the tried items and keeps them on; what they replaced goes to
// the sack.
void Buy() {
    const int chara = Chara();
    // Summed from fitting_item_table, which Buy() leaves filled; Step() clears it afterwards, and
    // from then on the items count as the member's own.
    const int total = SlgShop_FittingItemAllPrice();
    for (int p = 0; p < SLOTS; p++) {
        if (!work.fitting_item_table[p]) continue;
        if (work.equip_item_table[p] > 0) SlgItem_AddItemSack(work.equip_item_table[p], 1);
        Restore(chara, p, work.fitting_item_table[p]);   // worn since it was tried
    }
    SlgWmap_SetAddPotch(-total);
    MenuWindowSECallRegi();
}

// One call is one frame. In SlgShop_WindowsMoved() the first list holds the windows coming in and
// the second those going out; it is called again each frame until it reports that they have
// arrived.
int Step() {
    switch (StepValue()) {
    case STEP_FITTING_INIT:
        // `work` outlives the screen, so pointers and tables from an earlier visit are wiped
        // before anything reads them.
        work = FittingWork{};
        slg_menu_data_init();
        work.menu_member = SlgMenu_MemberListDispInit(0, -24);
        work.menu_status0 = SlgMenu_DispStatus0Init(0, -24);
        work.menu_status_equip = SlgMenu_DispEquipInit(0, -24, 0, 3);
        RefillMember();
        StepNextValue();
        [[fallthrough]];
    case STEP_FITTING_OPEN:
        if (!SlgShop_WindowsMoved({work.menu_member, work.menu_status0, work.menu_status_equip}, {})) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    case STEP_FITTING_SELECT: {
        const int r = MenuWindowSubScroll(work.menu_member);
        if (MenuWindowSubGetChangeFlag()) RefillMember();
        if (r < 0) {
            MenuWindowSECallCancel(work.menu_member);
            StepSetValue(STEP_FITTING_CLOSE);
        } else if (r > 0 && Chara() > 0) {
            const int chara = Chara();
            // The snapshot has to be taken before anything is tried on: restoring, the return to
            // the sack and the worn count all rest on it.
            for (int p = 0; p < SLOTS; p++) work.equip_item_table[p] = SlgData_GetEquipItem(chara, p);
            // Cleared before the chooser and the total are filled, since both read it.
            std::fill(std::begin(work.fitting_item_table), std::end(work.fitting_item_table), 0);
            work.menu_select_equip = SlgMenu_DispEquipInit(0, -24, 1, 2);
            SlgShopFitting_DispEquipRemake(work.menu_select_equip, chara);
            work.menu_status_updown = SlgMenu_DispStatusUpDownInit(chara, 0, -24);
            // Filled at once: until a slot is chosen it shows the member's own figures.
            SlgMenu_DispStatusUpDownRemake(work.menu_status_updown, chara);
            work.menu_select_buy = SlgShop_ItemShopFitting_BuyInit();
            work.menu_buy_total = SlgShop_ItemShopFitting_BuyTotalInit();
            SlgShop_ItemShopFitting_BuyTotalRemake(work.menu_buy_total, 0);
            MenuWindowSECallOK(work.menu_member);
            StepSetValue(STEP_FITTING_EQUIP_SELECT_OPEN);
        }
        return 0;
    }
    case STEP_FITTING_CLOSE:
        if (!SlgShop_WindowsMoved({}, {work.menu_member, work.menu_status0, work.menu_status_equip})) return 0;
        SlgShop_WindowsFree({&work.menu_member, &work.menu_status0, &work.menu_status_equip});
        StepSetValue(STEP_END);
        [[fallthrough]];
    case STEP_END:
        return 1;
    case STEP_FITTING_EQUIP_SELECT_OPEN:
        // menu_status0 is in neither list because it stays in view until the whole screen closes.
        // The way back from the item list also passes through here.
        if (SlgShop_WindowsMoved({work.menu_select_equip, work.menu_status_updown, work.menu_select_buy, work.menu_buy_total},
                  {work.menu_member, work.menu_status_equip}))
            StepNextValue();
        return 0;
    case STEP_FITTING_EQUIP_SELECT:
        EquipSelect();
        return 0;
    case STEP_FITTING_EQUIP_SELECT_CLOSE:
        if (!SlgShop_WindowsMoved({work.menu_member, work.menu_status_equip},
                   {work.menu_select_equip, work.menu_status_updown, work.menu_select_buy, work.menu_buy_total}))
            return 0;
        SlgShop_WindowsFree({&work.menu_select_equip, &work.menu_status_updown, &work.menu_select_buy, &work.menu_buy_total});
        // A purchase may have changed the equipment, so the member's windows are refilled before
        // play returns to the list. Going by way of STEP_FITTING_OPEN also sets the key help
        // again.
        RefillMember();
        StepSetValue(STEP_FITTING_OPEN);
        return 0;
    case STEP_FITTING_ITEM_SELECT_OPEN:
        // The status comparison and the total stay on screen, as both follow the cursor in the
        // list.
        if (!SlgShop_WindowsMoved({work.menu_buy_list, work.menu_item_num}, {work.menu_select_equip, work.menu_select_buy})) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    case STEP_FITTING_ITEM_SELECT:
        ItemSelect();
        return 0;
    case STEP_FITTING_ITEM_SELECT_CLOSE:
        if (!SlgShop_WindowsMoved({work.menu_select_equip, work.menu_select_buy}, {work.menu_buy_list, work.menu_item_num})) return 0;
        SlgShop_WindowsFree({&work.menu_buy_list, &work.menu_item_num});
        StepSetValue(STEP_FITTING_EQUIP_SELECT_OPEN);
        return 0;
    case STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN_OPEN:
    case STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN_OPEN:
        if (MenuWindowOpen(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN:
    case STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN: {
        const bool buy = StepValue() == STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN;
        const int r = MenuWindowSub(work.menu_dialog);
        SlgMenu_DialogRemake(work.menu_dialog);
        // The first answer goes on to the CLOSE step, where the purchase or the restoring is done
        // once the dialog has gone. The second answer and cancel go to the CANCEL step, which
        // changes no equipment.
        if (r == 1) {
            if (buy)
                MenuWindowSECallOK(work.menu_dialog);
            else
                MenuWindowSECallCancel(work.menu_dialog);
            StepNextValue();
        } else if (r == 2 || r < 0) {
            MenuWindowSECallCancel(work.menu_dialog);
            StepSetValue(buy ? STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN_CANCEL : STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN_CANCEL);
        }
        return 0;
    }
    case STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN_CLOSE:
        if (!SlgShop_DialogClosed(&work.menu_dialog)) return 0;
        // Restores the ten slots, tried or not; for an untried slot this sets what it already
        // wears.
        for (int p = 0; p < SLOTS; p++) Restore(Chara(), p, work.equip_item_table[p]);
        std::fill(std::begin(work.fitting_item_table), std::end(work.fitting_item_table), 0);
        StepSetValue(STEP_FITTING_EQUIP_SELECT_CLOSE);
        return 0;
    case STEP_FITTING_EQUIP_SELECT_CLOSE_KAKUNIN_CANCEL:
    case STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN_CANCEL:
        // The tried items stay on and marked, so the player carries on where the dialog came up.
        if (SlgShop_DialogClosed(&work.menu_dialog)) StepSetValue(STEP_FITTING_EQUIP_SELECT);
        return 0;
    case STEP_FITTING_EQUIP_SELECT_BUY_KAKUNIN_CLOSE:
        if (!SlgShop_DialogClosed(&work.menu_dialog)) return 0;
        Buy();
        // Cleared after Buy(), which needs the entries, and before the screen closes, so that the
        // total falls to 0.
        std::fill(std::begin(work.fitting_item_table), std::end(work.fitting_item_table), 0);
        StepSetValue(STEP_FITTING_EQUIP_SELECT_CLOSE);
        return 0;
    }
    return 0;
}

}  // namespace

// An item tried in two slots is charged twice, as two units are needed. Items of 300 and 120 in
// two slots give 420.
int SlgShop_FittingItemAllPrice() {
    int total = 0;
    for (int item : work.fitting_item_table)
        if (item) total += SlgItem_GetItemPochi(item);
    return total;
}

int SlgShop_GetEquipItemNum(int item_id, int chara_id0) {
    int n = 0;
    for (int id = 1; id <= CHARA_ID_MAX; id++) {
        if (!SlgMenu_CheckJoinBattle(id)) continue;
        // Each match adds 1, so one character wearing the item twice counts as 2. An item_id of 0
        // would match slots that read as 0, so the window that shows this count leaves earlier for
        // 0.
        for (int p = 0; p < SLOTS; p++)
            n += (id == chara_id0 ? work.equip_item_table[p] : SlgData_GetEquipItem(id, p)) == item_id;
    }
    return n;
}

int SlgShop_ItemShopFitting() { return SlgShop_StepBelow(Step); }
