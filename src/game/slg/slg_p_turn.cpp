/*
 * Runs one unit's turn as a chain of step functions on a main task. SlgPTurn_Exec sets the turn
 * up, waits out the damage at its start, adds the task and then watches it, while a step does its
 * piece of work and names its successor with Change. The steps share one work record, whose status
 * bits tell what has been done in the turn. A player's steps take their choices from pad, cursor
 * and menus; a computer turn first plans a list of actions into ai_result_work and then sends them
 * through the same steps, one task per action.
 */
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_p_turn_internal.h"

#include <cstring>
#include <initializer_list>

#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/efct/slg/slg_efct.h"
#include "src/game/g_event_dialog.h"
#include "src/game/g_event_load.h"
#include "src/game/g_sound.h"
#include "src/game/g_title.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_option.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_tutorial.h"
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_attack.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_game_check.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_map.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_menu_info.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_pad.h"
#include "src/game/slg/slg_option.h"
#include "src/game/slg/slg_radar.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_stage_title.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_str.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_tutorial.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_color.h"
#include "src/game/slg/slg_unit_damage.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_main.h"
#include "src/sys/s_step.h"

using namespace slg_pturn_detail;

namespace {

constexpr int MAIN_TASK_PRIORITY = 1280;
constexpr int KEY_RADAR = 6;
constexpr int KEY_NEXT_UNIT = 13;
constexpr int KEY_PREV_UNIT = 14;
constexpr int KEY_STAGE_COMMAND = 16;
// Status mask tested by _pturn_command_init: a computer unit that matches it acts without its move
// and attack areas being shown.
constexpr u64 STATUS_NO_AREAS = 0xA40000;

// SlgPTurn_Init clears `work` alone, so the fields after it outlive the start of a turn;
// SlgPTurn_Quit clears the whole record.
struct PTurnStatic {
    SLG_P_TURN_WORK work;
    // Set by SlgPTurn_ResumeReserve and used up by the next SlgPTurn_Init, which then loads the
    // saved status bits.
    int resume_reserve;
    // The retry confirmation's own step and timer.
    float retry_timer;
    // The tutorial hook's way back.
    SlgTaskFunc tuto_return;
    // A death transformation of the unit the death task handles runs.
};
PTurnStatic pturn;

// Until this bit is set, _pturn_select_unit takes the unit under the cursor at once; afterwards it
// waits for a push of the decide key.
bool Begun(const SLG_P_TURN_WORK* w) { return (w->status & SLG_PTURN_ACT_BEGUN) != 0; }

}  // namespace

