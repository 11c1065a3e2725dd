/*
 * Runs the battle setup phase as a step machine that advances one frame per call and returns 1
 * when setup ends. SlgMenu_SetupMain finds the unit under the grid cursor and hands both to Main,
 * which moves between the main menu, free cursor movement on the map, a command window for one
 * character, and the member list. SlgMenu_FormationMain is a second machine one step level below.
 * Both share the work struct sw, which also keeps the backup used to undo a move or placement when
 * its facing is cancelled. SlgMenu_SetupMain must therefore pass STEP_INIT, where sw is cleared,
 * before the other steps run.
 */
#include "src/game/slg/setup/slg_setup_menu.h"

#include <algorithm>

#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/g_event_load.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_option.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_select.h"
#include "src/game/slg/menu/slg_menu_skill.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/menu/slg_menu_tutorial.h"
#include "src/game/slg/setup/slg_setup_member.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_menu_info.h"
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

// Steps of Main. The order matters: the equip and skill groups go from OPEN to SELECT to CLOSE
// with StepNextValue, so those three must stay neighbours.
enum {
    STEP_INIT, STEP_SETUP_EVENT, STEP_SETUP_START, STEP_WAIT0, STEP_SETUP_MAIN, STEP_SETUP_CHARA_INIT,
    STEP_SETUP_CHARA_OPEN, STEP_SETUP_CHARA_SELECT, STEP_CHARA_CHANGE_OPEN, STEP_CHARA_CHANGE_SELECT,
    STEP_CHARA_CHANGE_CLOSE, STEP_CHARA_CHANGE_CANCEL0, STEP_CHARA_CHANGE_CANCEL, STEP_MEMBER_CHANGE_OPEN,
    STEP_MEMBER_CHANGE_SELECT, STEP_MEMBER_CHANGE_WAIT, STEP_MEMBER_CHANGE_DIR0, STEP_MEMBER_CHANGE_DIR,
    STEP_MEMBER_CHANGE_CLOSE, STEP_MEMBER_CHANGE_CANCEL, STEP_EQUIP_OPEN, STEP_EQUIP_SELECT, STEP_EQUIP_CLOSE,
    STEP_SKILL_OPEN, STEP_SKILL_SELECT, STEP_SKILL_CLOSE, STEP_RIDEON_OPEN, STEP_RIDEON_SELECT, STEP_RIDEON_WAIT,
    STEP_RIDEON_CLOSE, STEP_STATUS_DISP_OPEN, STEP_STATUS_DISP_SELECT, STEP_STATUS_DISP_CLOSE, STEP_CLOSE, STEP_END,
};

// Steps of SlgMenu_FormationMain. FSTEP_WAIT0, FSTEP_CANCEL_CLOSE and FSTEP_CLOSE advance with
// StepNextValue, so FSTEP_WAIT1, FSTEP_CANCEL_END and FSTEP_END must directly follow them.
enum {
    FSTEP_INIT, FSTEP_WAIT0, FSTEP_WAIT1, FSTEP_OPEN, FSTEP_SELECT, FSTEP_MEMBER_LIST, FSTEP_CANCEL_CLOSE,
    FSTEP_CANCEL_END, FSTEP_OPTION_OPEN, FSTEP_OPTION_SELECT, FSTEP_TUTORIAL_OPEN, FSTEP_TUTORIAL_SELECT,
    FSTEP_ITEM_OPEN, FSTEP_ITEM_SELECT, FSTEP_ITEM_CLOSE, FSTEP_CLOSE, FSTEP_END,
};

// COMMAND_MAX sizes both the item table in sw and the row conditions in SlgMenu_CharaSetupInit.
// ROWS is the page size used to turn a list index into a page start and a cursor row.
constexpr int CHARA_ID_MAX = 142, COMMAND_MAX = 10, MAIN_ROWS = 5, ROWS = 10;
constexpr int MSG_COMMON = 9, MSG_SETUP = 10, MSG_CHARA = 4, MSG_MONSTER = 5;
constexpr u_int MSG_SETUP_ENTRY = 54587, MSG_COMMON_ENTRY = 60203;
constexpr int GPAD_OK = 0, GPAD_CANCEL = 1, GPAD_PAUSE = 2;
constexpr int SE_DIR = 130, SE_DIR_OK = 131, SE_DIR_CANCEL = 14;
constexpr int FLAG_JOINED = 0x1;
constexpr u16 PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;
constexpr u_int FLAG_TUTORIAL_RESET = 37, FLAG_EVENT_816 = 109, FLAG_EVENT_817 = 110;
constexpr int EVENT_CHAPTER12 = 816, EVENT_CHAPTER13 = 817;

// Message ids of the main menu rows from top to bottom. main_help below runs parallel to it, and
// the switch in SlgMenu_FormationMain acts on the same row numbers, so the three change together.
constexpr int main_text[MAIN_ROWS] = {1, 2, 3, 30, 28};
constexpr int main_help[MAIN_ROWS] = {32, 33, 34, 35, 36};

// State that lasts between frames. The fields ending in _bk describe the operation in progress,
// and UndoPlacement tells from them what has to be reversed.
struct SetupWork {
    MenuWindowData* menu_command;
    MenuWindowData* menu_member;
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_main;
    // Cell where the operation began. During a move the cursor wanders off, so ChangeSelect finds
    // the moving unit again through this cell.
    SLGGRID_POS cursor_bk;
    // Facing of the unit that stood on the cell, or -1 when a new unit goes onto an empty cell.
    int dir_bk;
    // Step to return to when the facing is cancelled: the cell choice for a move, the member list
    // for a placement.
    int step_bk;
    // Leader and second character of the unit being replaced. A leader of -1 means that no unit is
    // replaced, and a second id of 0 or less means there is none to restore.
    int chara_id_bk;
    int chara_id_sub_bk;
    SLGGRID_AREAINFO* areainfo;
    int unit_max;
    // Rows of the open command window, packed without gaps. Entries below command_nums are valid;
    // a row number is an index here, while the id inside the entry tells which command it is.
    MenuItemWork menu_item_tbl[COMMAND_MAX];
    int command_nums;
    int chara;        // the leading character the current operation is about
    int new_unit;     // the unit created or moved by the operation
};
SetupWork sw;

// Ids of 0 or less stand for no character and count as having no flag, so callers can pass the
// result of a unit lookup unchecked.
bool Flag(int chara, int flag) { return chara > 0 && SlgData_CheckCharaFlag(chara, flag) != 0; }
bool Movable(int unit) { return Flag(SlgUnit_GetCharaID(unit, 0), SLG_SETUP_FLAG_MOVE); }
int NameType(int chara) { return Slg_IsCharaID(chara) ? MSG_CHARA : MSG_MONSTER; }
void TitleName(int chara) { SlgMenu_SetTitlebar_TitleMsg(NameType(chara), SlgData_GetCharaNameID(chara)); }
// Both arguments are evaluated before the call, so two window animations advance in the same
// frame. Writing a && b at the call sites would hold the second back until the first had finished.
bool Both(int a, int b) { return a && b; }
// Index in the whole list, not on the visible page: a page start of 20 with the cursor on row 3
// gives 23. Without a window it is 0.
int Row(const MenuWindowData* w) { return w ? w->menu_y_base + w->cursor_y : 0; }

