/*
 * Runs the setup's member list: choosing a character, opening a small command window for it, and
 * carrying out placement, removal, equipment, skills or mounting. SlgMenu_MemberList is called
 * once per frame and dispatches on the step value, and the helpers do one frame of work and set
 * the next step when theirs is finished. Windows, the highlighted character and the backup for an
 * undone placement are shared through mw, which the first step clears. STEP_OPEN is the common way
 * back, as it slides the list and status screen in and restores the title bar texts. When units
 * come or go, the character list must be rebuilt and sorted before the cursor is set by character.
 */
#include "src/game/slg/setup/slg_setup_member.h"

#include "src/game/g_sound.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_select.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/setup/slg_setup_menu.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_pad.h"
#include "src/game/slg/slg_setup.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_step.h"

namespace {

// The order matters where StepNextValue is used: each equipment or skill SELECT must be followed
// directly by its CLOSE.
enum {
    STEP_INIT, STEP_WAIT0, STEP_WAIT1, STEP_OPEN, STEP_SELECT, STEP_CHANGE_OPEN, STEP_CHANGE_SELECT, STEP_CHANGE_CLOSE,
    STEP_EQUIP_OPEN, STEP_EQUIP_SELECT, STEP_EQUIP_CLOSE, STEP_SKILL_OPEN, STEP_SKILL_SELECT, STEP_SKILL_CLOSE,
    STEP_RIDE_OPEN, STEP_RIDE_SELECT, STEP_RIDE_CLOSE, STEP_CHARA_SET_INIT, STEP_CHARA_SET, STEP_CHARA_SET_DIR,
    STEP_CLOSE, STEP_END,
};

constexpr int ROWS = 10, COMMANDS = 5;
constexpr int MSG_COMMON = 9, MSG_SETUP = 10, MSG_CHARA = 4, MSG_MONSTER = 5;
constexpr int GPAD_OK = 0, GPAD_CANCEL = 1;
constexpr int SE_DIR_OK = 131, SE_DIR_CANCEL = 14;
constexpr int FLAG_JOINED = 0x1;

// The _bk fields describe the cell and the unit replaced by a placement, enough to make that unit
// again when the facing is cancelled. chara_id_bk is -1 when the cell was empty.
struct MemberWork {
    MenuWindowData* menu_member;
    MenuWindowData* menu_select;
    SLGGRID_POS cursor_bk;
    int dir_bk;
    int step_bk;
    int chara_id_bk;
    int chara_id_sub_bk;
    MenuItemWork menu_item_tbl[COMMANDS];
    int chara_id;   // highlighted
    int new_unit;   // the unit placed by the current placement
};
MemberWork mw;

// Callers may pass -1 or SLGUNIT_MAX for a character without a unit; both fail this test.
bool Placed(int u) { return u >= 0 && u < SLGUNIT_MAX; }
int UnitOf(int chara) { return chara > 0 ? SlgUnit_GetUnitIndexFromCharaIDAll(chara) : -1; }
bool Flag(int chara, int flag) { return chara > 0 && SlgData_CheckCharaFlag(chara, flag) != 0; }
// Base plus row gives the list index: base 10 and row 3 is entry 13. Without a window it is 0.
int Index(const MenuWindowData* w) { return w ? w->menu_y_base + w->cursor_y : 0; }
int NameType(int chara) { return Slg_IsCharaID(chara) ? MSG_CHARA : MSG_MONSTER; }

void SetHighlight(MenuWindowData* w, int top, int row) {
    w->menu_y_base = static_cast<s16>(top);
    w->cursor_y = static_cast<s8>(row);
}

// The list is redrawn first, then the character under the cursor is read again and given to the
// status screen, so the two agree.
void Refresh() {
    SlgMenu_MemberListDispRemake(mw.menu_member);
    mw.chara_id = SlgMenu_MemberListGetCharaID(mw.menu_member);
    SlgMenu_DispStatus_Remake(mw.chara_id);
}

// The list after a unit came or went: placed characters first, the cursor
// kept on the character.
void Reorder(int chara) {
    slg_menu_data_init();
    slg_menu_taikimember_sort_active();
    SlgMenu_SetCursorPos_Memberlist(mw.menu_member, chara);
    Refresh();
}

// Both slides are arguments, so both run on every frame. Written as a && b at the call, the second
// window would stand still until the first had finished.
bool BothDone(int a, int b) { return a && b; }

// The first highlight: the leader of the party unit at the cursor, else on
// an empty cell the first waiting member, else the top.
void FirstHighlight() {
    const int u = SlgUnit_GetUnitIndex(SlgCursor_GetPos());
    const int max = SlgMenu_GetCharaMax();
    int k = -1;
    if (u < 0) {
        for (int i = 0; i < max && k < 0; i++)
            if (!Placed(UnitOf(SlgMenu_GetCharaData(i)))) k = i;
    } else if (SlgUnit_GetUnitType(u) == SLG_UNIT_TYPE_FRIEND) {
        const int leader = SlgUnit_GetCharaID(u, 0);
        const int n = SlgChara_GetBattleCharaNums();
        for (int i = 0; i < n && i < max && k < 0; i++)
            if (SlgMenu_GetCharaData(i) == leader) k = i;
    }
    // The top is rounded down to a whole page: k = 23 gives top 20 and row 3. An index outside the
    // battle characters, or a unit of another type at the cursor, falls back to the top.
    if (k >= 0 && k < SlgChara_GetBattleCharaNums()) SetHighlight(mw.menu_member, k / ROWS * ROWS, k % ROWS);
    else SetHighlight(mw.menu_member, 0, 0);
}

void LoadModels(int chara, int rider) {
    SlgUnit_ModelLoadFixAddress(SLG_UNIT_TYPE_FRIEND, chara);
    if (rider > 0) SlgUnit_ModelLoadFixAddress(SLG_UNIT_TYPE_FRIEND, rider);
}

void FreeSelect() {
    MenuWindowFree(mw.menu_select);
    // Cleared because Index and the menu's remake test this pointer for null.
    mw.menu_select = nullptr;
}

// Placement on a cell: a replaceable unit there is deleted first; then the
// character stands there facing the cell's default, and the facing is asked.
void CharaSet() {
    // A copy, used for the whole placement and kept in cursor_bk for the way back.
    SLGGRID_POS p = *SlgCursor_GetPos();
    if (gPadPushF(0, GPAD_CANCEL)) {
        SlgCursor_LockSwitch(1);
        MenuWindowSetSECancel();
        StepSetValue(STEP_OPEN);
        return;
    }
    if (!gPadPushF(0, GPAD_OK)) return;
    if (!SlgMenu_CheckSetupPos(&p)) {
        MenuWindowSetSEError();
        return;
    }
    const int there = SlgUnit_GetUnitIndex(&p);
    if (there >= 0) {
        const int leader = SlgUnit_GetCharaID(there, 0);
        // The unit is replaced only if its leader may be both moved and changed; otherwise nothing
        // has been touched yet and the player can pick another cell.
        if (!Flag(leader, SLG_SETUP_FLAG_MOVE) || !Flag(leader, SLG_SETUP_FLAG_CHANGE)) {
            MenuWindowSetSEError();
            return;
        }
    } else {
        // An empty cell needs a free unit slot, and one null work is enough. This is not asked for
        // an occupied cell, where the unit there is deleted before the new one is made.
        bool full = true;
        for (int i = 0; i < SLGUNIT_MAX && full; i++) full = SlgUnit_GetUnitWork(i) != nullptr;
        if (full) {
            MenuWindowSetSEError();
            return;
        }
    }
    mw.cursor_bk = p;
    mw.step_bk = STEP_CHARA_SET_INIT;
    mw.dir_bk = -1;
    mw.chara_id_bk = mw.chara_id_sub_bk = -1;
    if (there >= 0) {
        // Facing, leader and rider are read before the deletion, since they come from the unit
        // itself.
        mw.dir_bk = SlgUnit_GetDir(there);
        mw.chara_id_bk = SlgUnit_GetCharaID(there, 0);
        mw.chara_id_sub_bk = SlgUnit_GetCharaID(there, 1);
        SlgUnit_UnitDelete(there);
    }
    LoadModels(mw.chara_id, 0);
    // Blocks until the model is loaded, so that the unit is created with its data ready.
    gDataWaitLoading();
    mw.new_unit = SlgUnit_UnitCreate(SLG_UNIT_TYPE_FRIEND, mw.chara_id, 0);
    SlgUnit_SetPos(mw.new_unit, &p);
    SlgUnit_SetDir(mw.new_unit, SlgSetUp_GetDefaultDir(&p));
    SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 27);
    SlgCursor_LockSwitch(1);
    MenuWindowSetSEOK0();
    StepSetValue(STEP_CHARA_SET_DIR);
}

