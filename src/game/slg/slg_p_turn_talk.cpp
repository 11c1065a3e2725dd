// The unit turn's commands that deal with a unit's own characters (Talk,
// Change and Ride) and the unite attack command. They are offered to the
// player only: the AI has no such actions.
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_message_subtitle.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_fukidashi_data.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_p_turn_internal.h"
#include "src/game/slg/slg_pad.h"
#include "src/game/slg/slg_talk_unite.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_model.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_pad.h"

using namespace slg_pturn_detail;

namespace {

constexpr int SE_CANCEL = 14;
constexpr int SE_REFUSED = 15;
constexpr int SE_RIDE = 118;
constexpr int SE_CURSOR_MOVED = 134;
constexpr int SE_TARGET_DECIDED = 135;
constexpr int LINE_LEAVING = 17, LINE_ARRIVING = 18;
constexpr int ICON_GOOD_GROUND = 8, ICON_BAD_GROUND = 9;
constexpr int BOOT_POS_PAD = 4;   // the direction comes from the d-pad

// The unite attack the current talk taught: 0 none, -1 an event talk.
int talk_unite_id;

// Slot 0 of the unit stands for the whole unit when lines, talk events and talk flags are looked
// up.
int LeadingChara(int u) { return SlgUnit_GetCharaID(u, 0); }

// Changing or mounting after a move makes the move final.
u_int ActionBits(const SLG_P_TURN_WORK* w, u_int bit) {
    // Without a move the result is just `bit`; after one it also carries SLG_PTURN_ACT_MOVE_FIXED.
    // Callers OR the result into the status, so calling it again changes nothing.
    return bit | ((w->status & SLG_PTURN_ACT_MOVE) ? SLG_PTURN_ACT_MOVE_FIXED : 0u);
}

bool Moved(const SLGGRID_POS& a, const SLGGRID_POS& b) { return a.v != b.v || a.h != b.h; }

}  // namespace

// ---------------------------------------------------------------------------
// Spoken lines.

void SerifuMessageSet(int unit_index, int msg_type) {
    // The data type has to be chosen before the subtitle is started. A character with no entry, or
    // with a negative message id, starts no subtitle at all, and the waiting step then goes by
    // whatever status subtitle 0 already has.
    gMessageSubtitleSetDataType(19);
    const int chara = LeadingChara(unit_index);
    const SlgFukidashiInfo* info = SlgFukidashiData_GetInfo(msg_type, chara, 0, 0);
    if (info && info->msg_id >= 0) gMessageSubtitleInit(0, chara, info->msg_id, 0x80);
}

// Not a plain query: each call also advances the pages and draws the subtitle. A step that waits
// for a line must therefore keep calling it every time it runs, or the line neither shows nor
// ends.
int IsSerifuMessageRunning() {
    gMessageWindowPageControl(0);
    gMessageSubtitleDraw(0);
    return gMessageSubtitleGetStatus(0) > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Talk.

// Turns the talk partner back to the direction it had before the talk.
void _pturn_talk_dir_reset(SLG_P_TURN_WORK* w) {
    // An invalid saved direction means there is nothing to turn back to. The saved value is not
    // cleared here, so a second call only asks for the same direction again.
    const SLGUNIT_WORK* p = SlgUnit_GetUnitWork(w->talk_unit);
    if (!p || p->dir_bak == SLG_DIR_INVALID) return;
    const int saved = p->dir_bak;
    // A half turn gets twice the time of a quarter turn, 0.2 against 0.1, so both turn at the same
    // speed.
    const float time = SlgUnit_GetDir(w->talk_unit) == SlgMisc_GetReverseDir(saved) ? 0.2f : 0.1f;
    SlgUnit_ChangeDir(w->talk_unit, saved, time);
}

// Like the other steps here it returns 0 whether it waits or moves on; only Change picks the step
// that runs next. Cancel is looked at first and so wins over decide.
int _pturn_talk_select(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgUnit_TalkAreaDispSwitch(u, 0);
        Change(_pturn_command_init);
        return 0;
    }
    if (!SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 1)) return 0;
    // Stored before the test, so a refused press leaves a negative index or the unit's own in
    // talk_unit. Selection goes on with the area still shown, and the next press overwrites it.
    const int t = SlgUnit_GetUnitIndex(SlgCursor_GetPos());
    w->talk_unit = static_cast<short>(t);
    // An empty cell is no partner.
    if (t < 0 || t == u) return 0;
    SlgUnit_TalkAreaDispSwitch(u, 0);
    // Both backups come before the two units are turned to face each other; taken later they would
    // describe the turned units.
    SlgUnit_BackUpPos(u);
    SlgUnit_BackUpPos(t);
    SlgUnit_ChangeDirAtUnitForBattle(u, t);
    SlgUnit_ChangeDirAtUnitForBattle(t, u);
    SlgPTurn_CursorDisp(0);
    Change(_pturn_talk_init);
    return 0;
}