// Clearing the pointer matters beyond the free itself: Main tests menu_command to tell whether the
// member list was opened from a command window or from an empty cell.
void FreeCommand() {
    MenuWindowFree(sw.menu_command);
    sw.menu_command = nullptr;
}

void FreeMember() {
    MenuWindowFree(sw.menu_member);
    sw.menu_member = nullptr;
}

// The member list opened over the setup, highlight on `chara` when listed.
void OpenMemberList(int chara) {
    // The list data is set up and sorted before the window is created, because the search below
    // takes a position in that data as a row of the window.
    slg_menu_data_init();
    slg_menu_taikimember_sort_active();
    sw.menu_member = SlgMenu_MemberListDispInit(0, 0);
    for (int k = 0; k < SlgMenu_GetCharaMax(); k++) {
        if (SlgMenu_GetCharaData(k) != chara) continue;
        // The index is split into a page start and a row on that page: k = 23 gives page start 20
        // and cursor row 3. An index beyond the window's row count leaves the cursor where it was.
        if (k < sw.menu_member->cursor_y_max) {
            sw.menu_member->menu_y_base = static_cast<s16>(k - k % ROWS);
            sw.menu_member->cursor_y = static_cast<s8>(k % ROWS);
        }
        break;
    }
    SlgMenu_MemberListDispRemake(sw.menu_member);
}

// Undo of a move or a placement whose facing was cancelled.
void UndoPlacement() {
    // A unit was replaced, and MemberSelect has already deleted it. The new unit goes first, then
    // the old one is built again from the saved ids and put back on its cell with its old facing.
    if (sw.chara_id_bk >= 0) {
        if (sw.new_unit >= 0) SlgUnit_UnitDelete(sw.new_unit);
        SlgUnit_ModelLoadFixAddress(SLG_UNIT_TYPE_FRIEND, sw.chara_id_bk);
        if (sw.chara_id_sub_bk > 0) SlgUnit_ModelLoadFixAddress(SLG_UNIT_TYPE_FRIEND, sw.chara_id_sub_bk);
        const int u = SlgUnit_UnitCreateNoModel(SLG_UNIT_TYPE_FRIEND, sw.chara_id_bk, std::max(sw.chara_id_sub_bk, 0));
        SlgUnit_SetPos(u, &sw.cursor_bk);
        SlgUnit_SetDir(u, sw.dir_bk);
    } else if (sw.dir_bk >= 0) {
        // A plain move: the unit still exists, so restoring its cell and facing is enough.
        SlgUnit_SetPos(sw.new_unit, &sw.cursor_bk);
        SlgUnit_SetDir(sw.new_unit, sw.dir_bk);
    } else if (sw.new_unit >= 0) {
        // A new unit on a formerly empty cell: there is nothing to restore, so it is just deleted.
        SlgUnit_UnitDelete(sw.new_unit);
    }
    // The index may now belong to a deleted unit. A retry sets new_unit again, in ChangeSelect for
    // a move or in STEP_MEMBER_CHANGE_WAIT for a placement.
    sw.new_unit = -1;
    SlgCursor_SetPos(&sw.cursor_bk);
}

// One frame of free cursor movement. The OK button leads to one of three places: the command
// window for a party unit with at least one command, the status screen for another unit that is
// not an object, or the member list for an empty placement cell. The routes that leave this step
// lock the cursor first, so the cell cannot change under the window that opens.
void WaitMap(const SLGGRID_POS& cursor, int unit) {
    if (gDataIsLoading()) return;
    // The first number is how many units may still be placed: with a limit of 6 and 4 party units
    // on the map it is 2.
    SlgMenu_SetTitlebar_HelpMsg_MemberNums(sw.unit_max - SlgUnit_GetUnitNums(SLG_UNIT_TYPE_FRIEND), sw.unit_max);
    const int type = unit >= 0 ? SlgUnit_GetUnitType(unit) : -1;
    // A party unit for which SlgMenu_CharaSetupCheck counts no row gets no command window and
    // falls through to the status display instead.
    const bool commands = type == SLG_UNIT_TYPE_FRIEND && SlgMenu_CharaSetupCheck(unit) > 0;
    const bool cell = unit < 0 && SlgMenu_CheckSetupPos(&cursor);
    SlgMenu_SetTitlebar_KeyMsg(MSG_SETUP, commands || cell ? 19 : unit >= 0 ? 44 : 18);
    if (gPadPushF(0, GPAD_PAUSE)) {
        MenuWindowSetSEOK();
        SlgCursor_LockSwitch(1);
        SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 0);
        SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 0);
        SlgMenu_DeleteTitlebar_HelpMsg_Nums();
        StepSetValue(STEP_SETUP_MAIN);
        return;
    }
    if (!gPadPushF(0, GPAD_OK)) return;
    if (commands) {
        MenuWindowSECallOK_Direct(0);
        SlgCursor_LockSwitch(1);
        SlgMenu_DeleteTitlebar_HelpMsg_Nums();
        SlgMenu_SetUnitInfoDisp(0);
        StepSetValue(STEP_SETUP_CHARA_INIT);
    } else if (unit >= 0 && type != SLG_UNIT_TYPE_OBJ) {
        MenuWindowSECallOK_Direct(0);
        SlgCursor_LockSwitch(1);
        const int chara = SlgUnit_GetCharaID(unit, 0);
        SlgMenu_DispStatus_Init2(chara, 0, -24, 0);
        TitleName(chara);
        SlgMenu_SetUnitInfoDisp(0);
        StepSetValue(STEP_STATUS_DISP_OPEN);
    } else if (cell) {
        MenuWindowSECallOK_Direct(0);
        SlgCursor_LockSwitch(1);
        sw.cursor_bk = cursor;
        // With facing and ids at -1, UndoPlacement sees a fresh placement and only deletes the new
        // unit.
        sw.dir_bk = sw.chara_id_bk = sw.chara_id_sub_bk = -1;
        sw.step_bk = STEP_MEMBER_CHANGE_OPEN;
        // -1 asks for no particular character, so the highlight stays where the list puts it.
        OpenMemberList(-1);
        sw.chara = SlgMenu_MemberListGetCharaID(sw.menu_member);
        SlgMenu_DispStatus_Init2(sw.chara, 0, -24, 1);
        SlgMenu_DeleteTitlebar_HelpMsg_Nums();
        SlgMenu_SetUnitInfoDisp(0);
        StepSetValue(STEP_MEMBER_CHANGE_OPEN);
    }
}