void CharaSetDir() {
    SlgSetup_DirInput(mw.new_unit);
    if (gPadPushF(0, GPAD_OK)) {
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 25);
        // The sort can move the character to another row, so the list is rebuilt first and the
        // cursor then set on the leader, unless it is already there.
        const int leader = SlgUnit_GetCharaID(mw.new_unit, 0);
        slg_menu_data_init();
        slg_menu_taikimember_sort_active();
        if (SlgMenu_MemberListGetCharaID(mw.menu_member) != leader) SlgMenu_SetCursorPos_Memberlist(mw.menu_member, leader);
        Refresh();
        gSoundSECall(SE_DIR_OK);
        StepSetValue(STEP_OPEN);
        return;
    }
    if (!gPadPushF(0, GPAD_CANCEL)) return;
    gSoundSECall(SE_DIR_CANCEL);
    // The new unit leaves before the old one returns, because both belong on the same cell.
    SlgUnit_UnitDelete(mw.new_unit);
    mw.new_unit = -1;
    if (mw.chara_id_bk >= 0) {
        LoadModels(mw.chara_id_bk, mw.chara_id_sub_bk);
        const int u = SlgUnit_UnitCreateNoModel(SLG_UNIT_TYPE_FRIEND, mw.chara_id_bk, mw.chara_id_sub_bk > 0 ? mw.chara_id_sub_bk : 0);
        SlgUnit_SetPos(u, &mw.cursor_bk);
        SlgUnit_SetDir(u, mw.dir_bk);
    } else {
        // With no unit to restore, only the map cursor goes back to the cell.
        SlgCursor_SetPos(&mw.cursor_bk);
    }
    // CharaSet stored STEP_CHARA_SET_INIT here, so a cancelled facing returns to choosing a cell
    // and not to the list.
    StepSetValue(mw.step_bk);
}