// Three sources are tried in order: a unite event of this pair, an event talk of the unit, then
// the ordinary talk. The first two share the unite step, the last has its own.
int _pturn_talk_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index, t = w->talk_unit;
    const int love = SlgUnit_GetLoveLevel(u, t);
    // The variable outlives a talk, so the result of an earlier one has to be cleared first.
    talk_unite_id = 0;
    int event = SlgTalk_UniteEventCheck(u, t);
    if (event == 0) {
        w->talk_event_id = SlgTalk_CheckEventTalk(u);
        event = w->talk_event_id;
    }
    if (event != 0) {
        // Learned before the scene runs, so that the scene and the
        // dialog after it see it learned.
        talk_unite_id = SlgTalk_GetEvent2UniteID(event);
        SlgUnite_SetLearnFlag(talk_unite_id, 1);
        Change(_pturn_talk_unite_exec);
    } else {
        // An ordinary talk depends on the two leading characters and on their love level as it
        // stood before this talk raises it.
        event = SlgData_GetTalkEventID(LeadingChara(u), LeadingChara(t), love);
        Change(_pturn_talk_exec);
    }
    // Whichever branch was taken, the next step starts by waiting for this event to finish.
    gEventLoadEventID(event);
    return 0;
}

int _pturn_talk_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (gEventCheck(1) == 1) return 0;
    gEventDialogLoveLevelUp();
    // The flag is kept per pair of characters, not per pair of units.
    SlgData_SetTalkEndFlag(LeadingChara(w->unit_index), LeadingChara(w->talk_unit), 1);
    Change(_pturn_talk_exit);
    return 0;
}

// Waits on the event check once more, then books the talk. It leaves through the AI loop check,
// whereas Change and Ride go back to the command menu.
int _pturn_talk_exit(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (gEventCheck(1) == 1) return 0;
    _pturn_talk_dir_reset(w);
    w->status |= SLG_PTURN_ACT_TALK;
    SlgCursor_SetUnitPos(w->unit_index);
    SlgCalc_LoveLevelUp(w->unit_index, w->talk_unit);
    Change(_pturn_ai_loop_check);
    return 0;
}

int _pturn_talk_unite_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (gEventCheck(1) == 1) return 0;
    const int u = w->unit_index;
    // An event talk teaches nothing to announce, so it is booked here at once and closed with the
    // event id that the init step stored. A learned attack opens its dialog instead, and the exit
    // step does the booking.
    if (talk_unite_id == -1) {
        w->status |= SLG_PTURN_ACT_TALK;
        SlgCalc_LoveLevelUp(u, w->talk_unit);
        SlgTalk_EndEventTalk(u, w->talk_unit, w->talk_event_id);
        _pturn_talk_dir_reset(w);
        SlgCursor_SetUnitPos(u);
    } else {
        SlgCursor_SetUnitPos(u);
        gEventDialogUniteLearn(talk_unite_id);
    }
    Change(_pturn_talk_unite_exit);
    return 0;
}

// Both branches of the step before end here. For an event talk the turn back, the status bit and
// the cursor are simply set a second time; the love level is not touched again.
int _pturn_talk_unite_exit(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (gEventDialogExec() == 1) return 0;
    _pturn_talk_dir_reset(w);
    w->status |= SLG_PTURN_ACT_TALK;
    SlgCursor_SetUnitPos(w->unit_index);
    Change(_pturn_ai_loop_check);
    return 0;
}