// One frame of the command window. A negative result cancels, 0 means nothing was chosen yet, and
// a positive one runs the highlighted command. Commands that can be cancelled later fill in the
// backup fields here, before anything on the map changes.
void CharaSelect(int unit) {
    const int result = MenuWindowSub(sw.menu_command);
    const int row = Row(sw.menu_command);
    // An out-of-range row falls back to entry 0, so the table is not read outside its filled part.
    const MenuItemWork& item = sw.menu_item_tbl[row >= 0 && row < sw.command_nums ? row : 0];
    // Help texts follow the command id, not the row, since rows are packed: id 3 shows message 40
    // wherever it stands in the window.
    SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 37 + item.id);
    if (result < 0) {
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
        MenuWindowSECallCancel(sw.menu_command);
        StepSetValue(STEP_CLOSE);
        return;
    }
    if (result == 0) {
        SlgMenu_DispStatus();
        return;
    }
    SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
    const SLGGRID_POS* cursor = SlgCursor_GetPos();
    switch (item.id) {
    case SLG_MENU_SETUP_CHARA_POS_CHANGE:
        // A move needs the cursor free to pick the target cell. The unit itself stays put until
        // ChangeSelect confirms the choice.
        SlgCursor_LockSwitch(0);
        sw.cursor_bk = *cursor;
        sw.dir_bk = SlgUnit_GetDir(unit);
        sw.step_bk = STEP_CHARA_CHANGE_OPEN;
        // No ids are saved, because the unit is kept; together with a valid facing this marks the
        // operation as a move for UndoPlacement.
        sw.chara_id_bk = sw.chara_id_sub_bk = -1;
        sw.new_unit = unit;
        SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, item.msg_id);
        MenuWindowSECallOK(sw.menu_command);
        StepSetValue(STEP_CHARA_CHANGE_OPEN);
        break;
    case SLG_MENU_SETUP_CHARA_MEMBER_CHANGE:
        sw.cursor_bk = *cursor;
        sw.dir_bk = SlgUnit_GetDir(unit);
        sw.step_bk = STEP_MEMBER_CHANGE_OPEN;
        // Both ids are saved while the unit still exists, as choosing a character who is not on
        // the map deletes it.
        sw.chara_id_bk = SlgUnit_GetCharaID(unit, 0);
        sw.chara_id_sub_bk = SlgUnit_GetCharaID(unit, 1);
        OpenMemberList(sw.chara_id_bk);
        sw.chara = SlgMenu_MemberListGetCharaID(sw.menu_member);
        SlgMenu_DispStatus_Remake(sw.chara);
        MenuWindowSECallOK(sw.menu_command);
        StepSetValue(STEP_MEMBER_CHANGE_OPEN);
        break;
    case SLG_MENU_SETUP_CHARA_EQUIP_CHANGE:
    case SLG_MENU_SETUP_CHARA_SKILL_CHANGE:
        SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, item.msg_id);
        MenuWindowSECallOK(sw.menu_command);
        StepSetValue(item.id == SLG_MENU_SETUP_CHARA_EQUIP_CHANGE ? STEP_EQUIP_OPEN : STEP_SKILL_OPEN);
        break;
    case SLG_MENU_SETUP_CHARA_RIDEON:
        // The ride-on selection is set up before leaving the window. If that fails, an error
        // sounds and the command window stays as it is.
        if (SlgMenu_SelectRideon_Init(unit)) {
            SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, item.msg_id);
            MenuWindowSECallOK(sw.menu_command);
            StepSetValue(STEP_RIDEON_OPEN);
        } else {
            MenuWindowSetSEError();
        }
        break;
    case SLG_MENU_SETUP_CHARA_RIDEOFF: {
        const int rider = SlgUnit_GetCharaID(unit, 1);
        if (rider > 0) {
            SlgUnit_RideStart(unit, rider, 0);
            SlgUnit_RideEnd(unit, 0);
        }
        MenuWindowSECallOK(sw.menu_command);
        // Which rows apply depends on the second character, so the rows are built again, and the
        // window goes back through its opening step.
        SlgMenu_CharaSetupInit(sw.menu_command, unit);
        StepSetValue(STEP_SETUP_CHARA_OPEN);
        break;
    }
    case SLG_MENU_SETUP_CHARA_REMOVE:
        // This cannot be undone from here, so no backup is taken and the window closes straight
        // away.
        SlgUnit_UnitDelete(unit);
        MenuWindowSECallOK(sw.menu_command);
        StepSetValue(STEP_CLOSE);
        break;
    default:
        break;
    }
}

// The moving unit onto the cell at the cursor: a swap with another movable
// party unit at once, or a facing asked on an empty cell.
void ChangeSelect(const SLGGRID_POS& cursor) {
    if (gPadPushF(0, GPAD_CANCEL)) {
        // The unit has not moved yet, so cancelling only has to bring the cursor back to it.
        SlgCursor_SetPos(&sw.cursor_bk);
        SlgCursor_LockSwitch(1);
        SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 0);
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
        MenuWindowSetSECancel();
        StepSetValue(STEP_CHARA_CHANGE_CANCEL0);
        return;
    }
    if (!gPadPushF(0, GPAD_OK) || !SlgMenu_CheckSetupPos(&cursor)) return;
    // The moving unit is looked up by its starting cell, because the cursor now stands on the
    // target.
    const int moving = SlgUnit_GetUnitIndex(&sw.cursor_bk);
    const int target = SlgUnit_GetUnitIndex(&cursor);
    const int leader = target >= 0 ? SlgUnit_GetCharaID(target, 0) : 0;
    // A target whose leader may not be moved is ignored without a sound, and the choice stays
    // open.
    if (leader > 0 && !Flag(leader, SLG_SETUP_FLAG_MOVE)) return;
    // A successful swap ends the operation with no facing asked. An empty cell gives target -1,
    // which SlgMenu_UnitExchange refuses, so the code goes on to the plain move below.
    if (SlgMenu_UnitExchange(target, moving)) {
        MenuWindowSetSEOK0();
        StepSetValue(STEP_CHARA_CHANGE_CLOSE);
        return;
    }
    // What remains here is an occupied cell that could not be swapped. The unit's own cell is let
    // through: choosing it keeps the unit in place and only asks for a new facing.
    if (target >= 0 && target != moving) {
        MenuWindowSetSEError();
        return;
    }
    SlgCursor_LockSwitch(1);
    SlgUnit_SetPos(moving, &cursor);
    sw.new_unit = moving;
    SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 27);
    MenuWindowSetSEOK0();
    StepSetValue(STEP_MEMBER_CHANGE_DIR);
}

