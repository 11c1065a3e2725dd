/*
 * Runs the equipment menus as step machines that do a little on each call and answer 0 until they
 * finish. SlgCamp_PartyEquip lets the player pick a member and hands over to SlgMenu_Equip, which
 * goes from the position to the equip or remove menu, the item list, a question if the old item
 * would be lost, and the change itself. Equipped items are taken from the sack and go back to it,
 * so slot and sack change together. The SlgMenu_SelectEquipItem functions are a separate picker:
 * Init, repeated selection, then Quit until it has closed. Windows and choices live in shared work
 * structures.
 */
#include "src/game/slg/menu/slg_menu_equip.h"

#include <algorithm>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/sys/s_step.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"

namespace {

// State of the item picker. Init fills it, and the other SlgMenu_SelectEquipItem functions rely on
// that having happened.
_SlgMenu_SelectEquipItem_Data SlgMenu_SelectEquipItem_Work;

// The order is that of the menu rows: a result of 1 picks entry 0 and 2 picks entry 1. The flags
// are worked out anew by SlgMenu_EquipMenuRemake, so the starting values do not matter.
MenuItemWork menu_equip_tbl[2] = {
    {1, 9, 15, SLG_DIALOG_MENU_EQUIP_EQUIP, 0},
    {1, 9, 16, SLG_DIALOG_MENU_EQUIP_REMOVE, 0},
};

// The equipment menu's windows, and the items of the change under way.
struct EquipMenuWork {
    MenuWindowData* menu_status0;
    MenuWindowData* menu_select_equip;
    MenuWindowData* menu_status_updown;
    // The button window below the positions. Its result, not that of menu_select_equip, decides
    // what the position step does.
    MenuWindowData* menu_select_omakase;
    // The equip or remove menu. It stays open beneath menu_dialog2 while the drop question for a
    // removal is asked.
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_dialog2;
    MenuWindowData* menu_item_list;
    int item_new;   // the item chosen from the list
    int item_old;   // the item it replaces, or the one removed
};
EquipMenuWork equip_menu_work;

// The camp's party equipment screen.
struct PartyEquipWork {
    MenuWindowData* menu_member;
    MenuWindowData* menu_status0;
    MenuWindowData* menu_equip;
    // The character under the member cursor, set by RefreshParty; SlgMenu_Equip is given this id.
    int chara_id;
};
PartyEquipWork party_equip_work;

// The two question steps, 7 and 15, must directly follow their OPEN steps, 6 and 14, because a
// shared case moves on from either with StepNextValue.
enum {
    STEP_PARTY_INIT = 0,
    STEP_PARTY_OPEN = 1,
    STEP_PARTY_EQUIP_SELECT = 2,
    STEP_PARTY_EQUIP_SELECT_CLOSE = 3,
    STEP_PARTY_EQUIP_MENU_OPEN = 4,
    STEP_PARTY_EQUIP_MENU_SELECT = 5,
    STEP_DIALOG_DROP_KAKUNIN_OPEN = 6,
    STEP_DIALOG_DROP_KAKUNIN = 7,
    STEP_DIALOG_DROP_KAKUNIN_DROP = 8,
    STEP_DIALOG_DROP_KAKUNIN_CANSEL = 9,
    STEP_PARTY_EQUIP_MENU_CLOSE = 10,
    STEP_PARTY_EQUIP_ITEM_SELECT_OPEN = 11,
    STEP_PARTY_EQUIP_ITEM_SELECT = 12,
    STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_CHECK = 13,
    STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_OPEN = 14,
    STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP = 15,
    STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_CANSEL = 16,
    STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_CLOSE = 17,
    STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP = 18,
    STEP_PARTY_EQUIP_ITEM_SELECT_CLOSE = 19,
    STEP_PARTY_CLOSE = 20,
    STEP_END = 21,
};

enum {
    STEP_CAMP_PARTY_INIT = 0,
    STEP_CAMP_PARTY_OPEN = 1,
    STEP_CAMP_PARTY_SELECT = 2,
    STEP_CAMP_PARTY_CLOSE = 3,
    STEP_CAMP_PARTY_EQUIP_SELECT_OPEN = 4,
    STEP_CAMP_PARTY_EQUIP_SELECT = 5,
    STEP_CAMP_PARTY_EQUIP_SELECT_CLOSE = 6,
    STEP_CAMP_END = 7,
};

// Rows 0 to 9 are the equipment positions and row 10 is the button, which makes eleven cursor
// rows.
constexpr int MENU_ROWS = 11, BUTTON_ROW = 10, DEFENCE_PARAM = 5;
constexpr int TEX_OMAKASE = 16801, TEX_OMAKASE_PART = 16802;
constexpr int MSG_DROP = 94, MSG_KEY_GUIDE = 4;
constexpr int TEX_LEFT = 16679, TEX_LEFT_BG = 16680, TEX_RIGHT = 16442, TEX_RIGHT_BG = 16443;
constexpr int TEX_ARROW_L = 16455, TEX_ARROW_R = 16456;
constexpr int MSG_COMMON = 9, MSG_EMPTY = 18, MSG_ITEM = 6;
constexpr u32 TRAIT_UNSELLABLE = 0x10, TRAIT_HIDDEN = 0x200;
constexpr int EQUIP_TYPE_FIXED = 0x8000;

bool LaidLeft(int type) { return type == SLG_EQUIP_DISP_BATTLE || type == SLG_EQUIP_DISP_MENU || type == SLG_EQUIP_DISP_SELL; }

// An id of 0 or less and an item without data count as hidden too, so a false result means the
// item's data exists.
bool Hidden(int item) {
    const SLG_ITEM_DATA* d = item > 0 ? SlgItem_GetItemPointer(item) : nullptr;
    return !d || (d->trait_info & TRAIT_HIDDEN);
}

// Decides which rows are drawn grey, by the purpose of the window: in battle the items that cannot
// be used, when selling those that cannot be sold, and in the equipment menu the positions whose
// type has the fixed bit, whatever they hold.
bool GreyRow(int chara_id, int pos, int item, int type) {
    const bool none = item <= 0 || Hidden(item);
    switch (type) {
    case SLG_EQUIP_DISP_BATTLE:
        return none || !SlgItem_GetUseItemPointer(item);
    case SLG_EQUIP_DISP_STATUS:
        return none;
    case SLG_EQUIP_DISP_MENU:
        return (SlgData_GetEquipType(chara_id, pos) & EQUIP_TYPE_FIXED) != 0;
    case SLG_EQUIP_DISP_SELL:
        // The test of none has to come first: it rules out an item without data before the pointer
        // is read.
        return none || SlgData_CheckEquipItem(chara_id, pos, item) < 1 ||
               (SlgItem_GetItemPointer(item)->trait_info & TRAIT_UNSELLABLE);
    default:
        return false;
    }
}

// The sack cannot take one more of the item.
bool SackFull(int item) { return SlgItem_GetItemNum(item) + 1 > SlgItem_GetItemNumMax(item); }

// The window is created with SLG_EQUIP_POS_MAX rows. Eleven are set here so its cursor can also
// stand on the button row, in step with the button window.
void RefreshEquip(int chara_id) {
    EquipMenuWork& m = equip_menu_work;
    SlgMenu_DispEquipRemake(m.menu_select_equip, chara_id, 1, SLG_EQUIP_DISP_MENU);
    m.menu_select_equip->cursor_y_num = MENU_ROWS;
    m.menu_select_equip->cursor_y_max = MENU_ROWS;
}

// With new_base the present values become the base of the comparison, and this has to happen
// before the redraw. Without it the earlier base stays in use.
void RefreshCompare(int chara_id, bool new_base) {
    EquipMenuWork& m = equip_menu_work;
    if (new_base) SlgMenu_DispStatusUpDownSetBk(chara_id);
    SlgMenu_DispStatusUpDownRemake(m.menu_status_updown, chara_id);
}

void RefreshAll(int chara_id) {
    RefreshEquip(chara_id);
    RefreshCompare(chara_id, true);
}

// Positions 0 and 1 have an item list of their own and the later ones share list 2. At position 7,
// with the list scrolled by 4 and its cursor on row 3, this reads stack 7 of list 2. No stack
// there gives 0.
int ListItem() {
    const MenuWindowData* list = equip_menu_work.menu_item_list;
    const int row = equip_menu_work.menu_select_equip->cursor_y;
    const SlgItemObject* stack = SlgMenu_GetItemSackInfo_Equip(std::min(row, 2), list->menu_y_base + list->cursor_y);
    return stack ? stack->id : 0;
}

void ShowItemHelp(int item) { SlgMenu_SetTitlebar_HelpMsg(6, item > 0 ? SlgItem_GetItemExplainID(item) : 0); }

// Frees a window and clears its pointer.
void Free(MenuWindowData*& w) {
    MenuWindowFree(w);
    w = nullptr;
}

// Does the work of one step and returns 1 in STEP_END alone. The position is read from the
// equipment window's cursor on each call, so that cursor must stay where it is while the menu,
// list or question is in use.
int EquipStep(int chara_id, int dx, int dy) {
    EquipMenuWork& m = equip_menu_work;
    // The first step reads nothing of an earlier run (a soft reset may have
    // freed its windows).
    const int row = StepValue() != STEP_PARTY_INIT && m.menu_select_equip ? m.menu_select_equip->cursor_y : 0;
    switch (StepValue()) {
    case STEP_PARTY_INIT:
        m = {};
        m.menu_status0 = SlgMenu_DispStatus0Init(dx, dy);
        SlgMenu_DispStatus0Remake(m.menu_status0, chara_id);
        m.menu_select_equip = SlgMenu_DispEquipInit(dx, dy, 1, SLG_EQUIP_DISP_MENU);
        RefreshEquip(chara_id);
        m.menu_status_updown = SlgMenu_DispStatusUpDownInit(chara_id, dx, dy);
        RefreshCompare(chara_id, false);
        m.menu_select_omakase = SlgCamp_PartyEquip_OsusumeInit(dx, dy);
        StepSetValue(STEP_PARTY_OPEN);
        return 0;
    case STEP_PARTY_OPEN: {
        // The braces call each slide on every pass, so the windows move together; joining the
        // calls with && would hold the later ones back until the first had arrived.
        if (!SlgMenu_AllDone({MenuWindowMoveOpen(m.menu_status0), MenuWindowMoveOpen(m.menu_select_equip),
                              MenuWindowMoveOpen(m.menu_status_updown), MenuWindowMoveOpen(m.menu_select_omakase)}))
            return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, MSG_KEY_GUIDE);
        SlgMenu_DispStatus0Remake(m.menu_status0, chara_id);
        // This step is also reached again after a change or a cancel, so the equipment as it now
        // stands becomes the new base of comparison.
        RefreshCompare(chara_id, true);
        StepSetValue(STEP_PARTY_EQUIP_SELECT);
        return 0;
    }
    case STEP_PARTY_EQUIP_SELECT: {
        // Both windows are run on the same input and have eleven rows. The equipment window
        // supplies the cursor row, and its own result is dropped in favour of the button window's.
        MenuWindowSub(m.menu_select_equip);
        const int result = MenuWindowSub(m.menu_select_omakase);
        const int at = m.menu_select_equip->cursor_y;
        ShowItemHelp(at < BUTTON_ROW ? SlgData_GetEquipItem(chara_id, at) : 0);
        SlgMenu_SetTitlebar_KeyMsg(9, MSG_KEY_GUIDE);
        // Results count from 1, so row 10, the button, answers 11, and a position answers its row
        // plus 1. The button equips at once and stays in this step.
        if (result == BUTTON_ROW + 1) {
            MenuWindowSECallOK(m.menu_select_equip);
            SlgCamp_EquipOsusume(chara_id);
            RefreshCompare(chara_id, true);
            SlgMenu_DispStatus0Remake(m.menu_status0, chara_id);
            RefreshEquip(chara_id);
        } else if (result > 0) {
            m.menu_dialog = SlgMenu_EquipMenuInit(chara_id, result - 1);
            MenuWindowSECallOK(m.menu_select_equip);
            StepSetValue(STEP_PARTY_EQUIP_MENU_OPEN);
        } else if (result < 0) {
            MenuWindowSECallCancel(m.menu_select_equip);
            ShowItemHelp(0);
            StepSetValue(STEP_PARTY_CLOSE);
        }
        return 0;
    }
    case STEP_PARTY_EQUIP_MENU_OPEN:
        SlgMenu_SetTitlebar_KeyMsg(9, MSG_KEY_GUIDE);
        if (MenuWindowOpen(m.menu_dialog)) StepSetValue(STEP_PARTY_EQUIP_MENU_SELECT);
        return 0;
    case STEP_PARTY_EQUIP_MENU_SELECT: {
        const int result = MenuWindowSub(m.menu_dialog);
        if (result < 0) {
            MenuWindowSECallCancel(m.menu_dialog);
            StepSetValue(STEP_PARTY_EQUIP_MENU_CLOSE);
            return 0;
        }
        if (result == 0) return 0;
        const MenuItemWork& entry = menu_equip_tbl[result - 1];
        // A greyed entry can still be chosen with the cursor, so it is refused here with the error
        // sound.
        if (!entry.flag) {
            MenuWindowSECallError(m.menu_dialog);
            return 0;
        }
        if (entry.id == SLG_DIALOG_MENU_EQUIP_EQUIP) {
            m.menu_item_list = SlgCamp_ItemListInit(chara_id, std::min(row, 2));
            MenuWindowSetCursorOn(m.menu_item_list, WINCUR_CURSOR);
            MenuWindowSECallOK(m.menu_dialog);
            StepSetValue(STEP_PARTY_EQUIP_ITEM_SELECT_OPEN);
            return 0;
        }
        // Noted before the slot is emptied, because the sack, and the drop step after a question,
        // still need the id.
        m.item_old = SlgData_GetEquipItem(chara_id, row);
        if (SackFull(m.item_old)) {
            m.menu_dialog2 = SlgMenu_DialogDropInit(9, MSG_DROP, m.item_old);
            StepSetValue(STEP_DIALOG_DROP_KAKUNIN_OPEN);
            return 0;
        }
        SlgData_SetEquipItem(chara_id, row, 0);
        SlgItem_AddItemSack(m.item_old, 1);
        RefreshAll(chara_id);
        MenuWindowSECallOK(m.menu_dialog);
        StepSetValue(STEP_PARTY_EQUIP_MENU_CLOSE);
        return 0;
    }
    // Serves both routes: step 6 moves on to 7 and step 14 to 15.
    case STEP_DIALOG_DROP_KAKUNIN_OPEN:
    case STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_OPEN:
        if (MenuWindowOpen(m.menu_dialog2)) StepNextValue();
        return 0;
    case STEP_DIALOG_DROP_KAKUNIN:
    case STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP: {
        // One question serves two routes, and the step value tells whether the old item is being
        // removed or replaced.
        const bool remove = StepValue() == STEP_DIALOG_DROP_KAKUNIN;
        const int result = MenuWindowSub(m.menu_dialog2);
        SlgMenu_DialogRemake(m.menu_dialog2);
        // Answer 1 accepts the loss. Answer 2 and a cancel both mean no, and at this point neither
        // slot nor sack has been touched.
        if (result == 1) {
            MenuWindowSECallOK(m.menu_dialog2);
            StepSetValue(remove ? STEP_DIALOG_DROP_KAKUNIN_DROP : STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_CLOSE);
        } else if (result == 2 || result < 0) {
            MenuWindowSECallCancel(m.menu_dialog2);
            StepSetValue(remove ? STEP_DIALOG_DROP_KAKUNIN_CANSEL : STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_CANSEL);
        }
        return 0;
    }
    case STEP_DIALOG_DROP_KAKUNIN_DROP:
        if (!MenuWindowClose(m.menu_dialog2)) return 0;
        Free(m.menu_dialog2);
        // The sack is full: the item added here is lost, as the player agreed.
        SlgData_SetEquipItem(chara_id, row, 0);
        SlgItem_AddItemSack(m.item_old, 1);
        RefreshAll(chara_id);
        StepSetValue(STEP_PARTY_EQUIP_MENU_CLOSE);
        return 0;
    case STEP_DIALOG_DROP_KAKUNIN_CANSEL:
    case STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_CANSEL:
        if (!MenuWindowClose(m.menu_dialog2)) return 0;
        Free(m.menu_dialog2);
        // A refused removal goes back to the equip or remove menu, a refused replacement to the
        // item list; both are still open.
        StepSetValue(StepValue() == STEP_DIALOG_DROP_KAKUNIN_CANSEL ? STEP_PARTY_EQUIP_MENU_SELECT : STEP_PARTY_EQUIP_ITEM_SELECT);
        return 0;
    case STEP_PARTY_EQUIP_MENU_CLOSE:
        if (!MenuWindowClose(m.menu_dialog)) return 0;
        Free(m.menu_dialog);
        StepSetValue(STEP_PARTY_OPEN);
        return 0;
    case STEP_PARTY_EQUIP_ITEM_SELECT_OPEN: {
        // The menu closes and the equipment slides out while the list slides in. The menu is freed
        // once the whole move is over, since until then it is still being closed on each pass.
        if (!SlgMenu_AllDone({MenuWindowClose(m.menu_dialog), MenuWindowMoveClose(m.menu_select_equip),
                              MenuWindowMoveClose(m.menu_select_omakase), MenuWindowMoveOpen(m.menu_item_list)}))
            return 0;
        Free(m.menu_dialog);
        SlgMenu_SetTitlebar_KeyMsg(9, MSG_KEY_GUIDE);
        RefreshCompare(chara_id, true);
        SlgCamp_ItemListRemake(m.menu_item_list, chara_id, std::min(row, 2));
        SlgMenu_DispStatusUpDownItemRemake(m.menu_status_updown, chara_id, row, ListItem());
        StepSetValue(STEP_PARTY_EQUIP_ITEM_SELECT);
        return 0;
    }
    case STEP_PARTY_EQUIP_ITEM_SELECT: {
        const int result = MenuWindowSubScroll(m.menu_item_list);
        // Read straight after the scroll call whose movement it reports, before another window is
        // run.
        const bool moved = MenuWindowSubGetChangeFlag() != 0;
        const int item = ListItem();
        ShowItemHelp(item);
        if (moved) {
            SlgCamp_ItemListRemake(m.menu_item_list, chara_id, std::min(row, 2));
            SlgMenu_DispStatusUpDownItemRemake(m.menu_status_updown, chara_id, row, item);
        }
        if (result > 0) {
            // An empty row or an item that does not fit the position is refused, by the same test
            // that SlgCamp_ItemListRemake uses to mark its rows.
            if (item <= 0 || SlgData_CheckEquipItem(chara_id, row, item) < 1) {
                MenuWindowSECallError(m.menu_item_list);
                return 0;
            }
            // Kept by id, because putting the old item back may change which stack the list cursor
            // points at.
            m.item_new = item;
            MenuWindowSECallOK(m.menu_item_list);
            StepSetValue(STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_CHECK);
        } else if (result < 0) {
            ShowItemHelp(0);
            MenuWindowSetCursorOn(m.menu_item_list, WINCUR_OFF);
            // Puts back the plain status in place of the preview of the item under the cursor;
            // nothing has been equipped.
            SlgMenu_DispStatus0Remake(m.menu_status0, chara_id);
            RefreshCompare(chara_id, false);
            MenuWindowSECallCancel(m.menu_item_list);
            StepSetValue(STEP_PARTY_EQUIP_ITEM_SELECT_CLOSE);
        }
        return 0;
    }
    // Looks for trouble before anything is changed: an old item that no longer fits in the sack
    // leads to the question first. An empty position goes straight on.
    case STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_CHECK:
        m.item_old = SlgData_GetEquipItem(chara_id, row);
        if (m.item_old > 0 && SackFull(m.item_old)) {
            m.menu_dialog2 = SlgMenu_DialogDropInit(9, MSG_DROP, m.item_old);
            StepSetValue(STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_OPEN);
            return 0;
        }
        RefreshCompare(chara_id, false);
        SlgMenu_DispStatus0Remake(m.menu_status0, chara_id);
        StepSetValue(STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP);
        return 0;
    case STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP_DROP_CLOSE:
        if (!MenuWindowClose(m.menu_dialog2)) return 0;
        Free(m.menu_dialog2);
        SlgMenu_DispStatus0Remake(m.menu_status0, chara_id);
        RefreshCompare(chara_id, false);
        StepSetValue(STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP);
        return 0;
    case STEP_PARTY_EQUIP_ITEM_SELECT_EQUIP:
        // Reached directly or after the player has agreed to the drop, so the sack may be full
        // here. The new item is taken out of the sack and put in the slot in the same pass, so it
        // does not exist twice between calls.
        if (m.item_old > 0) SlgItem_AddItemSack(m.item_old, 1);
        SlgItem_SubItemSack(m.item_new, 1);
        SlgData_SetEquipItem(chara_id, row, m.item_new);
        RefreshAll(chara_id);
        StepSetValue(STEP_PARTY_EQUIP_ITEM_SELECT_CLOSE);
        return 0;
    case STEP_PARTY_EQUIP_ITEM_SELECT_CLOSE: {
        if (!SlgMenu_AllDone({MenuWindowMoveOpen(m.menu_select_equip), MenuWindowMoveOpen(m.menu_select_omakase),
                              MenuWindowMoveClose(m.menu_item_list)}))
            return 0;
        Free(m.menu_item_list);
        // Back through the open step, which refreshes the status and the comparison before a
        // position can be chosen again.
        StepSetValue(STEP_PARTY_OPEN);
        return 0;
    }
    case STEP_PARTY_CLOSE: {
        if (SlgMenu_AllDone({MenuWindowMoveClose(m.menu_status0), MenuWindowMoveClose(m.menu_status_updown),
                             MenuWindowMoveClose(m.menu_select_equip), MenuWindowMoveClose(m.menu_select_omakase)}))
            StepSetValue(STEP_END);
        return 0;
    }
    // The dialogs and the item list were freed in their own steps, so the four lasting windows are
    // what is left to free.
    case STEP_END:
        Free(m.menu_status0);
        Free(m.menu_status_updown);
        Free(m.menu_select_equip);
        Free(m.menu_select_omakase);
        return 1;
    default:
        return 0;
    }
}