// The command chosen in the small window.
void ChangeSelect() {
    const int result = MenuWindowSub(mw.menu_select);
    const int row = Index(mw.menu_select);
    // An index outside the table reads as the first command.
    const MenuItemWork& item = mw.menu_item_tbl[row >= 0 && row < COMMANDS ? row : 0];
    SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 37 + item.id);
    if (result < 0) {
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
        MenuWindowSECallCancel(mw.menu_select);
        StepSetValue(STEP_CHANGE_CLOSE);
        return;
    }
    if (result == 0) return;
    // Grey rows can be highlighted and show their help, but are refused here.
    if (!item.flag) {
        MenuWindowSetSEError();
        return;
    }
    // Both are taken before the switch because Reorder and Refresh set mw.chara_id anew from the
    // list.
    const int ch = mw.chara_id, u = UnitOf(ch);
    SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
    switch (item.id) {
    case SLG_SETUP_MEMBER_SET:
        MenuWindowSECallOK(mw.menu_select);
        FreeSelect();
        StepSetValue(STEP_CHARA_SET_INIT);
        break;
    case SLG_SETUP_MEMBER_REMOVE:
        MenuWindowSECallOK(mw.menu_select);
        // Deleted before Reorder, which sorts by who is placed and then looks for the same
        // character in its new row.
        if (Placed(u)) SlgUnit_UnitDelete(u);
        FreeSelect();
        Reorder(ch);
        StepSetValue(STEP_OPEN);
        break;
    case SLG_SETUP_MEMBER_EQUIP:
        MenuWindowSECallOK(mw.menu_select);
        // The command window is left alive here; SubMenuOpen closes and frees it while the list
        // slides out.
        StepSetValue(STEP_EQUIP_OPEN);
        break;
    case SLG_SETUP_MEMBER_SKILL:
        MenuWindowSECallOK(mw.menu_select);
        StepSetValue(STEP_SKILL_OPEN);
        break;
    case SLG_SETUP_MEMBER_RIDEON:
        // The mount list is prepared at once, and the step changes only if that succeeds.
        if (Placed(u) && SlgMenu_SelectRideon_Init(u)) {
            MenuWindowSECallOK(mw.menu_select);
            StepSetValue(STEP_RIDE_OPEN);
        } else {
            MenuWindowSetSEError();
        }
        break;
    case SLG_SETUP_MEMBER_RIDEOFF: {
        const int rider = Placed(u) ? SlgUnit_GetCharaID(u, 1) : 0;
        if (rider <= 0) {
            MenuWindowSetSEError();
            break;
        }
        MenuWindowSECallOK(mw.menu_select);
        SlgUnit_RideStart(u, rider, 0);
        SlgUnit_RideEnd(u, 0);
        Refresh();
        // The step stays the same, so the window remains open and is rebuilt from the unit's new
        // state.
        SlgMenu_MemberListSetupMenuRemake(mw.menu_select, u, ch);
        break;
    }
    default:
        break;
    }
}