// ---------------------------------------------------------------------------
// Character change.

int _pturn_change_menu_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // The number 12 ties the steps together: the same menu is ended by _pturn_change_menu and
    // waited for by _pturn_change_init.
    SlgPTurn_MenuDisp(w, 12, w->unit_index);
    Change(_pturn_change_menu);
    return 0;
}

int _pturn_change_menu(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // 0 means the menu is still open, a negative value that it was cancelled, and a positive one
    // is the chosen character.
    w->change_chara_id = SlgMenu_GetSelectChangeChara();
    if (w->change_chara_id == 0) return 0;
    SlgMenu_EndLoop(12);
    if (w->change_chara_id < 0) {
        SlgPTurn_SECall(SE_CANCEL);
        Change(_pturn_command_init);
    } else {
        Change(_pturn_change_init);
    }
    return 0;
}

int _pturn_change_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(12)) return 0;
    const int u = w->unit_index;
    // Booked only after the menu has closed with a choice, so cancelling leaves the status as it
    // was.
    w->status |= ActionBits(w, SLG_PTURN_ACT_CHANGE);
    // The load is started before the spoken line and its sync code kept, so the model comes in
    // while the line and the swap are running. _pturn_change_exit is where it must be complete.
    SlgUnit_ModelLoadFixAddress(SlgUnit_GetUnitType(u), w->change_chara_id);
    w->sync_code = gDataLoadSyncSet(2);
    SerifuMessageSet(u, LINE_LEAVING);
    Change(_pturn_change_outmsg_wait);
    return 0;
}

int _pturn_change_outmsg_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (IsSerifuMessageRunning()) return 0;
    // The swap starts only once the leaving line is over, because that line belongs to the
    // character still in front.
    SlgUnit_UnitChangeStart(w->unit_index, w->change_chara_id);
    Change(_pturn_change_exec);
    return 0;
}

int _pturn_change_exec(void* data) {
    if (!SlgUnit_MoveEnd(W(data)->unit_index)) return 0;
    Change(_pturn_change_exit);
    return 0;
}

int _pturn_change_exit(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Any value but 0 means the load is still going on. The change must not be ended before the
    // new model is there.
    if (gDataLoadSync(w->sync_code) != 0) return 0;
    SlgUnit_UnitChangeEnd(w->unit_index);
    // The leading character is looked up afresh, so this line goes to whoever holds slot 0 after
    // the change has ended. Swapping the two calls could give it to the wrong one.
    SerifuMessageSet(w->unit_index, LINE_ARRIVING);
    Change(_pturn_change_exit_post);
    return 0;
}

int _pturn_change_exit_post(void*) {
    if (IsSerifuMessageRunning()) return 0;
    Change(_pturn_change_event);
    return 0;
}

int _pturn_change_event(void* data) {
    if (gEventCheck(1) == 1) return 0;
    SlgFukidashi_Checktokui(SlgUnit_GetUnitWork(W(data)->unit_index), 1);
    // The unit returns to its commands rather than ending its action; the status bits set earlier
    // record what it has used.
    Change(_pturn_command_init);
    return 0;
}

// ---------------------------------------------------------------------------
// Ride on and off.

int _pturn_rideon_menu_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Taken once, before anything changes, and every later ride step branches on it: 1 means the
    // unit is getting off, 0 that it is getting on.
    w->is_rideon = SlgUnit_IsRideOn(w->unit_index) ? 1 : 0;
    // Mounting is done by the choice menu itself.
    if (!w->is_rideon) SlgPTurn_MenuDisp(w, 11, w->unit_index);
    Change(_pturn_rideon_menu);
    return 0;
}

int _pturn_rideon_menu(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    // Getting off needs no choice of character, so a confirmation menu opens and
    // _pturn_rideon_init reads the answer. Getting on stays in this step until menu 11 gives a
    // result.
    if (w->is_rideon) {
        SlgFukidashi_Checktokui(SlgUnit_GetUnitWork(u), 2);
        SlgPTurn_MenuDisp(w, 9, u);
        SlgTask_SetWaitTime(0.2f);
        Change(_pturn_rideon_init);
        return 0;
    }
    // Read as in the change menu: 0 is still open, negative is cancelled.
    w->ride_chara_id = SlgMenu_GetSelectRideOnChara();
    if (w->ride_chara_id == 0) return 0;
    SlgMenu_EndLoop(11);
    if (w->ride_chara_id < 0) {
        Change(_pturn_command_init);
        SlgPTurn_SECall(SE_CANCEL);
    } else {
        SlgPTurn_SECall(SE_RIDE);
        Change(_pturn_rideon_init);
    }
    return 0;
}