// The member list is redrawn first and its character read into chara_id, since the status and
// equipment windows are drawn for that id.
void RefreshParty(PartyEquipWork& p) {
    SlgMenu_MemberListDispRemake(p.menu_member);
    p.chara_id = SlgMenu_MemberListGetCharaID(p.menu_member);
    SlgMenu_DispStatus0Remake(p.menu_status0, p.chara_id);
    SlgMenu_DispEquipRemake(p.menu_equip, p.chara_id, 0, SLG_EQUIP_DISP_PLAIN);
}

int SlideParty(PartyEquipWork& p, bool in) {
    int (*slide)(MenuWindowData*) = in ? MenuWindowMoveOpen : MenuWindowMoveClose;
    return SlgMenu_AllDone({slide(p.menu_member), slide(p.menu_status0), slide(p.menu_equip)});
}

int PartyEquipStep() {
    PartyEquipWork& p = party_equip_work;
    switch (StepValue()) {
    case STEP_CAMP_PARTY_INIT:
        p = {};
        // Must come before the member window, which shows the character list built here.
        slg_menu_data_init();
        p.menu_member = SlgMenu_MemberListDispInit(0, -24);
        p.menu_status0 = SlgMenu_DispStatus0Init(0, -24);
        p.menu_equip = SlgMenu_DispEquipInit(0, -24, 0, SLG_EQUIP_DISP_PLAIN);
        RefreshParty(p);
        StepSetValue(STEP_CAMP_PARTY_OPEN);
        return 0;
    case STEP_CAMP_PARTY_OPEN:
        SlgMenu_SetTitlebar_KeyMsg(9, MSG_KEY_GUIDE);
        if (SlideParty(p, true)) StepSetValue(STEP_CAMP_PARTY_SELECT);
        return 0;
    case STEP_CAMP_PARTY_SELECT: {
        const int result = MenuWindowSubScroll(p.menu_member);
        // Done before the result is looked at, so a move and a confirm in the same call act on the
        // character now under the cursor.
        if (MenuWindowSubGetChangeFlag()) RefreshParty(p);
        // A row without a character has no id above 0 and cannot be opened.
        if (result > 0 && p.chara_id > 0) {
            MenuWindowSECallOK(p.menu_member);
            StepSetValue(STEP_CAMP_PARTY_EQUIP_SELECT_OPEN);
        } else if (result < 0) {
            MenuWindowSECallCancel(p.menu_member);
            StepSetValue(STEP_CAMP_PARTY_CLOSE);
        }
        return 0;
    }
    case STEP_CAMP_PARTY_EQUIP_SELECT_OPEN:
        if (SlideParty(p, false)) StepSetValue(STEP_CAMP_PARTY_EQUIP_SELECT);
        return 0;
    case STEP_CAMP_PARTY_EQUIP_SELECT:
        // The equipment menu runs inside this step, one call for each pass, until it returns 1.
        // The party windows have slid away by then and are redrawn afterwards to show any change.
        if (!SlgMenu_Equip(p.chara_id, 0, -24)) return 0;
        ShowItemHelp(0);
        RefreshParty(p);
        StepSetValue(STEP_CAMP_PARTY_EQUIP_SELECT_CLOSE);
        return 0;
    case STEP_CAMP_PARTY_EQUIP_SELECT_CLOSE:
        if (!SlideParty(p, true)) return 0;
        RefreshParty(p);
        StepSetValue(STEP_CAMP_PARTY_OPEN);
        return 0;
    case STEP_CAMP_PARTY_CLOSE:
        if (SlideParty(p, false)) StepSetValue(STEP_CAMP_END);
        return 0;
    case STEP_CAMP_END:
        Free(p.menu_member);
        Free(p.menu_status0);
        Free(p.menu_equip);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

// An item the sack has no room for stays equipped. The room is tested again at each position, so
// of two equal items with space for one, the first goes into the sack and the second stays on.
void SlgMenu_EquipAllRemove(int chara_id) {
    for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) {
        const int item = SlgData_GetEquipItem(chara_id, pos);
        if (item <= 0 || SlgItem_GetItemNum(item) + 1 > SlgItem_GetItemNumMax(item)) continue;
        SlgItem_AddItemSack(item, 1);
        SlgData_SetEquipItem(chara_id, pos, 0);
    }
}

MenuWindowData* SlgMenu_DispEquipInit(int dx, int dy, int cursor_flag, int type) {
    MenuWindowData* w = LaidLeft(type) ? SlgMenu_CreateTexWindow(TEX_LEFT, dx, dy + 96, true)
                                       : SlgMenu_CreateTexWindow(TEX_RIGHT, dx + 344, dy + 160, false);
    if (cursor_flag) {
        w->cursor_x_num = 1;
        w->cursor_x_max = 1;
        w->cursor_y_num = SLG_EQUIP_POS_MAX;
        w->cursor_y_max = SLG_EQUIP_POS_MAX;
        MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    }
    MenuWindowSetSE(w, 1);
    return w;
}

// Rebuilds the contents of the window. Without a character, an id of 0 or less, just the
// background is drawn, plus the arrows of the status type.
void SlgMenu_DispEquipRemake(MenuWindowData* wd, int chara_id, int, int type) {
    if (!wd) return;
    SlgMenu_SetCharaRGBA(chara_id, wd);
    MenuWindowChildPartsFree(wd);
    MenuWindowSetTextureAuto(wd, type == SLG_EQUIP_DISP_BATTLE || type == SLG_EQUIP_DISP_MENU ? TEX_LEFT_BG : TEX_RIGHT_BG, 0,
                             0);
    if (chara_id > 0) {
        const int x = type == SLG_EQUIP_DISP_BATTLE || type == SLG_EQUIP_DISP_MENU ? 78 : 70;
        for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) {
            const int y = 9 + 24 * pos;
            // A hidden item is shown with the empty text, although the slot does hold it.
            const int item = SlgData_GetEquipItem(chara_id, pos);
            MenuWindowDataStr* s =
                item > 0 && !Hidden(item)
                    ? MenuWindowSetMessageID(wd, MSG_ITEM, SlgItem_GetItemNameID(item), static_cast<short>(x), static_cast<short>(y))
                    : MenuWindowSetMessageID(wd, MSG_COMMON, MSG_EMPTY, static_cast<short>(x), static_cast<short>(y));
            // The cursor box lies 2 left of the text and 1 above it. Position 3 has its text at y
            // 9 + 24 * 3 = 81 and its box at 80.
            MenuWindowDataCur* c = MenuWindowCreateCursor(wd, 0, static_cast<s8>(pos), static_cast<short>(x - 2),
                                                          static_cast<short>(y - 1), 212, 24);
            c->tex_type = 2;
            if (GreyRow(chara_id, pos, item, type)) SlgMenu_SetStrGrey(s);
        }
    }
    if (type == SLG_EQUIP_DISP_STATUS) {
        MenuWindowSetTextureAuto(wd, TEX_ARROW_L, -8, 116);
        MenuWindowSetTextureAuto(wd, TEX_ARROW_R, 280, 116);
    }
}