void Select() {
    const int before = Index(mw.menu_member);
    const int result = MenuWindowSubScroll(mw.menu_member);
    const int index = Index(mw.menu_member);
    const int ch = SlgMenu_MemberListGetCharaID(mw.menu_member);
    mw.chara_id = ch;
    const int u = UnitOf(ch);
    // The map cursor follows the highlight to placed units; for a waiting character it stays where
    // it was.
    if (Placed(u)) {
        SLGGRID_POS p;
        SlgUnit_GetPos(u, &p);
        SlgCursor_SetPos(&p);
    }
    SlgMenu_DispStatus();
    // The list and status are rebuilt only when the index changed, while SlgMenu_DispStatus runs
    // on each frame.
    if (index != before) Refresh();
    if (result < 0) {
        MenuWindowSECallCancel(mw.menu_member);
        StepSetValue(STEP_CLOSE);
        return;
    }
    if (result == 0 || SlgMenu_GetCharaDataFlag(index) != 1) return;
    mw.menu_select = SlgMenu_MemberListSetupMenuInit(u);
    // SLGUNIT_MAX stands for no unit, which makes the first command a placement instead of a
    // removal.
    SlgMenu_MemberListSetupMenuRemake(mw.menu_select, Placed(u) ? u : SLGUNIT_MAX, ch);
    SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
    MenuWindowSECallOK(mw.menu_member);
    StepSetValue(STEP_CHANGE_OPEN);
}

// Equipment and skills: the list and the status screen slide out, the menu
// runs, and both come back.
void SubMenuOpen(int next) {
    // The three windows close side by side. The command window is freed only when all have
    // finished, so the calls repeat on those that are done earlier.
    const int out = BothDone(MenuWindowMoveClose(mw.menu_member), SlgMenu_DispStatus_Close());
    const int shut = MenuWindowClose(mw.menu_select);
    if (!out || !shut) return;
    FreeSelect();
    StepSetValue(next);
}

void SubMenuClose() {
    if (BothDone(MenuWindowMoveOpen(mw.menu_member), SlgMenu_DispStatus_Open())) StepSetValue(STEP_OPEN);
}

}  // namespace

MenuWindowData* SlgMenu_MemberListSetupMenuInit(int) {
    MenuWindowData* w = MenuWindowCreate(3, 1, 192, 144, 256, 152);
    w->cursor_x_num = 1;
    w->cursor_y_num = COMMANDS;
    w->cursor_x_max = 1;
    w->cursor_y_max = COMMANDS;
    // Grows from nothing about its centre.
    w->w = w->h = w->w_start = w->h_start = 0;
    // Half of 256 by 152, which puts the fixed point of the growth at 320, 220.
    w->ax = 128;
    w->ay = 76;
    MenuWindowSetCursorOn(w, WINCUR_CURSOR);
    return w;
}