// One frame of the member list for the cell at the cursor. A character already on the map is
// swapped or moved there at once; one who is not is loaded first and then asked for a facing.
void MemberSelect(const SLGGRID_POS& cursor) {
    // Taken before the list handles input, so that the rows and the status screen are rebuilt only
    // when the highlight has really moved.
    const int before = Row(sw.menu_member);
    const int result = MenuWindowSubScroll(sw.menu_member);
    const int index = Row(sw.menu_member);
    const int ch = SlgMenu_MemberListGetCharaID(sw.menu_member);
    sw.chara = ch;
    SlgMenu_DispStatus();
    if (index != before) {
        SlgMenu_MemberListDispRemake(sw.menu_member);
        SlgMenu_DispStatus_Remake(ch);
    }
    const int here = SlgUnit_GetUnitIndex(&cursor);
    if (result < 0) {
        MenuWindowSetSECancel();
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
        // A unit under the cursor means the list came from its command window, which is opened
        // again. An empty cell leads back to the map.
        StepSetValue(here >= 0 ? STEP_MEMBER_CHANGE_CANCEL : STEP_MEMBER_CHANGE_CLOSE);
        return;
    }
    if (result == 0 || SlgMenu_GetCharaDataFlag(index) != 1) return;
    const int there = SlgUnit_GetUnitIndexFromCharaIDAll(ch);
    // The lookup may return an index outside the map's range for a character who is not placed, so
    // both bounds are tested.
    const bool on_map = there >= 0 && there < SLGUNIT_MAX;
    if (on_map && there == here) {
        MenuWindowSetSEError();
        return;
    }
    const int here_leader = here >= 0 ? SlgUnit_GetCharaID(here, 0) : -1;
    // Both sides need the move flag: the leader being displaced and the character chosen. An empty
    // cell gives a leader of -1, which skips the first test.
    if ((here_leader > 0 && !Flag(here_leader, SLG_SETUP_FLAG_MOVE)) || (ch > 0 && !Flag(ch, SLG_SETUP_FLAG_MOVE))) {
        MenuWindowSetSEError();
        return;
    }
    // This decides which branch UndoPlacement takes later, so it has to be set before the old unit
    // is deleted. On an empty cell it stays -1.
    sw.chara_id_bk = here_leader;
    if (!on_map) {
        if (here >= 0) {
            sw.chara_id_sub_bk = SlgUnit_GetCharaID(here, 1);
            SlgUnit_UnitDelete(here);
        }
        // This starts the loading; the unit itself is created in STEP_MEMBER_CHANGE_WAIT, once
        // loading is over.
        SlgUnit_ModelLoadFixAddress(SLG_UNIT_TYPE_FRIEND, ch);
        TitleName(ch);
        MenuWindowSetSEOK0();
        StepSetValue(STEP_MEMBER_CHANGE_WAIT);
        return;
    }
    if (here >= 0) SlgMenu_UnitExchange(there, here);
    else SlgUnit_SetPos(there, &cursor);
    MenuWindowSetSEOK0();
    StepSetValue(STEP_MEMBER_CHANGE_CLOSE);
}

// One frame of the facing choice, shared by a move and a placement. OK keeps the result. Cancel
// undoes it and returns to the step saved in step_bk, so the player can pick another cell or
// character.
void MemberDir() {
    SlgSetup_DirInput(sw.new_unit);
    if (gPadPushF(0, GPAD_OK)) {
        FreeMember();
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
        gSoundSECall(SE_DIR_OK);
        sw.new_unit = -1;
        StepSetValue(STEP_CLOSE);
        return;
    }
    if (!gPadPushF(0, GPAD_CANCEL)) return;
    gSoundSECall(SE_DIR_CANCEL);
    UndoPlacement();
    // The cell choice needs a movable cursor, and STEP_CHARA_CHANGE_OPEN does not unlock it. The
    // member list works on a fixed cell, so for a placement the cursor stays locked.
    if (sw.step_bk == STEP_CHARA_CHANGE_OPEN) SlgCursor_LockSwitch(0);
    if (sw.chara_id_bk >= 0) TitleName(sw.chara_id_bk);
    else SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 0);
    StepSetValue(sw.step_bk);
}