namespace {

struct FuncStep {
    SlgTaskFunc func;
    int step;
};
// Gives the number SlgPTurn_GetStep reports for a running step; functions of one phase share a
// number. A function without an entry, such as _pturn_command_init, reports 0. The bound equals
// the number of entries, so it has to grow with the list.
const FuncStep FUNC_TABLE[54] = {
    {_pturn_ai_main, 1},
    {_pturn_select_unit, 1},
    {_pturn_select_unit_sub, 1},
    {_pturn_select_unit_status, 2},
    {_pturn_dir_select, 3},
    {_pturn_dir_select_wait, 3},
    {_pturn_atmove_select, 4},
    {_pturn_remove_atselect, 4},
    {_pturn_move_wait, 9},
    {_pturn_remove_wait, 9},
    {_pturn_attack_select, 5},
    {_pturn_attack_select_menu, 5},
    {_pturn_attack_wait, 10},
    {_pturn_rune_attack_select, 6},
    {_pturn_rune_attack_menu_pre, 6},
    {_pturn_rune_attack_menu, 6},
    {_pturn_rune_attack_menu_post, 6},
    {_pturn_chant_select_pre, 6},
    {_pturn_chant_select, 6},
    {_pturn_chant_endselect_continue, 6},
    {_pturn_chant_endselect2_pre, 6},
    {_pturn_chant_endselect2, 6},
    {_pturn_chant_endselect3, 6},
    {_pturn_rune_attack_main, 11},
    {_pturn_unite_attack_dir_select, 7},
    {_pturn_unite_attack_menu, 7},
    {_pturn_unite_attack_main, 12},
    {_pturn_talk_select, 8},
    {_pturn_talk_init, 13},
    {_pturn_talk_exec, 13},
    {_pturn_talk_exit, 13},
    {_pturn_talk_unite_exit, 13},
    {_pturn_talk_unite_exec, 13},
    {_pturn_change_menu_init, 14},
    {_pturn_change_menu, 14},
    {_pturn_change_init, 15},
    {_pturn_change_outmsg_wait, 15},
    {_pturn_change_exec, 15},
    {_pturn_change_exit, 15},
    {_pturn_change_exit_post, 15},
    {_pturn_change_event, 15},
    {_pturn_rideon_init, 16},
    {_pturn_rideon_loadwait, 16},
    {_pturn_rideon_exec, 16},
    {_pturn_unit_dead_wait, 20},
    {_pturn_end_status_change_wait, 20},
    {_pturn_command_exec, 17},
    {_pturn_levelup, 18},
    {_pturn_status_menu_exit, 21},
    {_pturn_stage_break_exec, 19},
    {_pturn_stage_command_exec, 19},
    {_pturn_select_option, 19},
    {_pturn_select_strategy, 19},
    {_pturn_select_tutorial, 19},
};

// Retry confirmation: 0 while open, 1 retry, -1 no.
int _slg_pturn_retry_menu() {
    // The window counts its steps on a level of its own, apart from the counter of SlgPTurn_Exec.
    // Both answers set it back to 0, so that the next opening starts with the menu and the timer
    // again.
    StepLowerLevel();
    int ret = 0;
    switch (StepValue()) {
    case 0:
        SlgMenu_DispStart(16);
        pturn.retry_timer = 0.0f;
        StepNextValue();
        break;
    case 1:
        // Input is ignored for a moment so that the choice that opened
        // the window does not answer it.
        pturn.retry_timer += gGetDT();
        if (pturn.retry_timer >= 0.3f) StepNextValue();
        break;
    default:
        if (gPadPushF(0, KEY_DECIDE)) {
            gSoundSECall(9);
            SlgMenu_EndLoop(16);
            StepSetValue(0);
            ret = 1;
        } else if (gPadPushF(0, KEY_CANCEL)) {
            gSoundSECall(14);
            SlgMenu_EndLoop(16);
            StepSetValue(0);
            ret = -1;
        }
        break;
    }
    StepUpperLevel();
    return ret;
}

void AddMainTask(SLG_P_TURN_WORK* w, SlgTaskFunc func) {
    // The handle is kept because SlgPTurn_Exec pauses, kills and polls the task through it, and
    // SlgPTurn_GetStep asks it which step is running.
    w->main_task = SlgTask_AddTaskMain(MAIN_TASK_PRIORITY, func, w, nullptr);
}


// The unit's areas and information while the AI plans or before its action.
void ShowPlanningUnit(SLG_P_TURN_WORK* w) {
    // The display is skipped for units with a nonzero wait type, but e_turn_step_sub is set either
    // way. Callers test it first, so this runs once per planning.
    if (WaitType() == 0) {
        _slg_punit_cursor_on(w->action_unit_index);
        SlgMenu_SetUnitInfoDisp(1);
        w->unit_index = w->action_unit_index;
    }
    w->e_turn_step_sub = 1;
}

int GetStepOf(SlgTaskFunc f) {
    for (const FuncStep& e : FUNC_TABLE)
        if (e.func == f) return e.step;
    return 0;
}

void HideAreas(int u) {
    SlgUnit_MoveAreaDispSwitch(u, 0);
    SlgUnit_AttackAreaDispSwitch(u, 0);
}

// The acting unit goes on to its commands. Another unit can just be looked at, so the cursor its
// caller locked is released again for browsing.
void SelectCandidateIsActing(SLG_P_TURN_WORK* w) {
    if (w->unit_index == w->action_unit_index)
        Change(_pturn_command_init);
    else {
        SlgPTurn_CursorLock(0);
        Change(_pturn_select_unit_sub);
    }
}

// The unit that stands at position `cursor` of the turn order (-1: the acting unit).
int TurnCursorUnit(const SLG_P_TURN_WORK* w, int cursor) {
    return cursor < 0 ? w->action_unit_index : SlgTurn_GetUnitIndex(cursor);
}

bool IsSpObj(int u) { return u >= 0 && SlgUnit_GetUnitType(u) == SLGUNIT_TYPE_SPOBJ; }
bool IsSwallowed(int u) { return u >= 0 && SlgUnit_CheckStatus(u, STATUS_SWALLOWED); }

void ReturnToCommandMenuFromTarget(SLG_P_TURN_WORK* w) {
    SlgCursor_ResetAreaLimit();
    SlgCursor_SetUnitPos(w->unit_index);
    SlgPTurn_CursorLock(1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Battle step machine side.

void SlgPTurn_Init() {
    SLG_P_TURN_WORK* w = &pturn.work;
    std::memset(w, 0, sizeof *w);
    // This has to follow the memset, which would wipe the status bits it loads. Dropping the
    // reservation makes the turn after this one start with status 0 again.
    if (pturn.resume_reserve) {
        SlgPTurn_ResumeData();
        pturn.resume_reserve = 0;
    }
    w->turn_cursor_disp = 0;
    w->magic_dir = -1;
    // Here -1 stands for the acting unit itself, as TurnCursorUnit reads it, while in unit_index
    // it means that no unit is selected.
    w->turn_cursor = -1;
    w->unit_index = -1;
    SlgUnit_InitTurnFlagAll();
}

void SlgPTurn_InitResume() { pturn.resume_reserve = 0; }

int SlgPTurn_ResumeReserve() {
    pturn.resume_reserve = 1;
    return 1;
}

// The status bits are all that is saved of the turn. A resumed turn knows what was already done,
// but begins again at _pturn_init with no unit selected.
void SlgPTurn_MakeSuspendData() { SlgSavedataGetPTurn()->status = pturn.work.status; }
void SlgPTurn_ResumeData() { pturn.work.status = SlgSavedataGetPTurn()->status; }
void SlgPTurn_Reset() {}
void SlgPTurn_Quit() { std::memset(&pturn, 0, sizeof pturn); }

// Called again and again until it returns 1. Step 0 sets up, step 1 waits for damage, step 2
// starts the computer's planning, step 3 watches the main task, and the last step closes the turn.
// A suspend or a retry returns 1 straight from step 3.
int SlgPTurn_Exec(int unit_index) {
    SLG_P_TURN_WORK* w = &pturn.work;
    int ret = 0;
    StepLowerLevel();
    switch (StepValue()) {
    case 0: {
        SlgPTurn_Init();
        w->action_unit_index = static_cast<short>(unit_index);
        const bool player = SlgUnit_GetUnitType(unit_index) == SLGUNIT_TYPE_PLAYER;
        const bool ship = SlgAI_IsSpObj(unit_index) && SlgUnit_IsShipUnit(unit_index);
        const int wait_type = WaitType();
        // A player unit with a nonzero wait type keeps the cursor where it is, because for types 1
        // and 3 _pturn_init puts it on the chant position; moving it to the unit here would add a
        // jump.
        const bool keep_cursor = ship || (wait_type != 0 && player) ||
                                 (wait_type == 0 && player && SlgTutorial_CheckOnlyFirstActionEventStage02());
        if (!keep_cursor) SlgCursor_SetUnitPos(unit_index);
        SlgCursor_LockSwitch(1);
        SlgCursor_DispSwitch(0);
        if (player) {
            w->play_type = 0;
            SlgCursor_DispSwitch(1);
            gSoundSECall(133);
        } else {
            gSoundSECall(132);
            w->ai_result_work.wait_dir = -1;
            w->play_type = 1;
        }
        // The order matters: the damage work is initialised before the turn-start status update
        // and sorted after it. The next step holds the turn back until no damage task is running.
        SlgUnit_AddDamageWorkInit();
        SlgUnit_UpdateStatus_TurnStart(unit_index);
        SlgUnit_SortDamageTask();
        StepNextValue();
        break;
    }
    case 1:
        if (SlgUnit_IsRunningDamageTask()) break;
        // A player turn is one task from start to end. With is_true_end set from the beginning,
        // _pturn_ai_loop_check leads to the end of the turn instead of asking for another action.
        if (!IsAI(w)) {
            w->is_true_end = 1;
            AddMainTask(w, _pturn_init);
            StepSetValue(3);
        } else {
            StepNextValue();
        }
        break;
    case 2:
        AddMainTask(w, _pturn_ai_main);
        StepNextValue();
        break;
    case 3:
        if (w->is_break) {
            // While the result is 0 the main task stays paused. A result of 2 leaves the battle,
            // and any other result drops is_break and lets the task go on where it stopped.
            const int r = SlgMcStepSuspendResumeMain(1);
            if (r == 0) break;
            if (r == 2) {
                gEventSetInterruption();
                // The task is still paused here and nothing will resume it once the turn has
                // returned 1, so it is removed before leaving.
                SlgTask_KillTask(w->main_task);
                SlgGame_SetBreak();
                gGameTitleInitialSelection(3);
                StepSetValue(0);
                ret = 1;
                break;
            }
            w->is_break = 0;
            SlgTask_SetPause(w->main_task, 0);
        } else if (w->is_retry) {
            const int r = _slg_pturn_retry_menu();
            if (r == 0) break;
            if (r == 1) {
                gEventSetSimulationChange(SlgGameWork_GetStageID());
                SlgTask_KillTask(w->main_task);
                SlgGame_SetRetry();
                StepSetValue(0);
                ret = 1;
                break;
            }
            w->is_retry = 0;
            SlgTask_SetPause(w->main_task, 0);
        } else if (w->is_ai_retry) {
            // Planning starts over from step 2. The action counters, the old list and is_true_end
            // are all cleared, as a leftover flag would end the turn after the first action of the
            // new list.
            w->is_ai_retry = 0;
            w->e_turn_step = 0;
            w->e_turn_step_sub = 0;
            w->is_true_end = 0;
            std::memset(&w->ai_result_work, 0, sizeof w->ai_result_work);
            StepSetValue(2);
        } else if (!SlgTask_IsRunning(w->main_task)) {
            if (!IsAI(w) || w->is_true_end) {
                StepNextValue();
            } else {
                // The finished task was one computer action. With a list of 3, action 0 runs in
                // the planning task itself; then the counter becomes 1 and a plain task follows,
                // then 2, which equals 3 - 1, so is_true_end is set and that task also ends the
                // turn.
                w->e_turn_step++;
                if (w->e_turn_step < w->ai_result_work.action_num) {
                    if (w->e_turn_step == w->ai_result_work.action_num - 1) w->is_true_end = 1;
                    AddMainTask(w, _pturn_init);
                } else {
                    StepNextValue();
                }
            }
        }
        break;
    default:
        // The main task is over, but the turn stays open until the rune task has stopped as well;
        // this step simply repeats until then.
        if (SlgRune_IsTaskRunning()) break;
        SlgMenu_InitCursorPosition(0);
        StepSetValue(0);
        ret = 1;
        break;
    }
    StepUpperLevel();
    if (w->unit_index != -1) SlgUnit_MakeUnitColor(w->unit_index);
    return ret;
}

// ---------------------------------------------------------------------------
// Turn state.

SLG_P_TURN_WORK* SlgPTurn_GetWork() { return &pturn.work; }
int SlgPTurn_GetActiveUnit() { return pturn.work.unit_index; }
int SlgPTurn_GetActiveTurn() { return pturn.work.turn_cursor_disp; }
int SlgPTurn_IsAITurn() { return pturn.work.play_type == 1; }
int SlgPTurn_CheckUnitAction(int mask) { return (pturn.work.status & static_cast<u_int>(mask)) ? 1 : 0; }
// SLG_PTURN_ACT_BEGUN counts as well, so the answer turns to 0 as soon as a unit has been
// selected, even before it acts.
int SlgPTurn_IsNoAction() { return pturn.work.status == 0; }
int SlgPTurn_IsRemove() { return pturn.work.is_remove; }
int SlgPTurn_GetExecMagicID() { return pturn.work.magic_id; }

// A defeated unit is reported as -1 both after is_win_stop is set and while _pturn_ai_loop_check
// is still about to set it. 0 covers an ended task as well as a step that is not in the table.
int SlgPTurn_GetStep() {
    const SLG_P_TURN_WORK* w = &pturn.work;
    if (w->is_win_stop) return -1;
    const SlgTaskFunc f = SlgTask_GetFunc(w->main_task);
    if (!f) return 0;
    if (f == _pturn_ai_loop_check)
        return w->unit_index >= 0 && SlgUnit_CheckStatus(w->unit_index, STATUS_DEFEATED) ? -1 : 0;
    return GetStepOf(f);
}

int SlgPTurn_GetMagicEfctType(int unit_index) {
    const SLG_P_TURN_WORK* w = &pturn.work;
    const int p = gSlgMagicGetEfctType(w->magic_id, 0);
    // Type 10 in slot 0 holds for any target. Otherwise slot 0 is for partners of the active unit
    // and slot 1 for the rest: with 3 and 5 in the slots, a partner gets 3 and an opponent 5. If
    // either unit is missing the answer is 1.
    if (p == 10) return p;
    if (w->unit_index < 0 || unit_index < 0) return 1;
    if (SlgUnit_IsPartner(w->unit_index, unit_index)) return p;
    return gSlgMagicGetEfctType(w->magic_id, 1);
}

// ---------------------------------------------------------------------------
// Shared utilities of the step functions.

int SlgPTurn_PadPushF(SLG_P_TURN_WORK* work, int pad, int key, int se) {
    // On a computer turn the decide key counts as pushed on every call and no other key does. This
    // is what carries a computer unit through the player's steps: confirmations pass at once and
    // cancel branches are not entered.
    if (IsAI(work)) return key == KEY_DECIDE ? 1 : 0;
    const int pushed = gPadPushF(pad, key);
    if (pushed && se) {
        if (key == KEY_DECIDE) gSoundSECall(9);
        if (key == KEY_CANCEL) gSoundSECall(14);
    }
    return pushed;
}

void SlgPTurn_SECall(int call_no) {
    // This and the next three helpers do nothing on a computer turn, so that the shared steps can
    // call them without asking who is playing.
    if (!IsAI(&pturn.work)) gSoundSECall(call_no);
}

void SlgPTurn_CursorDisp(int onoff) {
    if (!IsAI(&pturn.work)) SlgCursor_DispSwitch(onoff);
}

void SlgPTurn_CursorLock(int onoff) {
    if (!IsAI(&pturn.work)) SlgCursor_LockSwitch(onoff);
}

void SlgPTurn_MenuDisp(SLG_P_TURN_WORK* work, int menu_no, int unit_index) {
    if (!IsAI(work)) SlgMenu_DispStartWithUnitIndex(menu_no, unit_index);
}

float IsTurnAI_GetWaitTime(SLG_P_TURN_WORK* work, float rate) {
    // A player turn does not wait here. For the computer a rate of 2 becomes 4 at speed 1, 2 at
    // speed 2 and 0 at speed 3, since 0.6 loses its fraction in GetCommonWaitTime.
    if (!IsAI(work)) return 0.0f;
    switch (SlgOption_GetAISpeed()) {
    case 1: return GetCommonWaitTime(rate * 2.0f);
    case 3: return GetCommonWaitTime(rate * 0.3f);
    default: return GetCommonWaitTime(rate);
    }
}

float IsTurnAI_GetWaitTime_PrePadWait(SLG_P_TURN_WORK* work, float rate) {
    // Differs from IsTurnAI_GetWaitTime at speed 1, where the result is negative as a sign for
    // SlgPTurn_SetTimePadWait to open menu 10. A rate below 1 is cut to 0 there and opens nothing.
    if (!IsAI(work)) return 0.0f;
    switch (SlgOption_GetAISpeed()) {
    case 1: return GetCommonWaitTime(rate * -1.0f);
    case 3: return GetCommonWaitTime(rate * 0.3f);
    default: return GetCommonWaitTime(rate);
    }
}

// The cast cuts toward zero, so 3.5 becomes 3 and -3.5 becomes -3. Rates under 1 therefore vanish.
float GetCommonWaitTime(float rate) { return static_cast<float>(static_cast<int>(rate)); }

void SlgPTurn_SetTimePadWait(float rate) {
    const float w = IsTurnAI_GetWaitTime_PrePadWait(&pturn.work, rate);
    if (w < 0.0f) SlgMenu_DispStart(10);
    SlgTask_SetWaitTimeWithPadDecide(w);
}

void SlgPTurn_SetTimePadWaitNoPause(float rate) {
    // Uses the variant that has no negative result, so speed 1 doubles the wait and menu 10 stays
    // closed.
    SlgTask_SetWaitTimeWithPadDecide(IsTurnAI_GetWaitTime(&pturn.work, rate));
}

// A pending tutorial event runs to its end before the step that found it
// goes on.
namespace {
void TutoHook(SlgTaskFunc back) {
    // There is one slot for the way back, so a hook must have returned before the next one is set.
    pturn.tuto_return = back;
    Change(_tuto_event_check);
}
}  // namespace

int _tuto_event_check(void*) {
    if (gEventCheck(1) == 1) {
        SlgTutorial_Main();
        return 0;
    }
    // The tutorial is closed before the waiting step gets control back. That step then runs from
    // its top, including the tutorial check that may have led here.
    SlgTutorial_End();
    Change(pturn.tuto_return);
    return 0;
}

// ---------------------------------------------------------------------------
// Computer planning and the end of one action.

int _pturn_ai_main(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Planning can take many frames. Until it reports a result the step repeats, showing the
    // planning unit the first time round.
    if (!SlgAI_AIMain(&w->ai_result_work, w->action_unit_index)) {
        if (w->e_turn_step_sub == 0) ShowPlanningUnit(w);
        return 0;
    }
    SLG_AI_RESULT_WORK* r = &w->ai_result_work;
    // A list the turn cannot carry out (no action or more than fit) becomes
    // one wait, so that the turn still ends and is booked.
    if (r->action_num < 1 || r->action_num > 4) {
        r->action[0] = SLG_AI_ACTION_WAIT;
        r->action_num = 1;
    }
    // The counter is still 0 here, so this holds for a list of one action. For longer lists
    // SlgPTurn_Exec sets is_true_end when it adds the last task.
    if (w->e_turn_step == r->action_num - 1) {
        w->is_true_end = 1;
        const int u = w->action_unit_index;
        if (SlgUnit_CheckStatus(u, 0xA00000) && !SlgUnit_CheckStatus(u, STATUS_SWALLOWED)) {
            if (w->e_turn_step_sub == 0) ShowPlanningUnit(w);
            // At speed 3 the usual helper would cut 0.3 down to 0 and the unit would not be seen,
            // so a fixed wait takes its place.
            SlgTask_SetWaitTime(SlgOption_GetAISpeed() == 3 ? 0.6f : IsTurnAI_GetWaitTime(w, 1.0f));
        }
    }
    Change(_pturn_init);
    return 0;
}

int _pturn_ai_loop_check(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Every finished action passes here. Returning 1 ends the task, and SlgPTurn_Exec then adds
    // the next action of the list. A defeated unit goes to the end of the turn instead, and
    // is_true_end keeps the rest of its list from running.
    if (w->unit_index >= 0 && SlgUnit_CheckStatus(w->unit_index, STATUS_DEFEATED)) {
        w->is_true_end = 1;
        w->is_win_stop = 1;
        Change(_pturn_end_start);
        SlgTask_SetContinue(1);
        return 0;
    }
    if (w->is_true_end) {
        Change(_pturn_end_start);
        SlgTask_SetContinue(1);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Unit selection and command dispatch.

void _slg_punit_cursor_on(int u) {
    // Callers pass unit_index as it stands, and that is -1 while no unit is selected.
    if (u == -1) return;
    // The bit belongs to the turn and not to the unit given, so once the move is fixed the move
    // area stays off for units that are merely viewed, too.
    if (!(pturn.work.status & SLG_PTURN_ACT_MOVE_FIXED)) SlgUnit_MoveAreaDispSwitch(u, 1);
    SlgUnit_AttackAreaDispSwitch(u, 1);
    SlgUnit_ResetSelectedStatus();
}

void _slg_punit_cursor_off(int u) {
    if (u == -1) return;
    HideAreas(u);
    SlgUnit_SetUnitColorFlagAll(0);
}

// Start of an action's work. A swallowed unit goes straight to the end of the turn, wait types 1
// and 3 pick up a chant from the turn entry, and the other types go on to select a unit.
int _pturn_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    w->unit_index = -1;
    SlgMenu_SetUnitInfoDisp(1);
    const int acting = w->action_unit_index;
    if (SlgUnit_CheckStatus(acting, STATUS_SWALLOWED)) {
        // A swallowed unit does nothing in its turn.
        w->is_true_end = 1;
        w->unit_index = static_cast<short>(acting);
        SlgUnit_GetPos(acting, &w->old_gpos);
        Change(_pturn_end_start);
        SlgTask_SetContinue(1);
        return 0;
    }
    // A fresh turn arrives with status 0. If the bit is already there, as after a resume, the
    // selection will wait for the player, so the cursor has to be visible and free.
    if (!IsAI(w) && Begun(w)) {
        SlgPTurn_CursorDisp(1);
        SlgPTurn_CursorLock(0);
    }
    const int wait_type = WaitType();
    if (wait_type != 1 && wait_type != 3) {
        Change(_pturn_select_unit);
        return 0;
    }
    // A chanting unit's turn.
    const SLG_TURN_PRIM* entry = SlgTurn_GetCurrentTurn();
    // No menu has chosen anything for a chant in this turn, so the unit and the magic come from
    // the turn entry and the rune from the unit's own record.
    const int u = entry->unit_index;
    w->unit_index = static_cast<short>(u);
    w->magic_id = entry->magic_id;
    if (const SLGUNIT_WORK* uw = SlgUnit_GetUnitWork(u)) w->rune_id = uw->chant_rune_id;
    // Set here because this path does not pass through _pturn_select_unit, which sets it
    // otherwise.
    w->status |= SLG_PTURN_ACT_BEGUN;
    if (IsAI(w)) {
        SlgCursor_SetUnitPos(u);
    } else {
        SLGGRID_POS chant;
        SlgUnit_GetChantPos(u, &chant);
        SlgCursor_SetPos(&chant);
    }
    SlgMenu_SetUnitInfoDisp(1);
    SlgMenu_UnitInfoOpen(u, 0, 5);
    SlgMenu_UnitInfoOpen(u, 2, 0);
    SlgUnit_GetPos(u, &w->old_gpos);
    SlgUnit_MagicUseAreaDispSwitch(u, w->magic_id, 1);
    SlgUnit_SetCursorLimitMagicUseArea(u, w->magic_id, 1);
    SlgUnit_MagicEffectAreaDispSwitch(u, w->magic_id, -1, 1);
    // Type 1 marks the turn as chanting and goes to the step about continuing the chant. Type 3
    // goes directly to the target selection of the rune attack.
    if (wait_type == 1) {
        w->is_chant = 1;
        SlgUnit_MagicAreaChantModeSwitch(u, w->magic_id, 1);
        SlgPTurn_CursorLock(0);
        SlgPTurn_MenuDisp(w, 6, u);
        w->status |= SLG_PTURN_ACT_CHANTING;
        Change(_pturn_chant_endselect_continue);
    } else {
        // Magic without this flag keeps the -1 from SlgPTurn_Init, meaning no direction. With it,
        // the player starts from direction 0 and the computer uses the planned one.
        if (gSlgMagicCheckFlag(w->magic_id, 0x40)) w->magic_dir = IsAI(w) ? w->ai_result_work.magic_dir : 0;
        SlgPTurn_MenuDisp(w, 8, u);
        SlgPTurn_CursorLock(0);
        SlgTask_SetContinue(1);
        Change(_pturn_rune_attack_select);
    }
    return 0;
}

int _pturn_select_unit(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    w->unit_index = -1;
    // The computer takes its acting unit whatever the cursor stands on; the player takes the unit
    // under the cursor, which gives a negative index on an empty cell.
    const int candidate = IsAI(w) ? w->action_unit_index : SlgUnit_GetUnitIndex(SlgCursor_GetPos());
    if (!IsAI(w)) {
        if (SlgTutorial_CheckActionEventAll()) {
            // The way back is this same step, so the check is made again after the tutorial and
            // selection goes on once it finds nothing pending.
            TutoHook(_pturn_select_unit);
            return 0;
        }
        if (Begun(w)) {
            // is_radar and is_stage_command are pushes made in the command menu.
            // _pturn_command_exec cancels that menu and leaves the request to be carried out here.
            if (gPadPushF(0, KEY_RADAR) || w->is_radar) {
                SlgRadar_SetDisplayFlag(!SlgRadar_GetDisplayFlag());
                SlgFukidashi_AllClear();
                w->is_radar = 0;
            } else if (gPadPushF(0, KEY_STAGE_COMMAND) || w->is_stage_command) {
                SlgFukidashi_AllClear();
                SlgRadar_ForceDisplayFlag(0);
                SlgMenu_DispStart(13);
                gSoundSECall(23);
                SlgPTurn_CursorLock(1);
                if (w->is_stage_command) {
                    w->is_stage_command = 0;
                    // With the bit cleared, the next pass through this step takes the unit under
                    // the cursor without a push. Closing a stage menu that was opened from the
                    // command menu thus leads back to the commands.
                    w->status &= ~SLG_PTURN_ACT_BEGUN;
                }
                Change(_pturn_stage_command_exec);
                return 0;
            }
        }
    }
    // The pass is just browsing with no unit under the cursor, without a decide push in a begun
    // turn, or on a special object the AI does not count as one. A fresh turn skips the push and
    // goes on at once.
    const bool browsing = candidate < 0 || (Begun(w) && !SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) ||
                          (IsSpObj(candidate) && !SlgAI_IsSpObj(candidate));
    if (browsing) {
        if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
            SlgCursor_SetUnitPos(w->action_unit_index);
            // The acting unit may head the sorted order, and then position 0 is its place;
            // otherwise it is reached through -1.
            const short first = SlgTurn_GetUnitIndex(0) == w->action_unit_index ? 0 : -1;
            w->turn_cursor = first;
            w->turn_cursor_disp = first;
            SlgMenu_TurnInfoDispInit();
        }
        SlgPTurn_UnitSelectPad(w);
        return 0;
    }
    w->unit_index = static_cast<short>(candidate);
    SlgPTurn_CursorLock(1);
    if (Begun(w)) SlgPTurn_SECall(9);
    SlgUnit_GetPos(candidate, &w->old_gpos);
    if (!IsAI(w)) _slg_punit_cursor_on(candidate);
    w->status |= SLG_PTURN_ACT_BEGUN;
    SlgRadar_ForceDisplayFlag(0);
    SelectCandidateIsActing(w);
    return 0;
}

namespace {
void ViewUnit(SLG_P_TURN_WORK* w, int u) {
    // The old unit's areas must go off before unit_index changes, as nothing remembers that unit
    // afterwards. A swallowed unit is viewed without areas.
    _slg_punit_cursor_off(w->unit_index);
    w->unit_index = static_cast<short>(u);
    if (!IsSwallowed(u)) _slg_punit_cursor_on(u);
}
}  // namespace

int _pturn_select_unit_sub(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) {
        const int u = SlgUnit_GetUnitIndex(SlgCursor_GetPos());
        gSoundSECall(9);
        // Deciding on a different unit switches the view to it. The viewed unit itself, an empty
        // cell or a special object opens the status menu of the viewed unit instead.
        if (u >= 0 && u != w->unit_index && !IsSpObj(u)) {
            ViewUnit(w, u);
            // The turn cursor is brought in line by the next SlgPTurn_UnitSelectPad, which looks
            // up where the unit stands in the order.
            w->is_turn_cursor_update = 1;
        } else {
            SlgMenu_DispStartWithUnitIndex(14, w->unit_index);
            SlgCursor_SetUnitPos(w->unit_index);
            SlgPTurn_CursorLock(1);
            Change(_pturn_select_unit_status);
        }
    } else if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgPTurn_CursorLock(0);
        _slg_punit_cursor_off(w->unit_index);
        Change(_pturn_select_unit);
    } else if (SlgPTurn_UnitSelectPad(w)) {
        const int u = TurnCursorUnit(w, w->turn_cursor);
        ViewUnit(w, u);
        SlgCursor_SetUnitPos(u);
    }
    return 0;
}

int _pturn_select_unit_status(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(14)) {
        // The unit can be changed while the status menu is open, so the menu is rebuilt for the
        // new unit's character.
        if (SlgPTurn_UnitSelectPad(w)) {
            const int u = TurnCursorUnit(w, w->turn_cursor);
            ViewUnit(w, u);
            SlgMenu_DispStatus_Remake(SlgUnit_GetCharaID(u, 0));
        }
        return 0;
    }
    SlgPTurn_CursorLock(0);
    Change(_pturn_select_unit_sub);
    return 0;
}