int _pturn_rideon_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    if (!w->is_rideon) {
        if (SlgMenu_IsEnd(11)) Change(_pturn_rideon_loadwait);
        return 0;
    }
    // Decide is read first and wins when both keys are pressed; with neither, the step waits.
    const bool decide = SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0) != 0;
    if (!decide && !SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 0)) return 0;
    SlgMenu_EndLoop(9);
    // Both ground icons go on either answer, without asking which of them was put up.
    SlgFukidashi_DeleteSingleIcon(u, ICON_GOOD_GROUND);
    SlgFukidashi_DeleteSingleIcon(u, ICON_BAD_GROUND);
    if (decide) {
        SlgMenu_InitCursorPosition(0);
        Change(_pturn_rideon_loadwait);
    } else {
        SlgPTurn_SECall(SE_CANCEL);
        Change(_pturn_command_init);
    }
    return 0;
}

int _pturn_rideon_loadwait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Reached only past the last chance to cancel, for getting on and off alike. Nothing is loaded
    // here; only getting off still has a movement to start.
    w->status |= ActionBits(w, SLG_PTURN_ACT_RIDE);
    if (w->is_rideon) {
        SlgUnit_RideStart(w->unit_index, w->ride_chara_id, 0);
        SlgPTurn_SECall(SE_RIDE);
    }
    Change(_pturn_rideon_exec);
    SlgTask_SetWaitTime(0.5f);
    return 0;
}

int _pturn_rideon_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Getting on was finished by the menu, so there is no movement to wait for.
    if (!w->is_rideon) {
        Change(_pturn_rideon_exit);
        SlgTask_SetContinue(1);
    } else if (SlgUnit_MoveEnd(w->unit_index)) {
        Change(_pturn_rideon_exit);
    }
    return 0;
}

int _pturn_rideon_exit(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!w->is_rideon)
        SlgFukidashi_CheckRide(SlgUnit_GetUnitWork(w->unit_index));
    else
        SlgUnit_RideEnd(w->unit_index, 0);
    Change(_pturn_command_init);
    return 0;
}

// ---------------------------------------------------------------------------
// Unite attacks: aimed like a magic (use cell, then the effect area of the
// unite attack's magic) or, with a boot direction, by a base cell and a
// direction.

namespace {

// Reads unite_id, so it holds only after the menu step has stored a valid choice.
bool IsBootDir(const SLG_P_TURN_WORK* w) { return SlgUnite_IsBootDirSelect(w->unite_id) != 0; }

// The use area and the effect area in `select_dir`, the cursor limited to
// the use area (the unite areas of a boot-direction unite attack).
void ShowUniteAreas(SLG_P_TURN_WORK* w, int onoff) {
    // With onoff 0 it takes down the same three things. select_dir must then still be the
    // direction on display.
    SlgUnit_UniteUseAreaDispSwitch(w->unit_index, w->unite_id, onoff);
    SlgUnit_UniteEffectAreaDispSwitch(w->unit_index, w->unite_id, w->select_dir, onoff);
    SlgUnit_SetCursorLimitUniteUseArea(w->unit_index, w->unite_id, onoff);
}

// Serves both the cancel while aiming, when the use area limits the cursor, and the launch, when
// the effect area does. That is why both limits are lifted.
void HideUniteMagicAreas(SLG_P_TURN_WORK* w) {
    const int u = w->unit_index, m = w->magic_id;
    SlgUnit_MagicEffectAreaDispSwitch(u, m, w->magic_dir, 0);
    SlgUnit_MagicUseAreaDispSwitch(u, m, 0);
    SlgUnit_SetCursorLimitMagicUseArea(u, m, 0);
    SlgUnit_SetCursorLimitMagicEfctArea(u, m, 0);
}

}  // namespace