// One frame of the setup; returns 1 on the frame it ends. The cursor and unit were read before the
// step ran, so a step that moves the cursor or changes a unit passes to another step, and the next
// frame looks both up again.
int Main(const SLGGRID_POS& cursor, int unit) {
    switch (StepValue()) {
    case STEP_INIT:
        SlgCursor_DispSwitch(1);
        SlgCursor_LockSwitch(1);
        SlgMenu_SetHelpMessageFlag(0);
        gMessageSetDarAddress(MSG_COMMON, MSG_COMMON_ENTRY);
        gMessageSetDarAddress(MSG_SETUP, MSG_SETUP_ENTRY);
        SlgMenu_CreateTitlebar();
        SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 17);
        sw.areainfo = SlgSetUp_GetUnitSetArea();
        // The limit is the smaller of the placement cells and the characters able to join: 6 cells
        // and 9 characters give 6. Without a placement area it is 0.
        sw.unit_max = std::min(sw.areainfo ? sw.areainfo->pos_nums : 0, SlgSetup_GetUnitMaxNums(0));
        if (gFlagGetValue(FLAG_TUTORIAL_RESET) && gFlagGetValue(GFLAG_CHAPTER) == 12) gFlagSetValue(FLAG_TUTORIAL_RESET, 0);
        // At most one of the two events starts per setup. Its flag is set as soon as it is
        // requested, so a later setup does not start it again. The first needs chapter 12 exactly,
        // the second chapter 13 or later.
        if (!gFlagGetValue(FLAG_EVENT_816) && gFlagGetValue(GFLAG_CHAPTER) == 12) {
            gEventLoadEventID(EVENT_CHAPTER12);
            gFlagSetValue(FLAG_EVENT_816, 1);
            StepSetValue(STEP_SETUP_EVENT);
        } else if (!gFlagGetValue(FLAG_EVENT_817) && gFlagGetValue(GFLAG_CHAPTER) >= 13) {
            gEventLoadEventID(EVENT_CHAPTER13);
            gFlagSetValue(FLAG_EVENT_817, 1);
            StepSetValue(STEP_SETUP_EVENT);
        } else {
            StepSetValue(STEP_SETUP_START);
        }
        break;
    case STEP_SETUP_EVENT:
        if (gEventCheck(1) == 0) StepSetValue(STEP_SETUP_START);
        break;
    case STEP_SETUP_START:
        // The title bar call stands first in the condition, so the bar keeps sliding in while data
        // is still loading.
        if (MenuWindowMoveOpen(SlgMenu_GetTitlebar()) && !gDataIsLoading()) {
            SlgCursor_LockSwitch(1);
            SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 0);
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 0);
            SlgMenu_SetUnitInfoDisp(1);
            StepSetValue(STEP_SETUP_MAIN);
        }
        break;
    case STEP_SETUP_MAIN: {
        const int r = SlgMenu_FormationMain();
        // A negative result sends the player to the map with a free cursor; a positive one ends
        // the setup.
        if (r < 0) {
            SlgCursor_LockSwitch(0);
            SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 17);
            StepSetValue(STEP_WAIT0);
        } else if (r > 0) {
            SlgCursor_DispSwitch(0);
            StepSetValue(STEP_END);
        }
        break;
    }
    case STEP_WAIT0:
        MenuWindowMoveOpen(SlgMenu_GetTitlebar());
        WaitMap(cursor, unit);
        break;
    case STEP_SETUP_CHARA_INIT:
        if (!gDataIsLoading()) {
            sw.chara = SlgUnit_GetCharaID(unit, 0);
            // This window is kept while its commands run and only slides in and out. It is freed
            // in STEP_CLOSE.
            sw.menu_command = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
            SlgMenu_CharaSetupInit(sw.menu_command, unit);
            SlgMenu_DispStatus_Init2(sw.chara, 0, -24, 1);
            StepSetValue(STEP_SETUP_CHARA_OPEN);
        }
        break;
    case STEP_SETUP_CHARA_OPEN:
        if (Both(MenuWindowMoveOpen(sw.menu_command), SlgMenu_DispStatus_Open())) {
            TitleName(sw.chara);
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 20);
            SlgMenu_CharaSetupRemake(sw.menu_command, unit);
            SlgMenu_DispStatus_Remake(sw.chara);
            StepSetValue(STEP_SETUP_CHARA_SELECT);
        }
        break;
    case STEP_SETUP_CHARA_SELECT:
        CharaSelect(unit);
        break;
    case STEP_CHARA_CHANGE_OPEN:
        // Both windows must be off the screen before the target cell can be chosen.
        if (Both(MenuWindowMoveClose(sw.menu_command), SlgMenu_DispStatus_Close())) {
            SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 26);
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 4);
            StepSetValue(STEP_CHARA_CHANGE_SELECT);
        }
        break;
    case STEP_CHARA_CHANGE_SELECT:
        ChangeSelect(cursor);
        break;
    case STEP_CHARA_CHANGE_CLOSE:
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
        StepSetValue(STEP_CLOSE);
        break;
    case STEP_CHARA_CHANGE_CANCEL0:
        SlgCursor_LockSwitch(1);
        StepSetValue(STEP_CHARA_CHANGE_CANCEL);
        break;
    case STEP_CHARA_CHANGE_CANCEL:
        if (Both(MenuWindowMoveOpen(sw.menu_command), SlgMenu_DispStatus_Open())) {
            TitleName(sw.chara);
            StepSetValue(STEP_SETUP_CHARA_OPEN);
        }
        break;
    case STEP_MEMBER_CHANGE_OPEN: {
        const int in = Both(SlgMenu_DispStatus_Open(), MenuWindowMoveOpen(sw.menu_member));
        // From an empty cell there is no command window, which counts as already closed. The two
        // results are stored first so that both movements advance in the same frame.
        const int out = sw.menu_command ? MenuWindowMoveClose(sw.menu_command) : 1;
        if (in && out) {
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 20);
            // A saved leader means a replacement, so the title names the character who would
            // leave; otherwise the help text for a new placement is shown.
            if (sw.chara_id_bk >= 0) {
                TitleName(sw.chara_id_bk);
                SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 29);
            } else {
                SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 25);
            }
            StepSetValue(STEP_MEMBER_CHANGE_SELECT);
        }
        break;
    }
    case STEP_MEMBER_CHANGE_SELECT:
        MemberSelect(cursor);
        break;
    case STEP_MEMBER_CHANGE_WAIT:
        if (!gDataIsLoading()) {
            // The model requested in MemberSelect has finished loading, so the unit can be created
            // now. It starts with no second character and faces the default direction of its cell
            // until MemberDir changes it.
            sw.new_unit = SlgUnit_UnitCreateNoModel(SLG_UNIT_TYPE_FRIEND, sw.chara, 0);
            SlgUnit_SetPos(sw.new_unit, &cursor);
            SlgUnit_SetDir(sw.new_unit, SlgSetUp_GetDefaultDir(&cursor));
            SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 27);
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 4);
            StepSetValue(STEP_MEMBER_CHANGE_DIR0);
        }
        break;
    case STEP_MEMBER_CHANGE_DIR0:
        // The list is closed but not freed, because cancelling the facing slides the same list
        // back in.
        if (Both(SlgMenu_DispStatus_Close(), MenuWindowMoveClose(sw.menu_member))) StepSetValue(STEP_MEMBER_CHANGE_DIR);
        break;
    case STEP_MEMBER_CHANGE_DIR:
        MemberDir();
        break;
    case STEP_MEMBER_CHANGE_CLOSE:
        if (!sw.menu_member || MenuWindowMoveClose(sw.menu_member)) {
            FreeMember();
            SlgMenu_SetUnitInfoDisp(1);
            StepSetValue(STEP_CLOSE);
        }
        break;
    case STEP_MEMBER_CHANGE_CANCEL: {
        const int out = MenuWindowMoveClose(sw.menu_member);
        const int in = sw.menu_command ? MenuWindowMoveOpen(sw.menu_command) : 1;
        if (out && in) {
            FreeMember();
            // The list highlight had changed sw.chara, so it is set back to the leader of the unit
            // under the cursor before the command window returns.
            sw.chara = SlgUnit_GetCharaID(unit, 0);
            SlgMenu_DispStatus_Remake(sw.chara);
            StepSetValue(sw.menu_command ? STEP_SETUP_CHARA_OPEN : STEP_CLOSE);
        }
        break;
    }
    case STEP_EQUIP_OPEN:
    case STEP_SKILL_OPEN:
        if (Both(MenuWindowMoveClose(sw.menu_command), SlgMenu_DispStatus_Close())) StepNextValue();
        break;
    case STEP_EQUIP_SELECT:
    case STEP_SKILL_SELECT:
        // The equip and skill steps share this code; the step value itself selects which of the
        // two menus runs.
        if (SlgSetup_PartyMenu(sw.chara, StepValue() == STEP_SKILL_SELECT)) StepNextValue();
        break;
    case STEP_EQUIP_CLOSE:
    case STEP_SKILL_CLOSE:
        if (Both(MenuWindowMoveOpen(sw.menu_command), SlgMenu_DispStatus_Open())) StepSetValue(STEP_SETUP_CHARA_OPEN);
        break;
    case STEP_RIDEON_OPEN: {
        const int out = MenuWindowMoveClose(sw.menu_command);
        if (Both(out, SlgMenu_SelectRideon_Open())) {
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 4);
            StepSetValue(STEP_RIDEON_SELECT);
        }
        break;
    }
    case STEP_RIDEON_SELECT: {
        const int r = SlgMenu_SelectRideon();
        SlgMenu_DispStatus();
        // The status screen is redrawn only when the highlighted ride choice has changed.
        if (SlgMenu_SelectRideon_Change()) SlgMenu_DispStatus_Remake(sw.chara);
        if (r > 0) MenuWindowSetSEOK0();
        if (r < 0) MenuWindowSetSECancel();
        if (r != 0) StepSetValue(STEP_RIDEON_WAIT);
        break;
    }
    case STEP_RIDEON_WAIT:
        // Riding on can change which commands apply, so the rows are rebuilt while the window is
        // still closed.
        SlgMenu_CharaSetupInit(sw.menu_command, unit);
        StepSetValue(STEP_RIDEON_CLOSE);
        break;
    case STEP_RIDEON_CLOSE: {
        const int in = MenuWindowMoveOpen(sw.menu_command);
        if (Both(in, SlgMenu_SelectRideon_Close())) {
            SlgMenu_SelectRideon_Quit();
            StepSetValue(STEP_SETUP_CHARA_OPEN);
        }
        break;
    }
    case STEP_STATUS_DISP_OPEN:
        if (SlgMenu_DispStatus_Open()) {
            SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 19);
            StepSetValue(STEP_STATUS_DISP_SELECT);
        }
        break;
    case STEP_STATUS_DISP_SELECT:
        if (SlgMenu_DispStatus() < 0 || gPadPushF(0, GPAD_CANCEL)) {
            MenuWindowSECallCancel_Direct(0);
            StepSetValue(STEP_STATUS_DISP_CLOSE);
        }
        break;
    case STEP_STATUS_DISP_CLOSE:
        if (SlgMenu_DispStatus_Close()) {
            SlgMenu_DispStatus_Quit();
            SlgCursor_LockSwitch(0);
            SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 17);
            SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
            SlgMenu_SetUnitInfoDisp(1);
            StepSetValue(STEP_WAIT0);
        }
        break;
    case STEP_CLOSE: {
        const int out = sw.menu_command ? MenuWindowMoveClose(sw.menu_command) : 1;
        // If either window is still moving, the step simply runs again next frame.
        if (!Both(out, SlgMenu_DispStatus_Close())) break;
        SlgMenu_DispStatus_Quit();
        // After a placement the unit may still be under construction. The cursor stays locked and
        // the command window allocated until it is complete; an empty cell has nothing to wait
        // for.
        if (unit >= 0 && !SlgUnit_IsCreateEnd(unit)) break;
        FreeCommand();
        SlgCursor_LockSwitch(0);
        SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 17);
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
        SlgMenu_SetUnitInfoDisp(1);
        StepSetValue(STEP_WAIT0);
        break;
    }
    case STEP_END:
        FreeCommand();
        SlgMenu_DeleteTitlebar();
        SlgCursor_DispSwitch(0);
        return 1;
    default:
        break;
    }
    return 0;
}

}  // namespace

