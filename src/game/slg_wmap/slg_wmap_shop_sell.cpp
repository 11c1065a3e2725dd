/*
 * Sells items for half their price, either from the sack in a chosen quantity or straight off a
 * member's equipment one at a time. Step() starts from a member list that also holds an entry for
 * the sack, and the entry chosen there decides which branch runs. Each branch slides the overview
 * out, opens its own list, and confirms through a shared dialog handled by SackSale() or
 * EquipSale(). In both, the goods leave the owner before the money is paid. The member list
 * drawing at the end is also open to other screens.
 */
#include "src/game/slg_wmap/slg_wmap_shop_sell.h"

#include <algorithm>

#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg_wmap/slg_wmap_camp_party.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_step.h"

namespace {

// Steps 4 to 10 are the sack branch and 11 to 16 the equipment branch. StepNextValue() relies on
// an OPEN step standing just before its working step.
enum {
    STEP_SELL_INIT = 0,
    STEP_SELL_OPEN = 1,
    STEP_SELL_SELECT = 2,
    STEP_SELL_CLOSE = 3,
    STEP_SELL_FUKURO_SELECT_OPEN = 4,
    STEP_SELL_FUKURO_SELECT = 5,
    STEP_SELL_FUKURO_SELECT_CLOSE = 6,
    STEP_SELL_FUKURO_SELECT_KAKUNIN_OPEN = 7,
    STEP_SELL_FUKURO_SELECT_KAKUNIN = 8,
    STEP_SELL_FUKURO_SELECT_KAKUNIN_CLOSE = 9,
    STEP_SELL_FUKURO_SELECT_KAKUNIN_CLOSE2 = 10,
    STEP_SELL_EQUIP_SELECT_OPEN = 11,
    STEP_SELL_EQUIP_SELECT = 12,
    STEP_SELL_EQUIP_SELECT_CLOSE = 13,
    STEP_SELL_EQUIP_SELECT_KAKUNIN_OPEN = 14,
    STEP_SELL_EQUIP_SELECT_KAKUNIN = 15,
    STEP_SELL_EQUIP_SELECT_KAKUNIN_CLOSE = 16,
    STEP_END = 17,
};

constexpr int ROWS = 10;
constexpr int SACK_ENTRY = -1;
// Bit tested in an item's trait_info; an item that carries it is refused by Sellable().
constexpr u32 TRAIT_NO_SALE = 0x10;
constexpr int TEX_UP = 16457, TEX_DOWN = 16454, TEX_LEVEL = 16471;
constexpr int TEX_SUPPORT = 17947, TEX_WEAPON7 = 17946, TEX_WEAPON = 16436;
constexpr u16 PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;

// The menu_status windows are overviews that live as long as the screen, while the menu_select
// windows are created on entering a branch and freed on leaving it. The dialog pointer serves both
// branches, which cannot be open together.
struct SellWork {
    MenuWindowData* menu_member;
    MenuWindowData* menu_status0;
    MenuWindowData* menu_status_equip;
    MenuWindowData* menu_select_equip;
    MenuWindowData* menu_status_fukuro;
    MenuWindowData* menu_select_fukuro;
    MenuWindowData* menu_dialog;
    int item_num;   // the quantity being chosen
};

SellWork work;

// Price of one unit, rounded down before it is multiplied: an item of 75 sells for 37, and three
// of them for 111, not 112.
int SellPrice(int item) { return SlgItem_GetItemPochi(item) / 2; }

// Empty slots, ids without item data and items with the no-sale bit are all refused.
bool Sellable(int item) {
    const SLG_ITEM_DATA* d = item > 0 ? SlgItem_GetItemPointer(item) : nullptr;
    return d && !(d->trait_info & TRAIT_NO_SALE);
}

// The member-list entry under the cursor: a character id, or -1 for the sack.
int Entry() {
    const MenuWindowData* w = work.menu_member;
    return SlgMenu_GetCharaData(w->menu_y_base + w->cursor_y);
}

// Gives 0 when no sack entry lies under the cursor, which Sellable() and HelpFor() take as no
// item.
int SackItem() {
    const MenuWindowData* w = work.menu_select_fukuro;
    const SlgItemObject* o = SlgMenu_GetItemSackInfo_Assort(0, w->menu_y_base + w->cursor_y);
    return o ? o->id : 0;
}

int Slot() { return work.menu_select_equip->cursor_y; }

void HelpFor(int item) { SlgMenu_SetTitlebar_HelpMsg(6, item > 0 ? SlgItem_GetItemExplainID(item) : 0); }

void RemakeEntry() {
    // The sack entry is -1 and is passed on as 0, so the status and equipment windows are not
    // asked for a negative character id.
    const int chara = std::max(Entry(), 0);
    SlgShop_MemberListDispRemake(work.menu_member, 0);
    SlgMenu_DispStatus0Remake(work.menu_status0, chara);
    SlgMenu_DispEquipRemake(work.menu_status_equip, chara, 0, 3);
}

// The member list's side windows for the entry under the cursor: the sack
// overview for the sack, status and equipment for a member. True once all
// have arrived.
bool SlideSides(bool member_in) {
    // The sack overview moves the opposite way to the two member windows, so one flag steers all
    // three.
    int (*in)(MenuWindowData*) = MenuWindowMoveOpen;
    int (*out)(MenuWindowData*) = MenuWindowMoveClose;
    bool done = (member_in ? in : out)(work.menu_status0) != 0;
    // The call stands to the left of `&& done` so that it runs even when an earlier window is
    // still moving. The other way round, && would skip it and the windows would slide one after
    // another.
    done = (member_in ? in : out)(work.menu_status_equip) != 0 && done;
    return (member_in ? out : in)(work.menu_status_fukuro) != 0 && done;
}

// Takes out both kinds of side window, so it does not matter which entry was showing. The calls
// are ordered as in SlideSides() so that they move together.
bool SlideAllOut() {
    bool done = MenuWindowMoveClose(work.menu_member) != 0;
    done = MenuWindowMoveClose(work.menu_status0) != 0 && done;
    done = MenuWindowMoveClose(work.menu_status_equip) != 0 && done;
    return MenuWindowMoveClose(work.menu_status_fukuro) != 0 && done;
}

// Runs each frame while the quantity window is open. It draws the count before reading the pad, so
// a change shows on the next frame.
void SackSale() {
    const int item = SackItem();
    const int held = SlgItem_GetItemNum(item);
    const u16 pad = gPadRepeat(0);
    const int before = work.item_num;
    int& count = work.item_num;
    SlgShop_SellWindowRemake(work.menu_dialog, item, count, held);
    // The count stays between 1 and the number held. With 25 held, right goes 1, 11, 21, 25, and
    // left goes back 15, 5, 1.
    if (pad & PAD_LEFT) count = std::max(count - 10, 1);
    if (pad & PAD_RIGHT) count = std::min(count + 10, held);
    if (pad & PAD_DOWN) count = std::max(count - 1, 1);
    if (pad & PAD_UP) count = std::min(count + 1, held);
    if (count != before) MenuWindowSECallCursor(work.menu_dialog);

    // Asked after the pad has been handled, so a confirmation in the same frame sells the changed
    // count.
    const int r = MenuWindowSub(work.menu_dialog);
    if (r > 0) {
        // Take the units first: the shop pays only for what left the sack.
        const int sold = std::min(count, held);
        if (sold > 0) {
            SlgItem_SubItemSack(item, sold);
            SlgWmap_SetAddPotch(sold * SellPrice(item));
        }
        // Remade before the stack count is tested and the dialog closes, so the list no longer
        // shows what was sold.
        SlgMenu_FukuroRemake(work.menu_select_fukuro, 0);
        MenuWindowSECallRegi();
        // If stacks remain, the player returns to the sack list. If the last one went, there is
        // nothing to pick from, so the other closing step leaves the list as well.
        if (SlgMenu_GetItemStackNum_Assort(0) > 0) {
            StepSetValue(STEP_SELL_FUKURO_SELECT_KAKUNIN_CLOSE);
        } else {
            SlgMenu_SetTitlebar_HelpMsg(6, 0);
            StepSetValue(STEP_SELL_FUKURO_SELECT_KAKUNIN_CLOSE2);
        }
    } else if (r < 0) {
        MenuWindowSECallCancel(work.menu_dialog);
        StepSetValue(STEP_SELL_FUKURO_SELECT_KAKUNIN_CLOSE);
    }
}

void EquipSale() {
    const int chara = Entry();
    const int slot = Slot();
    // Kept from before the slot is emptied, since the price is still needed afterwards.
    const int item = SlgData_GetEquipItem(chara, slot);
    SlgShop_SellWindowRemake(work.menu_dialog, item, 1, 1);
    const int r = MenuWindowSub(work.menu_dialog);
    if (r > 0) {
        // The slot is emptied first: a slot that keeps its item is not paid for.
        SlgData_SetEquipItem(chara, slot, 0);
        if (SlgData_GetEquipItem(chara, slot) == 0) SlgWmap_SetAddPotch(SellPrice(item));
        // The chooser still shows the old contents of the slot, so it is filled again before the
        // dialog closes over it.
        SlgMenu_DispEquipRemake(work.menu_select_equip, chara, 1, 4);
        MenuWindowSECallRegi();
        StepSetValue(STEP_SELL_EQUIP_SELECT_KAKUNIN_CLOSE);
    } else if (r < 0) {
        MenuWindowSECallCancel(work.menu_dialog);
        StepSetValue(STEP_SELL_EQUIP_SELECT_KAKUNIN_CLOSE);
    }
}

// One call is one frame; 1 means the screen has closed. Steps that wait for sliding windows are
// run again each frame, and it is those calls that move the windows on.
int Step() {
    switch (StepValue()) {
    case STEP_SELL_INIT:
        work = SellWork{};
        slg_menu_data_itemsell_init();
        work.menu_status_fukuro = SlgCamp_ItemListInit();
        work.menu_member = SlgMenu_MemberListDispInit(0, -24);
        work.menu_status0 = SlgMenu_DispStatus0Init(0, -24);
        work.menu_status_equip = SlgMenu_DispEquipInit(0, -24, 0, 3);
        // Filled before the windows start to move, so they do not slide in empty.
        RemakeEntry();
        StepNextValue();
        [[fallthrough]];
    case STEP_SELL_OPEN: {
        // Stored first so that the member list and the side windows both move in this frame;
        // testing it directly in the condition could let one hold up the other.
        const bool list = MenuWindowMoveOpen(work.menu_member) != 0;
        if (!SlideSides(Entry() != SACK_ENTRY) || !list) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    }
    case STEP_SELL_SELECT: {
        const int r = MenuWindowSubScroll(work.menu_member);
        // Called on each frame of the selection and not waited for: moving the cursor between the
        // sack and a member swaps the side windows while the list keeps taking input.
        SlideSides(Entry() != SACK_ENTRY);
        if (MenuWindowSubGetChangeFlag()) {
            RemakeEntry();
            SlgCamp_ItemListRemake(work.menu_status_fukuro);
        }
        if (r < 0) {
            MenuWindowSECallCancel(work.menu_member);
            StepSetValue(STEP_SELL_CLOSE);
        } else if (r > 0 && Entry() == SACK_ENTRY) {
            // An empty sack cannot be entered, so SackItem() has at least one stack to start from.
            if (SlgMenu_GetItemStackNum_Assort(0) > 0) {
                work.menu_select_fukuro = SlgMenu_FukuroInit(0);
                MenuWindowSECallOK(work.menu_member);
                StepSetValue(STEP_SELL_FUKURO_SELECT_OPEN);
            }
        } else if (r > 0 && Entry() > 0) {
            work.menu_select_equip = SlgMenu_DispEquipInit(0, 0, 1, 4);
            SlgMenu_DispEquipRemake(work.menu_select_equip, Entry(), 1, 4);
            MenuWindowSECallOK(work.menu_member);
            StepSetValue(STEP_SELL_EQUIP_SELECT_OPEN);
        }
        return 0;
    }
    case STEP_SELL_CLOSE:
        if (!SlideAllOut()) return 0;
        MenuWindowFree(work.menu_member);
        MenuWindowFree(work.menu_status0);
        MenuWindowFree(work.menu_status_equip);
        MenuWindowFree(work.menu_status_fukuro);
        // Clears the pointers to the freed windows along with the chosen quantity.
        work = SellWork{};
        StepSetValue(STEP_END);
        [[fallthrough]];
    case STEP_END:
        return 1;

    case STEP_SELL_FUKURO_SELECT_OPEN: {
        // Evaluated before the condition so that the old windows leave while the sack list comes
        // in.
        const bool out = SlideAllOut();
        if (!MenuWindowMoveOpen(work.menu_select_fukuro) || !out) return 0;
        StepNextValue();
        return 0;
    }
    case STEP_SELL_FUKURO_SELECT: {
        MenuWindowData* w = work.menu_select_fukuro;
        const int r = MenuWindowSubScroll(w);
        SlgMenu_FukuroRemake(w, 0);
        const int item = SackItem();
        HelpFor(item);
        if (r > 0) {
            // Both tests come before the dialog is created. They also ensure that the count starts
            // at 1 with at least one unit held, which the limits in SackSale() build on.
            if (Sellable(item) && SlgItem_GetItemNum(item) > 0) {
                work.item_num = 1;
                work.menu_dialog = SlgShop_SellWindowInit();
                // Filled now: the window draws its contents from the frame it stands open.
                SlgShop_SellWindowRemake(work.menu_dialog, item, work.item_num, SlgItem_GetItemNum(item));
                MenuWindowSECallOK(w);
                StepSetValue(STEP_SELL_FUKURO_SELECT_KAKUNIN_OPEN);
            } else {
                MenuWindowSECallError(w);
            }
        } else if (r < 0) {
            SlgMenu_SetTitlebar_HelpMsg(6, 0);
            MenuWindowSECallCancel(w);
            // Sales may have changed the sack since the overview was last drawn, so it is remade
            // before it slides back in.
            SlgCamp_ItemListRemake(work.menu_status_fukuro);
            StepSetValue(STEP_SELL_FUKURO_SELECT_CLOSE);
        }
        return 0;
    }
    // The cursor of the member list is still on the sack, so the sack overview is the side window
    // to bring back. All three movements are started before the step can wait.
    case STEP_SELL_FUKURO_SELECT_CLOSE: {
        const bool in = MenuWindowMoveOpen(work.menu_member) != 0;
        const bool over = MenuWindowMoveOpen(work.menu_status_fukuro) != 0;
        if (!MenuWindowMoveClose(work.menu_select_fukuro) || !in || !over) return 0;
        MenuWindowFree(work.menu_select_fukuro);
        work.menu_select_fukuro = nullptr;
        StepSetValue(STEP_SELL_OPEN);
        return 0;
    }
    case STEP_SELL_FUKURO_SELECT_KAKUNIN_OPEN:
        if (SlgShop_DialogOpened(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_SELL_FUKURO_SELECT_KAKUNIN:
        SackSale();
        return 0;
    case STEP_SELL_FUKURO_SELECT_KAKUNIN_CLOSE:
        if (SlgShop_DialogClosed(&work.menu_dialog)) StepSetValue(STEP_SELL_FUKURO_SELECT);
        return 0;
    // Reached when the last stack was sold. It goes on to close the list without a cancel from the
    // player, so the overview is remade here instead.
    case STEP_SELL_FUKURO_SELECT_KAKUNIN_CLOSE2:
        if (!SlgShop_DialogClosed(&work.menu_dialog)) return 0;
        SlgCamp_ItemListRemake(work.menu_status_fukuro);
        StepSetValue(STEP_SELL_FUKURO_SELECT_CLOSE);
        return 0;

    // Also entered after each equipment dialog, on the way back to the slot chooser.
    case STEP_SELL_EQUIP_SELECT_OPEN: {
        const bool out = SlideAllOut();
        if (!MenuWindowMoveOpen(work.menu_select_equip) || !out) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    }
    case STEP_SELL_EQUIP_SELECT: {
        MenuWindowData* w = work.menu_select_equip;
        const int r = MenuWindowSub(w);
        const int chara = Entry();
        const int item = SlgData_GetEquipItem(chara, Slot());
        HelpFor(item);
        if (r > 0) {
            // A worn item must pass the wearing check for its own slot as well as Sellable(). An
            // empty slot already fails Sellable().
            if (Sellable(item) && SlgData_CheckEquipItem(chara, Slot(), item) > 0) {
                work.menu_dialog = SlgShop_SellWindowInit();
                SlgShop_SellWindowRemake(work.menu_dialog, item, 1, 1);
                MenuWindowSECallOK(w);
                StepSetValue(STEP_SELL_EQUIP_SELECT_KAKUNIN_OPEN);
            } else {
                MenuWindowSECallError(w);
            }
        } else if (r < 0) {
            // The three-argument overview and the chooser are separate windows, so the overview
            // has to catch up with the sales before it returns.
            SlgMenu_DispEquipRemake(work.menu_status_equip, chara, 0, 3);
            SlgMenu_SetTitlebar_HelpMsg(6, 0);
            MenuWindowSECallCancel(w);
            StepSetValue(STEP_SELL_EQUIP_SELECT_CLOSE);
        }
        return 0;
    }
    // Brings back the member's two windows and leaves the sack overview out, as this branch is
    // entered from a member. The chooser is freed once the movements are finished.
    case STEP_SELL_EQUIP_SELECT_CLOSE: {
        bool done = MenuWindowMoveOpen(work.menu_member) != 0;
        done = MenuWindowMoveOpen(work.menu_status0) != 0 && done;
        done = MenuWindowMoveOpen(work.menu_status_equip) != 0 && done;
        if (!MenuWindowMoveClose(work.menu_select_equip) || !done) return 0;
        MenuWindowFree(work.menu_select_equip);
        work.menu_select_equip = nullptr;
        StepSetValue(STEP_SELL_OPEN);
        return 0;
    }
    case STEP_SELL_EQUIP_SELECT_KAKUNIN_OPEN:
        if (MenuWindowOpen(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_SELL_EQUIP_SELECT_KAKUNIN:
        EquipSale();
        return 0;
    case STEP_SELL_EQUIP_SELECT_KAKUNIN_CLOSE:
        if (SlgShop_DialogClosed(&work.menu_dialog)) StepSetValue(STEP_SELL_EQUIP_SELECT_OPEN);
        return 0;
    }
    return 0;
}

// Fills one row, whose old parts the caller has cleared. The sack entry gets a name alone, greyed
// when the sack is empty; other values of 0 or below leave the row blank.
void MemberRow(MenuWindowData* row, int chara, int flag, int weapon_type) {
    if (chara == SACK_ENTRY) {
        MenuWindowDataStr* s = MenuWindowSetMessageID(row, 9, 2, 64, 8);
        if (!s) return;
        s->font_type = 3;
        if (SlgItem_GetItemStackNum() == 0) SlgShop_SetGrey(s);
        return;
    }
    if (chara <= 0) return;
    if (MenuWindowDataTex* face = MenuWindowSetFaceSlg2(row, chara, 0, 3, 152, 0)) {
        face->r = face->g = face->b = 128;
    }
    MenuWindowSetTextureAuto(row, TEX_LEVEL, 32, 9);
    const int level = SlgData_GetLevel(chara);
    // The digit count follows the level, so 7 is drawn with one digit and 12 with two.
    MenuWindowSetNumber(row, level, level < 10 ? 1 : 2, 64, 8);
    // Names come from message group 4 or 5 depending on Slg_IsCharaID().
    if (MenuWindowDataStr* name = MenuWindowSetMessageID(row, Slg_IsCharaID(chara) ? 4 : 5, SlgData_GetCharaNameID(chara), 100, 8)) {
        name->font_type = 3;
        if (flag == 0) SlgShop_SetGrey(name);
    }
    // Works as a switch for the icon, not as a weapon type; this screen passes 0 and shows none.
    if (!weapon_type) return;
    const int weapon = SlgData_GetWeaponType(chara);
    // Support members and weapon type 0 share one icon, type 7 has its own, and the remaining
    // types use the common one.
    MenuWindowSetTextureAuto(row, SlgData_IsSupport(chara) || weapon == 0 ? TEX_SUPPORT : weapon == 7 ? TEX_WEAPON7 : TEX_WEAPON, 292, 4);
}

}  // namespace

// Refills the existing row windows in place rather than creating them. At most ROWS entries are
// shown, while cursor_y_max takes the full count for scrolling.
void SlgShop_MemberListDispRemake(MenuWindowData* wd, int weapon_type) {
    if (!wd) return;
    const int total = SlgMenu_GetCharaMax();
    const int rows = std::min(ROWS, total);
    const int top = wd->menu_y_base;
    wd->cursor_y_num = static_cast<s8>(rows);
    wd->cursor_y_max = static_cast<s16>(total);
    for (int i = 0; i < rows; i++) {
        MenuWindowData* row = MenuWindowGetCursorWindow(wd, 0, i);
        if (!row) continue;
        MenuWindowChildPartsFree(row);
        // The arrows tell that entries lie beyond the view. With 14 entries and top 3, 3 + 10 = 13
        // < 14 draws the lower arrow; at top 4 the sum is 14 and it is gone.
        if (i == 0 && top > 0) MenuWindowSetTextureAuto(row, TEX_UP, 144, -8);
        if (i == ROWS - 1 && top + rows < total) MenuWindowSetTextureAuto(row, TEX_DOWN, 144, 28);
        const int entry = top + i;
        // A row past the end of the list has been cleared above and stays blank.
        if (entry < total) MemberRow(row, SlgMenu_GetCharaData(entry), SlgMenu_GetCharaDataFlag(entry), weapon_type);
    }
}

int SlgShop_ItemShopSell() { return SlgShop_StepBelow(Step); }

MenuWindowData* SlgShop_SellWindowInit() { return SlgShop_BuyWindowInit(); }

// Hands the halved unit price to the common quantity window, so the figures shown agree with what
// SackSale() and EquipSale() pay.
void SlgShop_SellWindowRemake(MenuWindowData* wm, int item_id, int num, int num_max) {
    static constexpr u8 TOTAL[4] = {100, 15, 15, 128};
    SlgShop_QuantityWindowRemake(wm, item_id, SellPrice(item_id), num, num_max, TOTAL);
}