// Steps through the turn order with the next and previous unit keys. It returns 1 when the map
// cursor has jumped to another unit, and callers then switch their view. Even with a result of 0,
// turn_cursor may have changed, for instance at the end of the order.
int SlgPTurn_UnitSelectPad(SLG_P_TURN_WORK* w) {
    const int acting = w->action_unit_index;
    const int n = SlgTurn_GetSortTurnPrimNum();
    const int at_cursor = TurnCursorUnit(w, w->turn_cursor);
    int u = SlgUnit_GetUnitIndex(SlgCursor_GetPos());
    // A swallowed unit's cell holds its swallower: that does not count.
    if (IsSwallowed(at_cursor) && u != at_cursor) u = -1;
    const bool acting_first = SlgTurn_GetUnitIndex(0) == acting;

    // The position in the order of the unit under the cursor, from which a step starts. At -2 the
    // step starts from turn_cursor instead, as with an empty cell or when the turn cursor already
    // points to that unit and it is the acting one.
    int s = -2;   // none
    if (u >= 0 && !IsSpObj(u) && !IsSpObj(at_cursor)) {
        if (u == acting && u != at_cursor) {
            if (acting_first)
                s = 0;
            else if (w->turn_cursor != n - 1)
                s = -1;
        } else if (u != acting) {
            // The search stops at the first match, so a unit that stands in the order more than
            // once counts at its earliest position.
            for (int i = 0; i < n; i++)
                if (SlgTurn_GetUnitIndex(i) == u) {
                    s = i;
                    break;
                }
        }
    }
    // The request is used up even if no position was found, and turn_cursor then stays as it was.
    if (w->is_turn_cursor_update) {
        w->is_turn_cursor_update = 0;
        if (s != -2) w->turn_cursor = static_cast<short>(s);
    }
    // Both unit keys are ignored while a direction is held, so that moving the cursor and jumping
    // between units do not mix.
    const bool dir_held = (gPadPress(0) & 0xF000) != 0;
    bool moved = false;
    auto skip = [&](int pos) {
        const int t = TurnCursorUnit(w, pos);
        return IsSpObj(t) || t == u;
    };
    if (gPadRepeatF(0, KEY_NEXT_UNIT) && !gPadPressF(0, KEY_PREV_UNIT) && !dir_held) {
        // Walks forward over special objects and the unit already under the cursor. From 1, with 2
        // and 3 to be skipped, it stops at 4. The fifth position is taken without the skip test,
        // which bounds the walk.
        int c = s != -2 ? s : w->turn_cursor;
        for (int i = 0; i < 5; i++) {
            c++;
            if (c >= n) break;
            if (i < 4 && skip(c)) continue;
            break;
        }
        // Past the end, the turn cursor rests on the last position, but `moved` stays false and
        // the map cursor is left alone.
        if (c >= n) {
            w->turn_cursor = static_cast<short>(n - 1);
        } else {
            w->turn_cursor = static_cast<short>(c);
            moved = true;
        }
    } else if (gPadRepeatF(0, KEY_PREV_UNIT) && !gPadPressF(0, KEY_NEXT_UNIT) && !dir_held) {
        int c = s != -2 ? s : w->turn_cursor;
        // When the acting unit already stands at position 0, -1 would be a second place for it, so
        // the walk back ends at 0. Reaching the floor counts as a move, unlike running past the
        // end, and brings the cursor back to the first unit.
        const int floor = acting_first ? 0 : -1;
        if (c - 1 < floor) {
            c = floor;
        } else {
            for (int i = 0; i < 5; i++) {
                c--;
                if (c <= floor) {
                    c = floor;
                    break;
                }
                if (i < 4 && skip(c)) continue;
                break;
            }
        }
        w->turn_cursor = static_cast<short>(c);
        moved = true;
    }
    if (!moved) return 0;
    const int target = TurnCursorUnit(w, w->turn_cursor);
    // A ship is not jumped to: turn_cursor keeps the new position, but neither turn_cursor_disp
    // nor the map cursor follows.
    if (target >= 0 && SlgUnit_IsShipUnit(target)) return 0;
    w->turn_cursor_disp = w->turn_cursor;
    if (target < 0 || target == u) return 0;
    SlgCursor_SetUnitPos(target);
    gSoundSECall(148);
    return 1;
}