int SlgMenu_SelectEquipItem_Init(int chara_id) {
    _SlgMenu_SelectEquipItem_Data& d = SlgMenu_SelectEquipItem_Work;
    d = {};
    d.chara_id = chara_id;
    d.menu_item = SlgMenu_DispEquipInit(0, 0, 1, SLG_EQUIP_DISP_BATTLE);
    SlgMenu_DispEquipRemake(d.menu_item, chara_id, 1, SLG_EQUIP_DISP_BATTLE);
    // The picker opens on row 2. The copy in cursor_no is set too, so that a query before the
    // first selection gives the same row.
    d.menu_item->cursor_y = 2;
    d.cursor_no = 2;
    d.return_id = -1;
    d.step = SLGMENU_SELECTEQUIPITEM_STEP_OPEN;
    return 1;
}

int SlgMenu_SelectEquipItem_Open() {
    _SlgMenu_SelectEquipItem_Data& d = SlgMenu_SelectEquipItem_Work;
    if (!MenuWindowMoveOpen(d.menu_item)) return 0;
    d.step = SLGMENU_SELECTEQUIPITEM_STEP_SELECT;
    return 1;
}

// Until the window has slid in, calls go to the opening and answer 0. After that the row and its
// item are stored before the answer is formed, so the two getters match the result returned.
int SlgMenu_SelectEquipItem() {
    _SlgMenu_SelectEquipItem_Data& d = SlgMenu_SelectEquipItem_Work;
    if (d.step == SLGMENU_SELECTEQUIPITEM_STEP_OPEN) {
        SlgMenu_SelectEquipItem_Open();
        return 0;
    }
    if (d.step != SLGMENU_SELECTEQUIPITEM_STEP_SELECT) return 0;
    const int result = MenuWindowSub(d.menu_item);
    d.cursor_no = d.menu_item->cursor_y;
    d.item_id = SlgData_GetEquipItem(d.chara_id, d.cursor_no);
    return SlgMenu_ItemChoiceAnswer(d.menu_item, result, d.item_id, &d.return_id);
}