// Turns the unit with the direction buttons and draws the facing indicator over it. The indicator
// is drawn on each call, pressed or not, so the caller runs this every frame while the facing is
// being chosen.
void SlgSetup_DirInput(int unit_index) {
    // The buttons are converted to map directions for the current camera before testing, so up on
    // the pad need not mean north.
    const u16 pad = SlgPad_ConvertCameraDir(static_cast<u16>(gPadPush(0)));
    int dir = -1;
    // One direction is taken per call, vertical before horizontal: up and right together give
    // north.
    if (pad & PAD_UP) dir = SLG_DIR_NORTH;
    else if (pad & PAD_DOWN) dir = SLG_DIR_SOUTH;
    else if (pad & PAD_RIGHT) dir = SLG_DIR_EAST;
    else if (pad & PAD_LEFT) dir = SLG_DIR_WEST;
    if (dir >= 0) {
        SlgUnit_SetDir(unit_index, dir);
        gSoundSECall(SE_DIR);
    }
    SLGGRID_POS p;
    SlgUnit_GetPos(unit_index, &p);
    zuFVec centre;
    SlgGrid_GetCenterWorldPos(&centre, &p);
    SlgCursor_DrawIndicator(&centre, static_cast<float>(SlgChara_GetModelHeight(SlgUnit_GetCharaID(unit_index, 0))),
                            SlgUnit_GetDir(unit_index), 0);
}

// Runs the skill menu when skills is nonzero, otherwise the equipment menu. It returns 0 while
// that menu is still going; at the end it refreshes the status screen, which may show changed
// values, and returns 1.
int SlgSetup_PartyMenu(int chara_id, int skills) {
    if (!(skills ? SlgMenu_SkillEquip(chara_id) : SlgMenu_Equip(chara_id, 0, -24))) return 0;
    SlgMenu_DispStatus_Remake(chara_id);
    return 1;
}

// One frame of the setup, 1 when it is over. The step level is lowered and raised again around
// Main, which is why Main is a function of its own: its early returns cannot skip the matching
// StepUpperLevel.
int SlgMenu_SetupMain() {
    const SLGGRID_POS cursor = *SlgCursor_GetPos();
    const int unit = SlgUnit_GetUnitIndex(&cursor);
    StepLowerLevel();
    if (StepValue() == STEP_INIT) {
        sw = {};
        // Clearing leaves 0 here, which is a valid unit index, so the value for no unit is set by
        // hand.
        sw.new_unit = -1;
    }
    const int r = Main(cursor, unit);
    StepUpperLevel();
    return r;
}

// Counts the rows SlgMenu_CharaSetupInit would build, without a window. The change flag and the
// joined flag give two rows each: a joined, movable character with neither of the ride rows nor
// the change flag gets 1 + 2 = 3. The two functions must use the same conditions, since WaitMap
// opens the window only when this is above 0.
int SlgMenu_CharaSetupCheck(int unit_index) {
    const int chara = SlgUnit_GetCharaID(unit_index, 0);
    int n = 0;
    n += Flag(chara, SLG_SETUP_FLAG_MOVE);
    n += Flag(chara, SLG_SETUP_FLAG_CHANGE) * 2;
    n += Flag(chara, FLAG_JOINED) * 2;
    n += SlgMenu_GetRideonNum(unit_index) != 0;
    n += SlgUnit_GetCharaID(unit_index, 1) != 0;
    return n;
}