int _pturn_command_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    // Once the unit has moved, the areas that _pturn_atmove_select hid are not brought back here.
    if (!(w->status & SLG_PTURN_ACT_MOVE)) {
        if (!(IsAI(w) && SlgUnit_CheckStatus(u, STATUS_NO_AREAS))) {
            SlgUnit_MoveAreaDispSwitch(u, 1);
            SlgUnit_AttackAreaDispSwitch(u, 1);
        }
    }
    SlgPTurn_CursorLock(1);
    SlgCursor_SetUnitPos(u);
    SlgPTurn_MenuDisp(w, 0, u);
    w->is_chant = 0;
    Change(_pturn_command_exec);
    return 0;
}

int _pturn_command_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    int command;
    // The computer's planned action and the player's menu choice are both turned into one command
    // value, so that a single switch below serves both.
    if (IsAI(w)) {
        SLG_AI_RESULT_WORK* r = &w->ai_result_work;
        // The list holds four actions; the test keeps the counter from reading outside it.
        const int index = w->e_turn_step >= 0 && w->e_turn_step < 4 ? w->e_turn_step : 0;
        switch (r->action[index]) {
        case SLG_AI_ACTION_MOVE: command = SLG_MENUCOM_MOVE; break;
        case SLG_AI_ACTION_RE_MOVE:
            // A second move uses the ordinary move step, so its target is copied to the place
            // _pturn_atmove_select reads.
            r->move_gpos = r->re_move_gpos;
            command = SLG_MENUCOM_MOVE;
            break;
        case SLG_AI_ACTION_ATTACK: command = SLG_MENUCOM_ATTACK; break;
        case SLG_AI_ACTION_RUNE: command = SLG_MENUCOM_RUNE; break;
        case SLG_AI_ACTION_ITEM: command = SLG_MENUCOM_ITEM; break;
        default: command = SLG_MENUCOM_WAIT; break;
        }
    } else {
        command = SlgMenu_GetSelect(0);
        // These keys work while there is no move that could still be taken back. With such a move
        // the cancel they trigger would undo it instead of leading to the radar or the stage menu.
        if (!(w->status & SLG_PTURN_ACT_MOVE) || (w->status & SLG_PTURN_ACT_MOVE_FIXED)) {
            if (gPadPushF(0, KEY_RADAR)) {
                w->is_radar = 1;
                SlgMenu_SetCancel(0);
            } else if (gPadPushF(0, KEY_STAGE_COMMAND)) {
                w->is_stage_command = 1;
                SlgMenu_SetCancel(0);
            }
        }
    }
    if (command == SLG_MENUCOM_NONE) return 0;
    SlgMenu_EndLoop(0);
    SlgFukidashi_AllClear();
    switch (command) {
    case SLG_MENUCOM_CANCEL:
        // A move that is not yet fixed is undone and the commands open again. Without one,
        // cancelling gives up the selected unit.
        if ((w->status & SLG_PTURN_ACT_MOVE) && !(w->status & SLG_PTURN_ACT_MOVE_FIXED)) {
            Change(_pturn_command_cancel2);
        } else {
            // For the stage menu the cursor stays locked on the unit, because _pturn_select_unit
            // takes the unit under it again when that menu closes.
            if (!w->is_stage_command) SlgPTurn_CursorLock(0);
            SlgUnit_AttackAreaFollowCursorSwitch(u, 0);
            Change(_pturn_command_cancel);
        }
        SlgMenu_InitCursorPosition(0);
        break;
    case SLG_MENUCOM_MOVE:
        SlgPTurn_CursorLock(0);
        SlgUnit_AttackAreaDispSwitch(u, 0);
        SlgFukidashi_DispSwitch(1);
        // _pturn_atmove_select compares against this cell, so its work for a changed cell starts
        // with the first step away from here.
        w->pre_cursor_gpos = *SlgCursor_GetPos();
        if (!IsAI(w) && (SlgTutorial_CheckFirstMoveEvent() || SlgTutorial_CheckTalkActionEventStage03())) {
            SlgPTurn_CursorLock(1);
            TutoHook(_pturn_atmove_select);
        } else {
            Change(_pturn_atmove_select);
        }
        break;
    case SLG_MENUCOM_ATTACK: {
        const int c = SlgUnit_GetCharaID(u, 0);
        // Character 50 attacks by the same steps, and _pturn_attack_select_menu starts
        // SlgSupport_NoaStart for it. Support characters take their own command, except that 34
        // opens the item menu.
        if (SlgData_IsBattle(c) || c == 50) {
            SlgPTurn_CursorLock(0);
            SlgPTurn_CursorDisp(1);
            SlgUnit_MoveAreaDispSwitch(u, 0);
            if (!IsAI(w) && SlgTutorial_CheckFirstAttackEvent()) {
                // The break skips the cursor set-up below, so the way back leads through a step
                // that does it after the tutorial.
                TutoHook(_pturn_attack_select_tuto_post);
                break;
            }
            if (!IsAI(w)) {
                SlgUnit_AttackAreaDispSwitch(u, 1);
                SlgUnit_AttackAreaFollowCursorSwitch(u, 0);
                SlgUnit_SetCursorLimitAttackArea(u, 1);
            }
            Change(_pturn_attack_select);
        } else if (SlgData_IsSupport(c)) {
            HideAreas(u);
            if (c == 34) {
                SlgPTurn_MenuDisp(w, 2, u);
                w->is_item_sack = 1;
                Change(_pturn_item_menu_exec);
            } else {
                Change(_pturn_support_command_init);
            }
        }
        break;
    }
    case SLG_MENUCOM_RUNE:
        SlgPTurn_MenuDisp(w, 1, u);
        HideAreas(u);
        if (!IsAI(w) && SlgTutorial_CheckEmblemActionEventStage02()) {
            SlgPTurn_CursorLock(1);
            TutoHook(_pturn_rune_menu_exec);
        } else {
            Change(_pturn_rune_menu_exec);
        }
        break;
    case SLG_MENUCOM_ITEM:
        SlgPTurn_MenuDisp(w, 2, u);
        HideAreas(u);
        if (!IsAI(w) && SlgTutorial_CheckFirstItemEvent())
            TutoHook(_pturn_item_menu_exec);
        else
            Change(_pturn_item_menu_exec);
        break;
    case SLG_MENUCOM_UNITE_ATTACK:
        SlgPTurn_MenuDisp(w, 3, u);
        HideAreas(u);
        SlgPTurn_CursorDisp(0);
        Change(_pturn_unite_menu_exec);
        break;
    case SLG_MENUCOM_TALK:
        HideAreas(u);
        SlgUnit_TalkAreaDispSwitch(u, 1);
        Change(_pturn_talk_select);
        break;
    case SLG_MENUCOM_CHANGE:
        HideAreas(u);
        Change(_pturn_change_menu_init);
        break;
    case SLG_MENUCOM_RIDEON:
        HideAreas(u);
        Change(_pturn_rideon_menu_init);
        break;
    case SLG_MENUCOM_STATUS:
        SlgPTurn_MenuDisp(w, 14, u);
        HideAreas(u);
        Change(_pturn_status_menu_exec);
        break;
    case SLG_MENUCOM_WAIT:
        HideAreas(u);
        w->status |= SLG_PTURN_ACT_WAIT;
        Change(_pturn_ai_loop_check);
        break;
    default:
        SlgPTurn_CursorLock(0);
        SlgUnit_SetCursorLimitAttackArea(u, 0);
        SlgFukidashi_DispSwitch(1);
        SlgUnit_AttackAreaDispSwitch(u, 1);
        Change(_pturn_atmove_select);
        break;
    }
    return 0;
}