int _pturn_unite_menu_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    // 0 keeps waiting and a negative id is a cancel, which goes through the exit step so that the
    // cursor is freed only after the menu has closed.
    w->unite_id = SlgMenu_GetSelectUnite(3);
    if (w->unite_id == 0) return 0;
    SlgMenu_EndLoop(3);
    if (w->unite_id < 0) {
        Change(_pturn_unite_menu_exit);
        return 0;
    }
    const int unite = w->unite_id;
    w->magic_id = SlgUnite_GetMagicID(unite);
    // The effect area is shown with direction -1, and HideUniteMagicAreas passes this field when
    // it hides it, so the two must agree.
    w->magic_dir = -1;
    w->is_chant = 0;
    if (!IsBootDir(w)) {
        SlgUnit_MagicUseAreaDispSwitch(u, w->magic_id, 1);
        SlgUnit_SetCursorLimitMagicUseArea(u, w->magic_id, 1);
        SlgUnit_MagicEffectAreaDispSwitch(u, w->magic_id, -1, 1);
        SlgPTurn_CursorLock(0);
        SlgPTurn_CursorDisp(1);
    } else {
        int dir = -1;
        // The base cell is kept in the work because the next step measures the cursor's direction
        // from it.
        SlgUnite_GetBasePos(&w->unite_base_gpos, &dir, unite);
        w->select_dir = dir;
        // A direction of -1 from the base position is kept as it is; any other is replaced by the
        // initial direction for this unit.
        if (w->select_dir != -1) w->select_dir = SlgUnite_GetInitBootDir(u, unite);
        SlgUnit_UniteUseAreaDispSwitch(u, unite, 1);
        SlgUnit_UniteEffectAreaDispSwitch(u, unite, w->select_dir, 1);
        // -1 means the player may choose the direction, so the cursor is limited to the use area;
        // with the d-pad type it is not unlocked, since the pad picks the direction. A forced
        // direction leaves nothing to choose, and the cursor may only look over the effect area.
        if (SlgUnite_GetForceBootDir(unite) == -1) {
            if (SlgUnite_GetBootPosType(unite) != BOOT_POS_PAD) SlgPTurn_CursorLock(0);
            SlgPTurn_CursorDisp(1);
            SlgUnit_SetCursorLimitUniteUseArea(u, unite, 1);
        } else {
            SlgPTurn_CursorLock(0);
            SlgUnit_SetCursorLimitUniteEfctArea(u, unite, 1);
        }
        SlgUnit_SetUniteCursorInitPos(u, unite);
    }
    Change(_pturn_unite_attack_dir_select);
    return 0;
}

int _pturn_unite_menu_exit(void*) {
    if (!SlgMenu_IsEnd(3)) return 0;
    SlgPTurn_CursorLock(0);
    SlgPTurn_CursorDisp(1);
    Change(_pturn_command_init);
    return 0;
}