// Fills the window and also mw.menu_item_tbl, which ChangeSelect reads by row, so the rows drawn
// and the commands carried out stay in step. As there is one table, only one such window may be in
// use at a time.
void SlgMenu_MemberListSetupMenuRemake(MenuWindowData* menu_select, int unit_index, int chara_id) {
    if (!menu_select) return;
    MenuWindowChildPartsFree(menu_select);
    const bool placed = Placed(unit_index);
    const int rider = placed ? SlgUnit_GetCharaID(unit_index, 1) : 0;
    const bool change = Flag(chara_id, SLG_SETUP_FLAG_CHANGE), joined = Flag(chara_id, FLAG_JOINED);
    struct Row {
        bool flag;
        int id, text;
    };
    const Row rows[COMMANDS] = {
        placed ? Row{change, SLG_SETUP_MEMBER_REMOVE, 12} : Row{change && SlgSetup_CheckSetupSpace(), SLG_SETUP_MEMBER_SET, 11},
        {joined, SLG_SETUP_MEMBER_EQUIP, 13},
        {joined, SLG_SETUP_MEMBER_SKILL, 14},
        {placed && SlgMenu_GetRideonNum(unit_index) != 0, SLG_SETUP_MEMBER_RIDEON, 15},
        {placed && rider > 0, SLG_SETUP_MEMBER_RIDEOFF, 16},
    };
    for (int i = 0; i < COMMANDS; i++) {
        // Cursor spots and texts share the spacing of 24: row 4 has its cursor at y 112 and its
        // text at 114, within the height of 152.
        MenuWindowCreateCursor(menu_select, 0, static_cast<s8>(i), 8, static_cast<short>(16 + 24 * i), 0, 0)->tex_type = 1;
        mw.menu_item_tbl[i] = {};
        mw.menu_item_tbl[i].flag = rows[i].flag ? 1 : 0;
        mw.menu_item_tbl[i].msg_data = MSG_SETUP;
        mw.menu_item_tbl[i].msg_id = static_cast<s16>(rows[i].text);
        mw.menu_item_tbl[i].id = static_cast<s16>(rows[i].id);
        MenuWindowDataStr* s = MenuWindowSetMessageID(menu_select, MSG_SETUP, rows[i].text, 16, static_cast<short>(18 + 24 * i));
        if (!rows[i].flag) SlgMenu_SetStrGrey(s);
    }
}

void SlgMenu_SetCursorPos_Memberlist(MenuWindowData* menu_member, int chara_id) {
    if (!menu_member) return;
    const int n = menu_member->cursor_y_num, len = menu_member->cursor_y_max;
    int k = -1;
    for (int i = 0; i < len && k < 0; i++)
        if (SlgMenu_GetCharaData(i) == chara_id) k = i;
    // A character not in the list leaves the cursor as it was.
    if (k < 0 || n <= 0) return;
    if (k < n) {
        SetHighlight(menu_member, 0, k);
        return;
    }
    // Whole pages, with the last one pulled back so that no empty rows show. With 10 rows and 24
    // entries, k = 12 gives base 10 and row 2; k = 23 gives base 20, which is moved to 14, and row
    // 9.
    int b = k / n * n;
    if (b + n >= len) b = len - n;
    SetHighlight(menu_member, b, k - b);
}