int SlgMenu_CharaSetupInit(MenuWindowData* menu_command, int unit_index) {
    if (!menu_command) return 0;
    // The old rows go first, because this is also called on a window that already has them, after
    // riding on or off.
    MenuWindowChildPartsFree(menu_command);
    const int chara = SlgUnit_GetCharaID(unit_index, 0);
    // The position in this array is the command id that CharaSelect switches on, so the order must
    // match the SLG_MENU_SETUP_CHARA_ values. Entries not listed are false and give no row.
    const bool rows[COMMAND_MAX] = {
        Flag(chara, SLG_SETUP_FLAG_MOVE), Flag(chara, SLG_SETUP_FLAG_CHANGE), Flag(chara, FLAG_JOINED),
        Flag(chara, FLAG_JOINED), SlgMenu_GetRideonNum(unit_index) != 0, SlgUnit_GetCharaID(unit_index, 1) != 0,
        Flag(chara, SLG_SETUP_FLAG_CHANGE),
    };
    int n = 0;
    for (int id = 0; id < COMMAND_MAX; id++) {
        if (!rows[id]) continue;
        MenuItemWork& m = sw.menu_item_tbl[n];
        m = {};
        m.flag = 1;
        m.msg_data = MSG_SETUP;
        // Command texts start at message 4 in id order, so id 2 shows message 6 even when it is
        // the first row.
        m.msg_id = static_cast<s16>(4 + id);
        m.id = static_cast<s16>(id);
        n++;
    }
    sw.command_nums = n;
    menu_command->cursor_x_num = 1;
    menu_command->cursor_x_max = 1;
    menu_command->cursor_y_num = static_cast<s8>(n);
    menu_command->cursor_y_max = static_cast<s16>(n);
    for (int i = 0; i < n; i++) {
        MenuWindowData* row = MenuWindowCreateWindowCursor(menu_command, 0, static_cast<s8>(i), -16,
                                                           static_cast<s16>(72 + 24 * i), 288, 24);
        // Rows start off the left edge, 24 further out for each row down: -288, -312, -336. They
        // therefore arrive one after another when the window opens.
        row->x_start = row->rx = static_cast<float>(-288 - 24 * i);
        row->y_start = row->ry = row->y;
    }
    MenuWindowSetCursorOn(menu_command, 1);
    SlgMenu_CharaSetupRemake(menu_command, unit_index);
    return n;
}

// Writes the row texts again without changing which rows exist. Since SlgMenu_CharaSetupInit lists
// a ride row only when it applies, grey appears when that condition has lapsed since the rows were
// built.
void SlgMenu_CharaSetupRemake(MenuWindowData* menu_command, int unit_index) {
    if (!menu_command) return;
    for (int i = 0; i < sw.command_nums; i++) {
        MenuWindowData* row = MenuWindowGetCursorWindow(menu_command, 0, i);
        if (!row) continue;
        MenuWindowChildPartsFree(row);
        const MenuItemWork& m = sw.menu_item_tbl[i];
        const int width = gMessageGetWidth(MSG_SETUP, 0, m.msg_id, 0);
        // Centres the text on x = 160: a width of 100 starts it at 110.
        MenuWindowDataStr* s = MenuWindowSetMessageID(row, MSG_SETUP, m.msg_id, static_cast<short>(160 - width / 2), 1);
        const bool grey = (m.id == SLG_MENU_SETUP_CHARA_RIDEON && SlgMenu_GetRideonNum(unit_index) == 0) ||
                          (m.id == SLG_MENU_SETUP_CHARA_RIDEOFF && SlgUnit_GetCharaID(unit_index, 1) == 0);
        if (grey) SlgMenu_SetStrGrey(s);
    }
}

// Builds the five main menu rows from nothing, freeing old ones first. They start from the same x,
// so they slide in together, unlike the staggered command rows. The second row, which ends the
// setup, gets its own colour.
void SlgMenu_FormationMainmenuRemake(MenuWindowData* menu_command) {
    if (!menu_command) return;
    MenuWindowChildPartsFree(menu_command);
    menu_command->cursor_x_num = 1;
    menu_command->cursor_x_max = 1;
    menu_command->cursor_y_num = MAIN_ROWS;
    menu_command->cursor_y_max = MAIN_ROWS;
    for (int i = 0; i < MAIN_ROWS; i++) {
        MenuWindowData* row =
            MenuWindowCreateWindowCursor(menu_command, 0, static_cast<s8>(i), -16, static_cast<s16>(72 + 24 * i), 224, 24);
        row->x_start = row->rx = -256;
        row->y_start = row->ry = row->y;
        const int id = main_text[i];
        MenuWindowDataStr* s =
            MenuWindowSetMessageID(row, MSG_SETUP, id, static_cast<short>(128 - gMessageGetWidth(MSG_SETUP, 0, id, 0) / 2), 1);
        if (i == 1) SlgMenu_SetStrRGB(s, 37, 28, 14);
    }
    MenuWindowSetCursorOn(menu_command, 1);
}