int _pturn_command_cancel(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // _pturn_command_exec has asked menu 0 to end; the selection is given up when it has really
    // closed.
    if (!SlgMenu_IsEnd(0)) return 0;
    _slg_punit_cursor_off(w->unit_index);
    w->unit_index = -1;
    Change(_pturn_select_unit);
    return 0;
}

int _pturn_command_cancel2(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(0)) return 0;
    const int u = w->unit_index;
    SlgPTurn_CursorDisp(1);
    // Position, grid attributes, cost and the MOVE bit go back together. A bit left behind would
    // make the next cancel undo a move that no longer exists.
    SlgUnit_ResetPos(u);
    SlgUnit_ResetMoveGridAttributeChange(u);
    w->move_cost = 0;
    w->status &= ~SLG_PTURN_ACT_MOVE;
    SlgUnit_MoveAreaDispSwitch(u, 1);
    SlgUnit_AttackAreaDispSwitch(u, 1);
    SlgCursor_SetUnitPos(u);
    Change(_pturn_command_init);
    return 0;
}

int _pturn_status_menu_exec(void*) {
    Change(_pturn_status_menu_exit);
    return 0;
}

int _pturn_status_menu_exit(void*) {
    if (SlgMenu_IsEnd(14)) Change(_pturn_command_init);
    return 0;
}