int SlgMenu_MemberList() {
    // Paired with StepUpperLevel at the end. The cases therefore leave by break; a return between
    // the two would keep the caller on the wrong step level.
    StepLowerLevel();
    int result = 0;
    switch (StepValue()) {
    case STEP_INIT:
        mw = {};
        // Index 0 could be a real unit, so the cleared work needs -1 for none.
        mw.new_unit = -1;
        slg_menu_data_init();
        slg_menu_taikimember_sort_active();
        mw.menu_member = SlgMenu_MemberListDispInit(0, 0);
        // Comes before the drawing and the status screen, both of which depend on the highlighted
        // row.
        FirstHighlight();
        SlgMenu_MemberListDispRemake(mw.menu_member);
        mw.chara_id = SlgMenu_MemberListGetCharaID(mw.menu_member);
        SlgMenu_DispStatus_Init2(mw.chara_id, 0, 0, 1);
        StepSetValue(STEP_OPEN);
        break;
    case STEP_OPEN:
        if (BothDone(MenuWindowMoveOpen(mw.menu_member), SlgMenu_DispStatus_Open())) {
            SlgMenu_SetTitlebar_TitleMsg(MSG_COMMON, 0);
            SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 25);
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 20);
            StepSetValue(STEP_SELECT);
        }
        break;
    case STEP_SELECT:
        Select();
        break;
    case STEP_CHANGE_OPEN:
        if (MenuWindowOpen(mw.menu_select)) {
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 4);
            StepSetValue(STEP_CHANGE_SELECT);
        }
        break;
    case STEP_CHANGE_SELECT:
        ChangeSelect();
        break;
    case STEP_CHANGE_CLOSE:
        if (MenuWindowClose(mw.menu_select)) {
            FreeSelect();
            StepSetValue(STEP_OPEN);
        }
        break;
    case STEP_EQUIP_OPEN:
        SubMenuOpen(STEP_EQUIP_SELECT);
        break;
    case STEP_SKILL_OPEN:
        SubMenuOpen(STEP_SKILL_SELECT);
        break;
    case STEP_EQUIP_SELECT:
    case STEP_SKILL_SELECT:
        // The same call serves both menus, told apart by the current step. When it reports the
        // end, 12 (skills) moves on to 13, its CLOSE.
        if (SlgSetup_PartyMenu(mw.chara_id, StepValue() == STEP_SKILL_SELECT)) StepNextValue();
        break;
    case STEP_EQUIP_CLOSE:
    case STEP_SKILL_CLOSE:
        SubMenuClose();
        break;
    case STEP_RIDE_OPEN: {
        // Separate variables make both slides run each frame. The status screen stays, since the
        // mount choice updates it.
        const int out = MenuWindowMoveClose(mw.menu_member);
        const int in = SlgMenu_SelectRideon_Open();
        if (out && in) {
            FreeSelect();
            StepSetValue(STEP_RIDE_SELECT);
        }
        break;
    }
    case STEP_RIDE_SELECT: {
        // 0 means still choosing, a positive value a choice and a negative one a cancel; the sign
        // decides the sound, and both end in the same closing step.
        const int r = SlgMenu_SelectRideon();
        SlgMenu_DispStatus();
        if (SlgMenu_SelectRideon_Change()) SlgMenu_DispStatus_Remake(mw.chara_id);
        if (r != 0) {
            if (r > 0) MenuWindowSetSEOK0();
            else MenuWindowSetSECancel();
            Refresh();
            StepSetValue(STEP_RIDE_CLOSE);
        }
        break;
    }
    case STEP_RIDE_CLOSE: {
        const int in = MenuWindowMoveOpen(mw.menu_member);
        const int out = SlgMenu_SelectRideon_Close();
        if (in && out) {
            // The mount list is released only after it has slid out and the member list is back.
            SlgMenu_SelectRideon_Quit();
            StepSetValue(STEP_OPEN);
        }
        break;
    }
    case STEP_CHARA_SET_INIT:
        if (BothDone(MenuWindowMoveClose(mw.menu_member), SlgMenu_DispStatus_Close())) {
            SlgMenu_SetTitlebar_TitleMsg(NameType(mw.chara_id), SlgData_GetCharaNameID(mw.chara_id));
            SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 26);
            // Frees the map cursor for picking a cell; CharaSet locks it again on cancelling and
            // on placing.
            SlgCursor_LockSwitch(0);
            StepSetValue(STEP_CHARA_SET);
        }
        break;
    case STEP_CHARA_SET:
        CharaSet();
        break;
    case STEP_CHARA_SET_DIR:
        CharaSetDir();
        break;
    case STEP_CLOSE:
        if (BothDone(MenuWindowMoveClose(mw.menu_member), SlgMenu_DispStatus_Close())) {
            // The status screen is released here, after its slide, and the list itself one step
            // later.
            SlgMenu_DispStatus_Quit();
            SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
            StepSetValue(STEP_END);
        }
        break;
    case STEP_END:
        MenuWindowFree(mw.menu_member);
        mw.menu_member = nullptr;
        result = 1;
        break;
    default:
        break;
    }
    StepUpperLevel();
    return result;
}