int _pturn_unite_attack_dir_select(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // No key is read until the unite menu has fully closed.
    if (!SlgMenu_IsEnd(3)) return 0;
    const int u = w->unit_index, unite = w->unite_id;
    const bool boot = IsBootDir(w);
    if (boot) {
        const bool pad = SlgUnite_GetBootPosType(unite) == BOOT_POS_PAD;
        // The d-pad counts only on a fresh press and is turned through the camera. Otherwise the
        // direction follows from where the cursor stands relative to the base cell.
        const int d = pad ? SlgPad_GetDir(gPadPush(0))
                          : SlgGrid_GetPosDir2Way(&w->unite_base_gpos, SlgCursor_GetPos(), w->select_dir);
        // An idle pad gives -1 and is dropped here, as is the direction already shown, so the area
        // is redrawn only on a real change.
        if (d >= 0 && d < 4 && d != w->select_dir && SlgUnite_GetForceBootDir(unite) == -1) {
            if (!pad) {
                SlgUnit_UniteEffectAreaDispSwitch(u, unite, d, 1);
                w->select_dir = d;
            } else if (SlgUnit_GetUniteEffectAreaGridNums(u, unite, d) > 0) {
                // A direction whose area holds no cell is not offered.
                const SLGGRID_POS before = *SlgCursor_GetPos();
                SlgUnit_UniteEffectAreaDispSwitch(u, unite, d, 1);
                w->select_dir = d;
                SlgUnit_SetUniteCursorInitPos(u, unite);
                // The old cell was copied before the cursor was placed anew, so the sound plays
                // only if the cursor really changed cells.
                if (Moved(before, *SlgCursor_GetPos())) SlgPTurn_SECall(SE_CURSOR_MOVED);
            }
        }
    }
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) {
        // A refused press leaves the areas, the cursor and the step as they were, so the player
        // can go on aiming.
        if (!SlgUnit_EfctAreaUnitCheck(u, unite, 1)) {
            SlgPTurn_SECall(SE_REFUSED);
            return 0;
        }
        SlgPTurn_MenuDisp(w, 9, u);
        SlgPTurn_SECall(SE_TARGET_DECIDED);
        if (!boot) {
            // The target is copied because the cursor stays free during the confirmation; the
            // launch uses this cell and not the one under the cursor by then.
            w->magic_base_gpos = *SlgCursor_GetPos();
            rune_cmode_use2efct(w);
        } else {
            // The effect area stays on display for the confirmation and becomes the cursor's
            // limit; only the use area goes.
            SlgUnit_UniteUseAreaDispSwitch(u, unite, 0);
            SlgUnit_SetCursorLimitUniteEfctArea(u, unite, 1);
        }
        SlgPTurn_CursorLock(0);
        SlgFukidashi_CheckUniteArea(SlgUnit_GetUnitWork(u));
        Change(_pturn_unite_attack_menu);
    } else if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        // Everything the menu step set up is taken down before the menu reopens, since choosing
        // again sets it up from the start.
        if (!boot)
            HideUniteMagicAreas(w);
        else
            ShowUniteAreas(w, 0);
        SlgCursor_SetUnitPos(u);
        SlgPTurn_CursorLock(1);
        SlgPTurn_MenuDisp(w, 3, u);
        Change(_pturn_unite_menu_exec);
    }
    return 0;
}

// Confirms the aimed attack. Decide launches it, while cancel restores the aiming state that the
// step before had changed.
int _pturn_unite_attack_menu(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index, unite = w->unite_id;
    const bool boot = IsBootDir(w);
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 1)) {
        SlgMenu_EndLoop(9);
        SlgFukidashi_InitIconOdoroki();
        if (!boot) {
            // The magic kind is given a target cell and direction -1; the boot kind below is given
            // no cell but a direction.
            w->unite_task = SlgUnite_Start(u, unite, &w->magic_base_gpos, -1);
            HideUniteMagicAreas(w);
            SlgPTurn_CursorDisp(0);
            SlgCursor_SetUnitPos(u);
        } else {
            w->unite_task = SlgUnite_Start(u, unite, nullptr, w->select_dir);
            SlgPTurn_CursorDisp(0);
            // The use area was already switched off when the target was decided, so only the
            // effect area and its limit are left.
            SlgUnit_UniteEffectAreaDispSwitch(u, unite, w->select_dir, 0);
            SlgUnit_SetCursorLimitUniteEfctArea(u, unite, 0);
        }
        Change(_pturn_unite_attack_main);
    } else if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgMenu_EndLoop(9);
        SlgFukidashi_InitIconOdoroki();
        if (!boot) {
            rune_cmode_efct2use(w);
        } else {
            // The effect limit is lifted before ShowUniteAreas puts the use limit back, the
            // reverse of what the decide did.
            SlgUnit_SetCursorLimitUniteEfctArea(u, unite, 0);
            ShowUniteAreas(w, 1);
        }
        Change(_pturn_unite_attack_dir_select);
    }
    return 0;
}

int _pturn_unite_attack_main(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Without a task there is nothing to wait for and the step goes straight on.
    if (w->unite_task && SlgTask_IsWait(w->unite_task)) return 0;
    _pturn_effect_end();
    // Booked only after the attack has run, so backing out of any earlier step costs the unit
    // nothing.
    w->status |= SLG_PTURN_ACT_UNITE;
    Change(_pturn_ai_loop_check);
    return 0;
}