namespace {
void BackToStageCommand() {
    SlgMenu_DispStart(13);
    gSoundSECall(23);
    Change(_pturn_stage_command_exec);
}
}  // namespace

int _pturn_stage_command_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int s = SlgMenu_GetSelect(13);
    if (s == 0) return 0;
    SlgMenu_EndLoop(13);
    switch (s) {
    case 1:
        SlgStage_OptionTermsInit();
        Change(_pturn_select_strategy);
        break;
    case 2:
    case 3:
        // Pausing waits until the menu has closed, since this task will not run again until
        // SlgPTurn_Exec releases it.
        if (!SlgMenu_IsEnd(13)) return 0;
        // Set before the pause because this is where the task continues if the player stays in the
        // battle: the grid lock is lifted and the stage menu opens again.
        Change(_pturn_stage_break_exec);
        if (s == 2) {
            // The snapshot is complete before is_break is seen by SlgPTurn_Exec, which then runs
            // the suspend step.
            _make_suspend_data();
            w->is_break = 1;
            SlgMap_SetGridDispLockSwitch(1);
        } else {
            w->is_retry = 1;
        }
        SlgTask_SetPause(w->main_task, 1);
        break;
    case 4:
        SlgMenu_Option_Init();
        Change(_pturn_select_option);
        break;
    case 5:
        SlgMenu_Tutorial_Init();
        Change(_pturn_select_tutorial);
        break;
    default:
        // The bit is clear when the menu was opened from the command menu. The cursor then stays
        // locked, as the selection picks its unit again at once.
        if (Begun(w)) SlgPTurn_CursorLock(0);
        Change(_pturn_select_unit);
        break;
    }
    return 0;
}