int SlgMenu_SelectEquipItem_GetItemID() { return SlgMenu_SelectEquipItem_Work.item_id; }
int SlgMenu_SelectEquipItem_GetCursorNo() { return SlgMenu_SelectEquipItem_Work.cursor_no; }

int SlgMenu_SelectEquipItem_Close() {
    _SlgMenu_SelectEquipItem_Data& d = SlgMenu_SelectEquipItem_Work;
    // Set before the slide so that SlgMenu_SelectEquipItem ignores input while the window leaves.
    d.step = SLGMENU_SELECTEQUIPITEM_STEP_CLOSE;
    if (!MenuWindowMoveClose(d.menu_item)) return 0;
    d.step = SLGMENU_SELECTEQUIPITEM_STEP_END;
    return 1;
}

// Call until it gives something other than 0. The value is then return_id, which Init set to -1
// and a choice may have replaced.
int SlgMenu_SelectEquipItem_Quit() {
    _SlgMenu_SelectEquipItem_Data& d = SlgMenu_SelectEquipItem_Work;
    if (!SlgMenu_SelectEquipItem_Close()) return 0;
    Free(d.menu_item);
    return d.return_id;
}

// Works on positions 0 and 1. Their items first go back to the sack so that they compete with the
// rest; one the sack has no room for stays on, and its position is passed over in the second loop.
void SlgCamp_EquipOsusume(int chara_id) {
    for (int pos = 0; pos < 2; pos++) {
        const int item = SlgData_GetEquipItem(chara_id, pos);
        if (item <= 0 || SackFull(item)) continue;
        SlgItem_AddItemSack(item, 1);
        SlgData_SetEquipItem(chara_id, pos, 0);
    }
    for (int pos = 0; pos < 2; pos++) {
        if (SlgData_GetEquipItem(chara_id, pos) > 0) continue;
        int best = 0, best_score = 0;
        const int stacks = SlgItem_GetItemStackNum();
        for (int i = 0; i < stacks; i++) {
            const SlgItemObject* stack = SlgItem_GetItemSackInfo(i);
            if (!stack || stack->id == 0 || SlgData_CheckEquipItem(chara_id, pos, stack->id) <= 0) continue;
            const SLG_ITEM_EQUIP_DATA* e = SlgItem_GetEquipItemPointer(stack->id);
            if (!e) continue;
            const int score = e->param[DEFENCE_PARAM];
            // The highest value wins, and a tie goes to the higher id. Items 20, 31 and 40 with
            // values 8, 8 and 5 leave 31 chosen. An item of value 0 can still be picked, a
            // negative one cannot.
            if (score > best_score || (score == best_score && stack->id > best)) {
                best = stack->id;
                best_score = score;
            }
        }
        if (best <= 0) continue;
        SlgData_SetEquipItem(chara_id, pos, best);
        // Taken out before the next position is searched, so a single item is not equipped twice.
        SlgItem_SubItemSack(best, 1);
    }
}