// One frame of the main menu: 0 while it runs, 1 when the player starts the battle, -1 when the
// player goes to the map by cancelling or through the last row. Sub-screens close the window, run,
// and come back through FSTEP_OPEN.
int SlgMenu_FormationMain() {
    StepLowerLevel();
    int result = 0;
    // A reference, so that creating, freeing and clearing through w act on the pointer kept in sw
    // between frames.
    MenuWindowData*& w = sw.menu_main;
    switch (StepValue()) {
    case FSTEP_INIT:
        w = nullptr;
        gMessageSetDarAddress(MSG_SETUP, MSG_SETUP_ENTRY);
        StepSetValue(FSTEP_WAIT0);
        break;
    case FSTEP_WAIT0:
    case FSTEP_WAIT1:
        // Loading is checked in both wait steps, so the window is built at the earliest one frame
        // after data was first found ready.
        if (gDataIsLoading()) break;
        if (StepValue() == FSTEP_WAIT1) {
            w = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
            SlgMenu_FormationMainmenuRemake(w);
            StepSetValue(FSTEP_OPEN);
        } else {
            StepNextValue();
        }
        break;
    case FSTEP_OPEN:
        if (MenuWindowMoveOpen(w)) {
            SlgMenu_SetTitlebar_TitleMsg(MSG_SETUP, 31);
            SlgMenu_SetTitlebar_KeyMsg(MSG_COMMON, 4);
            SlgMenu_SetUnitInfoDisp(1);
            StepSetValue(FSTEP_SELECT);
        }
        break;
    case FSTEP_SELECT: {
        const int r = MenuWindowSub(w);
        const int row = Row(w);
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, main_help[row >= 0 && row < MAIN_ROWS ? row : 0]);
        if (r < 0) {
            SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
            MenuWindowSECallCancel(w);
            StepSetValue(FSTEP_CANCEL_CLOSE);
            break;
        }
        if (r == 0) break;
        SlgMenu_SetTitlebar_HelpMsg(MSG_SETUP, 0);
        switch (row) {
        case 0:
            MenuWindowSECallOK(w);
            SlgMenu_SetUnitInfoDisp(0);
            StepSetValue(FSTEP_MEMBER_LIST);
            break;
        case 1:
            // The battle cannot start with no party unit on the map. An error sounds and the menu
            // stays open.
            if (SlgUnit_GetUnitNums(SLG_UNIT_TYPE_FRIEND) < 1) {
                MenuWindowSECallError(w);
                break;
            }
            MenuWindowSECallOK(w);
            SlgMenu_Option_Init();
            StepSetValue(FSTEP_CLOSE);
            break;
        case 2:
            MenuWindowSECallOK(w);
            SlgMenu_Option_Init();
            SlgMenu_Option_SetType(2);
            SlgMenu_SetUnitInfoDisp(0);
            StepSetValue(FSTEP_OPTION_OPEN);
            break;
        case 3:
            MenuWindowSECallOK(w);
            SlgMenu_SetUnitInfoDisp(0);
            StepSetValue(FSTEP_TUTORIAL_OPEN);
            break;
        default:
            MenuWindowSECallOK(w);
            StepSetValue(FSTEP_CANCEL_CLOSE);
            break;
        }
        break;
    }
    case FSTEP_MEMBER_LIST:
        // The window closes while the member list is already running, so the result is not needed
        // here.
        MenuWindowMoveClose(w);
        if (SlgMenu_MemberList()) StepSetValue(FSTEP_OPEN);
        break;
    case FSTEP_OPTION_OPEN:
        if (MenuWindowMoveClose(w)) StepSetValue(FSTEP_OPTION_SELECT);
        break;
    case FSTEP_TUTORIAL_OPEN:
        if (MenuWindowMoveClose(w)) {
            SlgMenu_Tutorial_Init();
            StepSetValue(FSTEP_TUTORIAL_SELECT);
        }
        break;
    case FSTEP_OPTION_SELECT:
        if (SlgMenu_Option()) StepSetValue(FSTEP_OPEN);
        break;
    case FSTEP_TUTORIAL_SELECT:
        if (SlgMenu_Tutorial()) StepSetValue(FSTEP_OPEN);
        break;
    case FSTEP_CANCEL_CLOSE:
    case FSTEP_CLOSE:
        if (MenuWindowMoveClose(w)) StepNextValue();
        break;
    case FSTEP_CANCEL_END:
    case FSTEP_END:
        // FSTEP_END follows FSTEP_CLOSE, reached from the second row; the other route into this
        // code gives -1.
        result = StepValue() == FSTEP_END ? 1 : -1;
        MenuWindowFree(w);
        w = nullptr;
        break;
    default:
        break;
    }
    StepUpperLevel();
    return result;
}

// A two-choice dialog centred on a 640 by 480 screen: 200 by 100 is placed at 220, 190. The first
// two arguments are ignored. The choice texts are centred on fixed offsets of 76 and 180 from the
// left edge, so they do not follow a different width.
MenuWindowData* SlgMenu_CreateDialog(int, int, int w, int h) {
    MenuWindowData* d = MenuWindowCreate(3, 1, static_cast<s16>(320 - w / 2), static_cast<s16>(240 - h / 2), static_cast<s16>(w),
                                         static_cast<s16>(h));
    MenuWindowSetMessageID(d, MSG_SETUP, 20, static_cast<short>(76 - gMessageGetWidth(MSG_SETUP, 0, 20, 0) / 2),
                           static_cast<short>(h - 40));
    MenuWindowSetMessageID(d, MSG_SETUP, 21, static_cast<short>(180 - gMessageGetWidth(MSG_SETUP, 0, 21, 0) / 2),
                           static_cast<short>(h - 40));
    d->cursor_x_num = 2;
    d->cursor_x_max = 2;
    d->cursor_y_num = 1;
    d->cursor_y_max = 1;
    sw.menu_dialog = d;
    return d;
}
// Counts the characters able to join the battle; the argument is ignored. Ids start at 1, as 0
// stands for no character.
int SlgSetup_GetUnitMaxNums(int) {
    int n = 0;
    for (int id = 1; id <= CHARA_ID_MAX; id++) n += SlgMenu_CheckJoinBattle(id) != 0;
    return n;
}

// Swaps two party units and returns 1, or returns 0 with nothing changed when the indexes are
// equal or negative, a unit is not a party unit, or a leader may not be moved. Facing stays with
// the cell: if unit 1 faces north and unit 2 east, unit 2 faces north after the swap.
int SlgMenu_UnitExchange(int index1, int index2) {
    if (index1 == index2 || index1 < 0 || index2 < 0) return 0;
    if (SlgUnit_GetUnitType(index1) != SLG_UNIT_TYPE_FRIEND || SlgUnit_GetUnitType(index2) != SLG_UNIT_TYPE_FRIEND) return 0;
    if (!Movable(index1) || !Movable(index2)) return 0;
    // Both cells and facings are read before the first placement, which overwrites them.
    SLGGRID_POS p1, p2;
    SlgUnit_GetPos(index1, &p1);
    SlgUnit_GetPos(index2, &p2);
    const int d1 = SlgUnit_GetDir(index1), d2 = SlgUnit_GetDir(index2);
    // Placing unit 1 clears the cell it leaves, which unit 2 has just
    // taken, so unit 2 is placed once more.
    SlgUnit_SetPos(index2, &p1);
    SlgUnit_SetDir(index2, d1);
    SlgUnit_SetPos(index1, &p2);
    SlgUnit_SetDir(index1, d2);
    SlgUnit_SetPos(index2, &p1);
    SlgUnit_SetDir(index2, d1);
    return 1;
}

// Tells whether the cell belongs to the placement area; no area or no position gives 0. The loop
// stops at the array size as well as at the stored count, so an oversized count does not read past
// the array.
int SlgMenu_CheckSetupPos(const SLGGRID_POS* pos) {
    const SLGGRID_AREAINFO* area = SlgSetUp_GetUnitSetArea();
    if (!area || !pos) return 0;
    for (int i = 0; i < area->pos_nums && i < SLGGRID_AREA_POS_MAX; i++)
        if (area->pos[i].v == pos->v && area->pos[i].h == pos->h) return 1;
    return 0;
}

// Returns 1 while the formation can still change: either there are more placement cells than party
// units, or a listed character on the map may be changed for another. With 6 cells and 6 units the
// answer rests on the second test, which reads the member list data as it currently stands.
int SlgSetup_CheckSetupSpace() {
    const SLGGRID_AREAINFO* area = SlgSetUp_GetUnitSetArea();
    if (area && area->pos_nums > SlgUnit_GetUnitNums(SLG_UNIT_TYPE_FRIEND)) return 1;
    for (int i = 0; i < SlgMenu_GetCharaMax(); i++) {
        const int id = SlgMenu_GetCharaData(i);
        const int u = SlgUnit_GetUnitIndexFromCharaIDAll(id);
        if (u >= 0 && u < SLGUNIT_MAX && SlgData_CheckCharaFlag(id, SLG_SETUP_FLAG_CHANGE)) return 1;
    }
    return 0;
}