int _pturn_stage_break_exec(void*) {
    // Only a suspend sets this lock, but a refused retry comes through here as well.
    SlgMap_SetGridDispLockSwitch(0);
    BackToStageCommand();
    return 0;
}

int _pturn_select_strategy(void*) {
    if (!SlgStage_OptionTermsMain()) return 0;
    SlgStage_OptionTermsQuit();
    BackToStageCommand();
    return 0;
}

int _pturn_select_option(void*) {
    if (!SlgMenu_Option()) return 0;
    BackToStageCommand();
    return 0;
}

int _pturn_select_tutorial(void*) {
    if (!SlgMenu_Tutorial()) return 0;
    BackToStageCommand();
    return 0;
}

void _make_suspend_data() {
    // Each part of the battle writes its own share of the save data, and the turn's status bits
    // come last; SlgPTurn_Init reads those back when a resume is reserved.
    SlgGrid_MakeSuspendData();
    SlgTurn_MakeSuspendData();
    SlgUnit_MakeSuspendData();
    SlgAIData_MakeSuspendData();
    SlgAI_MakeSuspendData();
    SlgGameWork_MakeSuspendData();
    SlgCursor_MakeSuspendData();
    SlgCamera_MakeSuspendData();
    SlgPTurn_MakeSuspendData();
}

// ---------------------------------------------------------------------------
// Move and attack commands.

int _pturn_atmove_select(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!IsAI(w) && !SlgMenu_IsEnd(0)) return 0;
    const int u = w->unit_index;
    // The planned cell is put under the cursor, so that the code below reads the target in the
    // same way for both kinds of turn.
    if (IsAI(w))
        SlgCursor_SetPos(&w->ai_result_work.move_gpos);
    else
        SlgPTurn_UnitSelectPad(w);
    const SLGGRID_POS cell = *SlgCursor_GetPos();
    if (cell.v != w->pre_cursor_gpos.v || cell.h != w->pre_cursor_gpos.h) {
        SlgUnit_ResetSelectedStatus();
        // Stored before the tutorial can take over. On the way back the cell compares equal, so
        // the same cell does not start the event again.
        w->pre_cursor_gpos = cell;
        if (!IsAI(w) && SlgTutorial_GetFirstFukidashiEvent()) {
            SlgPTurn_CursorLock(1);
            TutoHook(_pturn_atmove_select);
            return 0;
        }
    }
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) {
        if (!SlgUnit_CheckEnableMove(u, &cell)) {
            SlgPTurn_SECall(15);
            // A computer unit's move the field refuses would be asked for
            // again every frame: it waits instead.
            if (IsAI(w)) {
                w->status |= SLG_PTURN_ACT_WAIT;
                SlgCursor_SetUnitPos(u);
                Change(_pturn_ai_loop_check);
            }
            return 0;
        }
        SlgFukidashi_DispSwitch(0);
        SlgPTurn_SECall(9);
        w->move_cost = static_cast<char>(SlgUnit_MoveSet(u, &cell));
        SlgPTurn_CursorDisp(0);
        HideAreas(u);
        Change(_pturn_move_wait);
        return 0;
    }
    if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgFukidashi_DispSwitch(0);
        ReturnToCommandMenuFromTarget(w);
        SlgUnit_AttackAreaDispSwitch(u, 1);
        Change(_pturn_command_init);
    }
    return 0;
}