MenuWindowData* SlgCamp_PartyEquip_OsusumeInit(int dx, int dy) {
    MenuWindowData* w = SlgMenu_CreateTexWindow(TEX_OMAKASE, dx + 68, dy + 364, true);
    w->w_speed = w->h_speed = 32;
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    // Eleven rows keep this cursor level with the one in the equipment window, though just row 10,
    // the button, gets a cursor box.
    w->cursor_y_num = MENU_ROWS;
    w->cursor_y_max = MENU_ROWS;
    MenuWindowSetTextureAuto(w, TEX_OMAKASE_PART, 0, 0)->prio = 1;
    MenuWindowSetCursorType(MenuWindowCreateCursor(w, 0, BUTTON_ROW, 8, 8, 0, 0), 2, 0, 0);
    MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    w->se_cursor = 0;
    return w;
}

MenuWindowData* SlgMenu_EquipMenuInit(int chara_id, int no) {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 192, 168, 256, 80);
    w->w_start = w->w = 32;
    w->h_start = w->h = 32;
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    w->cursor_y_num = 2;
    w->cursor_y_max = 2;
    MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    SlgMenu_EquipMenuRemake(w, chara_id, no);
    return w;
}

// The table is shared by the positions, so both flags are worked out for position no before
// drawing. Equip needs at least one stack in the list of that position, whether or not this
// character can wear it; remove needs an item in the slot.
void SlgMenu_EquipMenuRemake(MenuWindowData* wd, int chara_id, int no) {
    if (!wd) return;
    menu_equip_tbl[0].flag = SlgMenu_GetItemStackNum_Equip(std::min(no, 2)) != 0;
    menu_equip_tbl[1].flag = SlgData_GetEquipItem(chara_id, no) > 0;
    MenuWindowChildPartsFree(wd);
    for (int i = 0; i < 2; i++) {
        const MenuItemWork& e = menu_equip_tbl[i];
        MenuWindowDataStr* s = MenuWindowSetMessageID(wd, e.msg_data, e.msg_id, 16, static_cast<short>(16 + 24 * i));
        MenuWindowSetCursorType(MenuWindowCreateCursor(wd, 0, static_cast<s8>(i), 8, static_cast<short>(15 + 24 * i), 0, 0), 1,
                                0, 0);
        if (!e.flag) SlgMenu_SetStrGrey(s);
    }
}

MenuWindowData* SlgCamp_ItemListInit(int chara_id, int equip_pos) {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 8, 72, 336, 272);
    w->x_start = w->rx = -336;
    w->y_start = w->ry = 72;
    w->x_speed = w->y_speed = 32;
    SlgMenu_ItemListSetGrid(w, SlgMenu_GetItemStackNum_Equip(equip_pos));
    SlgCamp_ItemListRemake(w, chara_id, equip_pos);
    return w;
}

// Draws ten rows from the scroll base and marks items that do not fit the position. Rows past the
// last stack get a cell without text. Returns the number of stacks, or 0 without a window.
int SlgCamp_ItemListRemake(MenuWindowData* item_w, int chara_id, int equip_pos) {
    if (!item_w) return 0;
    SlgMenu_SetCharaRGBA(chara_id, item_w);
    MenuWindowChildPartsFree(item_w);
    const int base = item_w->menu_y_base;
    for (int i = 0; i < 10; i++) {
        if (const SlgItemObject* stack = SlgMenu_GetItemSackInfo_Equip(equip_pos, base + i))
            SlgMenu_ItemListSetRow(item_w, i, stack->id, stack->num, 3, SlgData_CheckEquipItem(chara_id, equip_pos, stack->id) < 1);
        SlgMenu_ItemListSetCell(item_w, i);
    }
    const int stacks = SlgMenu_GetItemStackNum_Equip(equip_pos);
    SlgMenu_ItemListSetGrid(item_w, stacks);
    SlgMenu_ItemListSetMarkers(item_w);
    return stacks;
}

// The steps are kept one level below the caller's, so the two sets of step values do not disturb
// each other. EquipStep returns from many places; going through this wrapper makes sure the level
// is raised again after each of them.
int SlgMenu_Equip(int chara_id, int dx, int dy) {
    StepLowerLevel();
    const int result = EquipStep(chara_id, dx, dy);
    StepUpperLevel();
    return result;
}

int SlgCamp_PartyEquip() {
    StepLowerLevel();
    const int result = PartyEquipStep();
    StepUpperLevel();
    return result;
}