int _pturn_move_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    if (!SlgUnit_MoveEnd(u)) return 0;
    // The bit waits for the end of the walk. From then on a cancel in the command menu undoes the
    // move, and _pturn_command_init leaves the areas off.
    w->status |= SLG_PTURN_ACT_MOVE;
    SlgCursor_ResetAreaLimit();
    // The player returns to the commands with the same unit. For the computer a move is a complete
    // action, so the loop check decides what follows.
    if (!IsAI(w)) {
        SlgPTurn_CursorDisp(1);
        SlgFukidashi_Checktokui(SlgUnit_GetUnitWork(u), 1);
        Change(_pturn_command_init);
    } else {
        Change(_pturn_ai_loop_check);
    }
    return 0;
}

namespace {
// The computer's attack direction: the low byte of `attack_dir` as a signed value.
int AIAttackDir(const SLG_P_TURN_WORK* w) { return static_cast<s8>(w->ai_result_work.attack_dir & 0xFF); }
// A computer unit of size 1 strikes in a direction; a larger one is checked and started against
// the unit at attack_gpos.
bool AIAttacksByDir(const SLG_P_TURN_WORK* w) { return IsAI(w) && SlgUnit_GetUnitSize(w->unit_index) == 1; }
}  // namespace

int _pturn_attack_select_tuto_post(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    SlgPTurn_CursorDisp(1);
    SlgPTurn_CursorLock(0);
    SlgUnit_AttackAreaFollowCursorSwitch(w->unit_index, 0);
    SlgUnit_SetCursorLimitAttackArea(w->unit_index, 1);
    Change(_pturn_attack_select);
    return 0;
}

int _pturn_attack_select(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!IsAI(w) && !SlgMenu_IsEnd(0)) return 0;
    const int u = w->unit_index;
    SLGGRID_POS c = *SlgCursor_GetPos();
    int d = -1;
    const bool dir_mode = !IsAI(w) && SlgUnit_IsAttackCursorDirMode(u);
    if (IsAI(w)) {
        c = w->ai_result_work.attack_gpos;
        // A low byte of 0xFF gives -1, which means no direction and sends a larger unit to the
        // branch that turns it toward the target cell.
        d = AIAttackDir(w);
        if (SlgUnit_GetUnitSize(u) == 1 || (d != -1 && !SlgUnit_IsThrowWeapon(u))) {
            SlgUnit_ChangeDirForBattle(u, d);
            SlgUnit_AttackAreaDispSwitchForAIByDir(u, d, 1);
        } else {
            SlgCursor_SetPos(&c);
            SlgUnit_ChangeDirGridPosForBattle(u, &c);
            SlgUnit_AttackAreaDispSwitchForAI(u, SlgUnit_GetUnitIndex(&c), 1);
        }
    } else {
        if (dir_mode) d = SlgCursor_GetOffsetCursorModeDir();
        SlgFukidashi_CheckAttackArea(SlgUnit_GetUnitWork(u));
    }
    if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgFukidashi_CheckAttackArea(SlgUnit_GetUnitWork(u));
        // Before a move the attack area follows the cursor again for the command menu. After a
        // move it goes off, since _pturn_command_init does not manage the areas then.
        if (!(w->status & SLG_PTURN_ACT_MOVE))
            SlgUnit_AttackAreaFollowCursorSwitch(u, 1);
        else
            SlgUnit_AttackAreaDispSwitch(u, 0);
        SlgUnit_SetCursorLimitAttackArea(u, 0);
        SlgPTurn_CursorLock(1);
        SlgCursor_SetUnitPos(u);
        SlgFukidashi_AllClear();
        Change(_pturn_command_init);
        return 0;
    }
    if (!SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) return 0;
    bool possible;
    // _pturn_attack_select_menu makes the same choice between direction and target cell, so the
    // attack it starts is the one tested here. The two must be changed together.
    if (AIAttacksByDir(w) || dir_mode) {
        possible = SlgUnit_CheckEnableAttackDir(u, d) != 0;
    } else {
        if (!IsAI(w)) SlgFukidashi_AllClear();
        const int target = SlgUnit_GetUnitIndex(&c);
        // The index is tested first, so an empty cell is refused without asking about an attack on
        // it.
        possible = target >= 0 && SlgUnit_CheckEnableAttack(u, target);
    }
    if (!possible) {
        SlgPTurn_SECall(15);
        // The same guard as for a refused move: the computer unit waits.
        if (IsAI(w)) {
            SlgUnit_AttackAreaDispSwitch(u, 0);
            w->status |= SLG_PTURN_ACT_WAIT;
            Change(_pturn_ai_loop_check);
        }
        return 0;
    }
    SlgPTurn_CursorLock(1);
    SlgPTurn_MenuDisp(w, 9, u);
    if (IsAI(w)) {
        // For the computer 3.5 becomes 3 at speed 2 and 1 at speed 3, while speed 1 gives -3 and
        // opens menu 10.
        SlgPTurn_SetTimePadWait(3.5f);
    } else {
        gSoundSECall(135);
        SlgTask_SetWaitTime(0.2f);
    }
    Change(_pturn_attack_select_menu);
    return 0;
}

int _pturn_attack_select_menu(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    if (SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgMenu_EndLoop(9);
        SlgPTurn_CursorLock(0);
        Change(_pturn_attack_select);
        return 0;
    }
    if (!SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 1)) return 0;
    SlgMenu_EndLoop(9);
    SlgPTurn_CursorDisp(0);
    const bool dir_mode = !IsAI(w) && SlgUnit_IsAttackCursorDirMode(u);
    if (AIAttacksByDir(w) || dir_mode) {
        const int d = IsAI(w) ? w->ai_result_work.attack_dir : SlgCursor_GetOffsetCursorModeDir();
        // Only the player's unit turns here; a computer unit was turned toward its target in
        // _pturn_attack_select.
        if (dir_mode) SlgUnit_ChangeDirForBattle(u, d);
        if (SlgUnit_GetCharaID(u, 0) == 50)
            w->attack_task = SlgSupport_NoaStart(u, d);
        else
            w->attack_task = SlgAttack_StartByDir(u, d);
    } else {
        SLGGRID_POS c = IsAI(w) ? w->ai_result_work.attack_gpos : *SlgCursor_GetPos();
        if (!IsAI(w)) SlgUnit_ChangeDirGridPosForBattle(u, &c);
        w->attack_task = SlgAttack_Start(u, SlgUnit_GetUnitIndex(&c));
    }
    SlgUnit_AttackAreaDispSwitch(u, 0);
    w->status |= SLG_PTURN_ACT_ATTACK;
    Change(_pturn_attack_wait);
    return 0;
}

int _pturn_attack_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // The step holds until the attack has run its course, so that _pturn_ai_loop_check sees
    // whether the acting unit was defeated in it.
    if (SlgTask_IsWait(w->attack_task)) return 0;
    const int u = w->unit_index;
    SlgUnit_SetCursorLimitAttackArea(u, 0);
    SlgCursor_SetUnitPos(u);
    SlgUnit_ChangeDirForBattle(u, SlgUnit_GetDir(u));
    SlgTask_SetWaitTime(0.5f);
    Change(_pturn_ai_loop_check);
    return 0;
}
