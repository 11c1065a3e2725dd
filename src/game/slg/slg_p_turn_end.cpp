/*
 * Closes a unit's turn as a chain of steps on the main task, each handing over to the next through
 * the shared SLG_P_TURN_WORK. The path runs from pending damage through balloons, deaths, item
 * drops, experience and level-ups to an optional second move, the facing choice, turn-end status
 * changes and the final bookkeeping. Deaths are played by a separate task that loops over the
 * defeated units while the main task polls its handle. That task can run twice in one turn: once
 * after the action, and again if the turn-end changes defeat someone. A step returns 0 while the
 * task goes on and 1 when its task is finished.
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

// ---------------------------------------------------------------------------
// The end of a unit's turn: balloons, deaths and drops.

int _pturn_damage_task_wait(void* data);
int _pturn_end_fukidashi_set(void* data);
int _pturn_end_fukidashi_wait(void* data);
int _pturn_unit_dead_start(void* data);
int _pturn_unit_dead_event(void* data);
int _pturn_getitem_check(void* data);
int _pturn_getitem_main_start(void* data);
int _pturn_getitem_main_end(void* data);
int _pturn_exp_init(void* data);
int _pturn_levelup_wait_func(void* data);
int _pturn_remove_init(void* data);
int _pturn_remove_exit(void* data);
int _pturn_dir_select_pre(void* data);
int _pturn_end_status_change(void* data);
int _pturn_end_status_change_subwait(void* data);
int _pturn_end_status_change_exec(void* data);
int _pturn_exit(void* data);
int _dead_exec_init(void* data);
int _dead_exec_set(void* data);
int _dead_exec_main(void* data);
int _dead_exec_wait(void* data);
int _dead_exec_dialog_wait(void* data);

namespace {

// Set while a defeated unit changes into its other form before it goes.
int dead_change;

// Unit slots run from 0 to 78; every scan in these steps relies on that bound.
constexpr int UNIT_MAX = 79;
// Must match the lengths of get_item_id and get_item_nums in SLG_P_TURN_WORK; raising it alone
// would let AddGetItem write past both arrays.
constexpr int ITEM_LIST_MAX = 60;
constexpr int DEAD_TASK_PRIORITY = 1280;
constexpr int SPHERE_POTCH_UP = 46;
constexpr int SPHERE_SKILL_POINT_UP = 47;
constexpr int SPHERE_DEAD_MAGIC = 56;   // the rune a death magic is cast with
constexpr int SPHERE_DROP_SURE = 48;
// Seeing this event while the death events run sets is_dir_skip, which sends the turn straight to
// _pturn_exit.
constexpr int EVENT_DIR_SKIP = 212;

// Switches the step and also sets the task's continue flag. Steps that start an event, a dialog or
// a death fade use plain Change instead.
void Next(SlgTaskFunc f) {
    Change(f);
    SlgTask_SetContinue(1);
}

// True between a unit's defeat and the end of its death sequence. The bDeadEnd half is what keeps
// the second death pass of a turn from playing the same unit again.
bool DefeatedThisTurn(int u) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
    return w && w->bDeadTurn && !w->bDeadEnd;
}
// The range test lets callers pass the result of SlgUnit_GetTurnAttackedUnit directly, including a
// negative "nobody".
bool PlayerUnit(int u) { return u >= 0 && u < UNIT_MAX && SlgUnit_GetUnitType(u) == SLGUNIT_TYPE_PLAYER; }
int Lead(int u) { return SlgUnit_GetCharaID(u, 0); }

// A task handle counts only while its slot still runs one of its steps for
// this turn (a freed slot is taken by the next task added).
bool TaskRuns(SLGTASK* t, std::initializer_list<SlgTaskFunc> funcs) {
    // The data check means a task tested here must have been added with the turn work as its data;
    // with another pointer it would count as finished at once.
    if (!SlgTask_IsRunning(t) || SlgTask_GetData(t) != SlgPTurn_GetWork()) return false;
    for (SlgTaskFunc f : funcs)
        if (SlgTask_GetFunc(t) == f) return true;
    return false;
}
bool DeadTaskRuns(SLG_P_TURN_WORK* w) {
    return TaskRuns(w->dead_task, {_dead_exec_init, _dead_exec_set, _dead_exec_main, _dead_exec_wait,
                                   _dead_exec_dialog_wait});
}

// Switched off while the cursor is moved to fallen or levelled units, and back on when that tour
// is over, so each path that turns it off must reach a call that turns it on.
void CameraFollowModes(int onoff) {
    SlgCamera_SetViewCursorMode(onoff);
    SlgCamera_SetCursorMarginMode(onoff);
}

// The turn's item list holds 60 entries; drops beyond them are lost.
void AddGetItem(SLG_P_TURN_WORK* w, int id, int nums) {
    if (w->get_item_count >= ITEM_LIST_MAX) return;
    w->get_item_id[w->get_item_count] = id;
    // The count is kept in a char, so 200 may be stored as -56; _pturn_getitem_main_start casts
    // back to unsigned char to get 200 again.
    w->get_item_nums[w->get_item_count] = static_cast<char>(nums);
    w->get_item_count++;
}

// Adds 30 percent when the unit that attacked u wears the given sphere. Integer division rounds
// the bonus down: a drop of 55 gains 1650 / 100 = 16 and becomes 71, while a drop of 3 gains
// nothing.
int DropWithSphere(int u, int drop, int sphere) {
    const int k = SlgUnit_GetTurnAttackedUnit(u);
    if (k >= 0 && SlgUnit_IsEquipSphere(k, sphere)) drop += drop * 30 / 100;
    return drop;
}

// Credits money and skill points only; items are rolled later in _pturn_getitem_check.
void AddDrops(int u) {
    SlgGameWork_AddStagePotch(CalcDropPotch(u));
    SlgGameWork_AddStageSkillPoint(CalcDropSkillPoint(u));
}

}  // namespace

int _dead_check() {
    for (int u = 0; u < UNIT_MAX; u++)
        if (DefeatedThisTurn(u)) return u;
    return -1;
}

int CalcDropPotch(int dead_unit) {
    return DropWithSphere(dead_unit, SlgData_GetDropPotch(Lead(dead_unit)), SPHERE_POTCH_UP);
}

int CalcDropSkillPoint(int dead_unit) {
    return DropWithSphere(dead_unit, SlgData_GetDropSkillPoint(Lead(dead_unit)), SPHERE_SKILL_POINT_UP);
}

// First step of the closing chain. It holds until the numbers on screen are gone, then prepares
// the damage work and sorts the damage tasks that the next step waits for.
int _pturn_end_start(void*) {
    if (SlgNumber_IsDispAll()) return 0;
    SlgUnit_AddDamageWorkInit();
    SlgUnit_SortDamageTask();
    Next(_pturn_damage_task_wait);
    return 0;
}

int _pturn_damage_task_wait(void*) {
    if (SlgUnit_IsRunningDamageTask()) return 0;
    Next(_pturn_end_fukidashi_set);
    return 0;
}

// Applies the status changes flagged during the turn and picks who speaks. Units defeated this
// turn are passed over, and end_fukidashi is raised when there is something the next step should
// leave on screen for a while.
int _pturn_end_fukidashi_set(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (SlgNumber_IsDispAll()) return 0;
    w->end_fukidashi = 0;
    w->end_fukidashi_timer = 0;
    for (int u = 0; u < UNIT_MAX; u++)
        if (SlgUnit_GetUnitWork(u)) SlgCalc_CheckKireru(u);
    int candidate = -1;
    for (int u = 0; u < UNIT_MAX; u++) {
        const SLGUNIT_WORK* uw = SlgUnit_GetUnitWork(u);
        if (!uw || uw->bDeadTurn) continue;
        if (SlgUnit_CheckTurnFlag(u, 2)) {
            SlgUnit_SetStatus(u, 0x29, 1);
        } else if (SlgUnit_CheckTurnFlag(u, 4)) {
            SlgUnit_SetStatus(u, 0x1, 1);
            if (PlayerUnit(u) && !SlgUnit_CheckTurnFlag(u, 0x100) && (candidate < 0 || Rand(2))) candidate = u;
        }
        if (SlgUnit_CheckTurnFlag(u, 0x100)) {
            if (Lead(u) == 1) {
                SlgFukidashi_SetSerifu(u, -1, 0, 28);
                w->end_fukidashi = 1;
            }
        } else if (SlgUnit_CheckTurnFlag(u, 8)) {
            w->end_fukidashi = 1;
        }
    }
    if (SlgData_CheckChildZavTrauma(Lead(w->action_unit_index))) {
        SlgFukidashi_SetSerifu(w->action_unit_index, -1, 0, 28);
        w->end_fukidashi = 1;
    }
    if (candidate >= 0) {
        SlgFukidashi_SetSerifu(candidate, -1, 0, 21);
        w->end_fukidashi = 1;
    }
    Next(_pturn_end_fukidashi_wait);
    return 0;
}

// Holds the balloons for 1.5 seconds, or less if decide is pressed once 0.3 seconds have passed.
// On a computer turn decide reads as pressed, so the hold ends at the first frame at or past 0.3.
// With no balloon there is no hold at all.
int _pturn_end_fukidashi_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (w->end_fukidashi) {
        w->end_fukidashi_timer += gGetDT();
        const bool pushed = w->end_fukidashi_timer >= 0.3f && SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0);
        if (w->end_fukidashi_timer < 1.5f && !pushed) return 0;
    }
    // Clears the lines of all units, not just those set in the step before, so nothing is left
    // over when the deaths begin.
    for (int u = 0; u < UNIT_MAX; u++) SlgFukidashi_ResetSerifu(u);
    Next(_pturn_unit_dead_start);
    return 0;
}

// Without a defeated unit the event and the death task are both skipped. Otherwise the death
// events get their chance before any unit is taken off the field.
int _pturn_unit_dead_start(void*) {
    if (_dead_check() < 0) {
        Next(_pturn_getitem_check);
        return 0;
    }
    SlgGame_DeadEventCheck();
    Change(_pturn_unit_dead_event);
    return 0;
}

int _pturn_unit_dead_event(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (gEventCheck(1) == 1) {
        // The event id is read while the event is still running, so the flag is already known when
        // gEventCheck stops reporting 1.
        if (gEventGetCurrentEventID() == EVENT_DIR_SKIP) w->is_dir_skip = 1;
        return 0;
    }
    if (!w->is_dir_skip) {
        // The handle is kept in the turn work so that _pturn_unit_dead_wait can tell when the
        // whole loop over the defeated is done.
        w->dead_task = SlgTask_AddTaskMain(DEAD_TASK_PRIORITY, _dead_exec_init, w, nullptr);
        Change(_pturn_unit_dead_wait);
        return 0;
    }
    // The event has ended the battle: the defeated only leave their drops.
    SlgGame_SetEndEventFlag(1);
    for (int u = 0; u < UNIT_MAX; u++)
        if (DefeatedThisTurn(u)) AddDrops(u);
    Change(_pturn_exit);
    return 0;
}

// Waits for the death task, then takes the fallen out of the turn order. Deleting only now keeps
// the order unchanged while the death scenes play.
int _pturn_unit_dead_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (DeadTaskRuns(w)) return 0;
    for (int u = 0; u < UNIT_MAX; u++) {
        const SLGUNIT_WORK* uw = SlgUnit_GetUnitWork(u);
        if (uw && uw->bDeadTurn && uw->bDeadEnd) SlgTurn_DeleteUnit(u);
    }
    Next(_pturn_getitem_check);
    return 0;
}

// Entry of the death task. It loops through set, main, wait and dialog_wait, one unit per round,
// with dead_unit as the loop counter.
int _dead_exec_init(void* data) {
    W(data)->dead_unit = 0;
    Next(_dead_exec_set);
    return 0;
}

int _dead_exec_set(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Zero holds only on the first round, since _dead_exec_dialog_wait increments dead_unit before
    // coming back here; the follow modes are thus switched off once per task.
    if (w->dead_unit == 0) CameraFollowModes(0);
    int u = w->dead_unit;
    while (u < UNIT_MAX && !DefeatedThisTurn(u)) u++;
    // No defeated unit is left from dead_unit upward: the camera modes are restored and the task
    // ends, which releases the waiting main task.
    if (u >= UNIT_MAX) {
        CameraFollowModes(1);
        return 1;
    }
    w->dead_unit = static_cast<short>(u);
    if (u == w->unit_index) w->is_win_stop = 1;
    SlgSupport_RneGridEfctAllDispOff(u);
    SlgCursor_SetUnitPos(u);
    const int type = SlgUnit_GetUnitType(u);
    if (type == SLGUNIT_TYPE_PLAYER || type == SLGUNIT_TYPE_ALLY) {
        const int chara = Lead(u);
        if (SlgCalc_CheckRealDead(u)) {
            SlgData_SetDeadType(chara, 2);
            SlgData_SetDeadStage(chara, SlgGameWork_GetStageID());
            SlgData_SetDeadMap(chara, SlgGameWork_GetMapID());
            SlgMenu_EquipAllRemove(chara);
            SerifuMessageSet(u, 15);
        } else {
            SerifuMessageSet(u, 16);
        }
    } else if (PlayerUnit(SlgUnit_GetTurnAttackedUnit(u))) {
        AddDrops(u);
    }
    Change(_dead_exec_main);
    return 0;
}

// Starts everything that shows the unit going: death magic, form change, and a death effect or a
// fade. It holds until the spoken line of a player or ally has ended, or until a treasure box has
// finished its own effect. _dead_exec_wait then waits for whatever was started.
int _dead_exec_main(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->dead_unit;
    const int type = SlgUnit_GetUnitType(u);
    if ((type == SLGUNIT_TYPE_PLAYER || type == SLGUNIT_TYPE_ALLY) && IsSerifuMessageRunning()) return 0;
    if (SlgUnit_GetSpecialObjType(u) == 3 && !SlgUnit_CheckTreasureBoxEfctEnd(u)) return 0;
    const bool swallowed = SlgUnit_CheckStatus(u, STATUS_SWALLOWED) != 0;
    const bool riding = SlgUnit_IsRideOn(u) != 0;
    // A unit with a death magic casts it from its own cell as it falls.
    const int dead_magic = SlgUnit_GetDeadMagicID(u);
    SLGGRID_POS cell;
    SlgUnit_GetPos(u, &cell);
    // The rune task is optional. With no death magic, or no start data for it, rune_task becomes
    // null and the wait step passes over it.
    SLG_RUNE_WORK* start = dead_magic ? SlgRune_SetStartInfo(SPHERE_DEAD_MAGIC, dead_magic, u, &cell, -1) : nullptr;
    w->rune_task = start ? SlgTask_AddTaskMain(SLG_RUNE_TASK_PRI, SlgRune_TaskStart, start, nullptr) : nullptr;
    SubCharacter* sc = SlgUnit_GetSCP(u, 0);
    // A swallowed unit gets neither the death effect nor the fade.
    w->is_dead_efct = sc && SlgDeadEfctCheckExist(sc) && !swallowed;
    const int change_to = SlgData_GetDeadMonsterID(Lead(u));
    // Kept at file scope because the wait step needs it on later frames. It is set anew for each
    // unit, so one unit's form change cannot carry over to the next.
    dead_change = change_to != 0;
    if (dead_change) SlgUnit_UnitDeadChangeStart(u, change_to);
    if (w->is_dead_efct) {
        SlgDeadEfctStart(sc);
        // The mount is faded separately as index 1: over 1.0 second beside a death effect, over
        // 0.5 together with the rider's own fade.
        if (riding) SlgUnit_SetAlphaAnime(u, 1, 1.0f, 0.0f, 1.0f);
    } else if (!swallowed) {
        SlgUnit_SetAlphaAnime(u, 0, 1.0f, 0.0f, 0.5f);
        gSoundSECall(116);
        if (riding) SlgUnit_SetAlphaAnime(u, 1, 1.0f, 0.0f, 0.5f);
    }
    SlgUnit_SuikomiReset(u);
    Change(_dead_exec_wait);
    return 0;
}

int _dead_exec_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->dead_unit;
    // The checks run in order, and each returns until its part is done: the magic, the form
    // change, then either the fade or the effect. Only after all of them is the unit closed with
    // SlgUnit_DeadEnd.
    if (w->rune_task && SlgTask_IsWait(w->rune_task)) return 0;
    w->rune_task = nullptr;
    if (dead_change && SlgUnit_IsAlphaAnime(u, 2)) return 0;
    if (!w->is_dead_efct && SlgUnit_IsAlphaAnime(u, 0)) return 0;
    if (w->is_dead_efct && !SlgDeadEfctCheckEnd(SlgUnit_GetSCP(u, 0))) return 0;
    // The form change is finished before SlgUnit_DeadEnd closes the unit.
    if (dead_change) SlgUnit_UnitDeadChangeEnd(u);
    dead_change = 0;
    SlgUnit_DeadEnd(u);
    // Only player units get a dialog. The dead state in the character data selects between the
    // retire and the death text.
    if (PlayerUnit(u)) {
        if (SlgData_IsDead(Lead(u)) == 0)
            gEventDialogAddNakamaRetire(Lead(u));
        else
            gEventDialogAddNakamaDead(Lead(u));
    }
    Change(_dead_exec_dialog_wait);
    return 0;
}

int _dead_exec_dialog_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (gEventDialogExec() == 1) return 0;
    // Moves past the unit just handled so that the search in _dead_exec_set goes on from the next
    // slot.
    w->dead_unit++;
    Next(_dead_exec_set);
    return 0;
}

// Builds the turn's item list from treasure boxes and defeated units. It tests bDeadTurn alone,
// because the death task has already finished these units and DefeatedThisTurn would no longer
// find them.
int _pturn_getitem_check(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    w->get_item_count = 0;
    for (int u = 0; u < UNIT_MAX; u++) {
        const SLGUNIT_WORK* uw = SlgUnit_GetUnitWork(u);
        if (!uw || !uw->bDeadTurn) continue;
        const int k = SlgUnit_GetTurnAttackedUnit(u);
        const int type = SlgUnit_GetUnitType(u);
        STAGE_ITEM_DATA* box = SlgUnit_GetSpecialObjType(u) == 3 ? SlgStage_GetTreasureBoxItemData(u) : nullptr;
        if (box) {
            // The box is marked as taken whoever opened it, but its contents are listed only for a
            // player unit.
            SlgStage_SetTreasureBoxGetFlag(u);
            if (!PlayerUnit(k)) continue;
            for (int i = 0; i < box->item_kind_nums; i++) {
                const STAGE_ITEM_KIND* kind = SlgStage_GetItemKind(box, i);
                if (kind) AddGetItem(w, kind->item_id, kind->item_nums & 0xFF);
            }
        } else if ((type == SLGUNIT_TYPE_ENEMY || type == SLGUNIT_TYPE_SPOBJ) && PlayerUnit(k)) {
            const int chara = Lead(u);
            // The sphere makes every drop certain only if the turn included an attack; a defeat by
            // rune alone keeps the normal chances.
            const bool sure = SlgUnit_IsEquipSphere(k, SPHERE_DROP_SURE) && (w->status & SLG_PTURN_ACT_ATTACK);
            // Each of the four slots is rolled on its own, so one enemy can leave several items or
            // none. With a chance of 30, a roll of 29 drops the item and a roll of 30 does not.
            for (int slot = 0; slot < 4; slot++) {
                const int id = SlgData_GetDropItemID(chara, slot);
                const int n = SlgData_GetDropItemNums(chara, slot);
                if (id <= 0 || n <= 0) continue;
                const int chance = sure ? 100 : SlgData_GetDropItemProbability(chara, slot);
                if (Rand(100) < chance) AddGetItem(w, id, n);
            }
        }
    }
    if (w->get_item_count == 0) {
        Next(_pturn_exp_init);
        return 0;
    }
    w->get_item_counter = 0;
    Next(_pturn_getitem_main_start);
    return 0;
}

// Hands out the list one dialog at a time: it starts a dialog, leaves for _pturn_getitem_main_end,
// and comes back for the next entry until the list is used up.
int _pturn_getitem_main_start(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    while (w->get_item_counter < w->get_item_count) {
        // The counter advances before the dialog starts, so coming back from it cannot give the
        // same item twice.
        const int i = w->get_item_counter++;
        const int n = static_cast<unsigned char>(w->get_item_nums[i]);
        SlgGameWork_AddStageItem(w->get_item_id[i], n);
        if (n > 0) {
            gEventDialogAddItemGet(w->get_item_id[i], n);
            Change(_pturn_getitem_main_end);
            return 0;
        }
    }
    Next(_pturn_exp_init);
    return 0;
}

int _pturn_getitem_main_end(void*) {
    if (gEventDialogExec() == 1) return 0;
    Next(_pturn_getitem_main_start);
    return 0;
}

// ---------------------------------------------------------------------------
// The end of a unit's turn: experience, the move after acting, facing and
// the turn's close.

int _pturn_exp_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    bool shown = false;
    int first_up = -1;
    for (int u = 0; u < UNIT_MAX; u++) {
        if (!SlgUnit_GetUnitWork(u)) continue;
        const int t = SlgUnit_GetTurnExp(u);
        // Level-ups are tested before SlgUnit_AddExp changes the unit's experience. first_up only
        // decides the branch and where the cursor goes first; _pturn_levelup searches again from
        // slot 0.
        if (SlgUnit_IsLevelUp(u) && first_up < 0) first_up = u;
        SlgUnit_AddExp(u, t);
        if (t != 0) {
            SlgNumber_Start(u, t, SLG_NUMBER_TYPE_EXP, 0);
            // Clearing the turn's experience keeps it from being paid again.
            SlgUnit_SetTurnExp(u, 0);
            shown = true;
        }
        SlgGameWork_AddTotalExp(t);
    }
    w->levelup_index = 0;
    w->levelup_task = nullptr;
    // The pause gives the experience numbers time on screen. Without any number the step sets the
    // continue flag instead.
    if (shown) SlgTask_SetWaitTime(GetCommonWaitTime(1.0f));
    if (first_up >= 0) {
        CameraFollowModes(0);
        SlgCursor_SetUnitPos(first_up);
        Change(_pturn_levelup);
    } else {
        CameraFollowModes(1);
        SlgCursor_SetUnitPos(w->unit_index);
        Change(_pturn_remove_init);
    }
    if (!shown) SlgTask_SetContinue(1);
    return 0;
}

// Body of the small waiting task: it ends once the level-up text of the unit stored in the task is
// over.
int _pturn_levelup_wait_func(void*) { return SlgMenu_StrLevelUpEndCheck(SlgTask_GetUnitIndex()) ? 1 : 0; }

// Shows level-ups one after another. Each call returns while the previous display's waiting task
// runs, then searches from levelup_index for the next unit with a gained level. With units 3 and 7
// levelled, the index goes 0, 4, 8 and the following search ends the step.
int _pturn_levelup(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    SLGTASK* shown = static_cast<SLGTASK*>(w->levelup_task);
    if (TaskRuns(shown, {_pturn_levelup_wait_func})) return 0;
    int u = w->levelup_index;
    while (u < UNIT_MAX && !(SlgUnit_GetUnitWork(u) && SlgUnit_GetUpLevel(u) > 0)) u++;
    if (u >= UNIT_MAX) {
        CameraFollowModes(1);
        SlgCursor_SetUnitPos(w->unit_index);
        Next(_pturn_remove_init);
        return 0;
    }
    SlgMenu_StrLevelUpStart(u, 0);
    w->levelup_index = static_cast<short>(u + 1);
    SLGTASK* t = SlgTask_AddTaskMain(0, _pturn_levelup_wait_func, w, nullptr);
    // The waiting task reads its unit from the task itself, because levelup_index already points
    // past it.
    SlgTask_SetUnitIndex(t, u);
    w->levelup_task = t;
    SlgCursor_SetUnitPos(u);
    gSoundSECall(113);
    gSoundMuteTime(2.0f);
    // Status 0x10000000 changes the last argument of the motion call, so it has to be read before
    // it is cleared.
    if (SlgUnit_CheckStatus(u, 0x10000000)) {
        SlgUnit_ChangeMotionForChara(u, 0, 61, 8);
        SlgUnit_SetStatus(u, 0x10000000, 0);
    } else {
        SlgUnit_ChangeMotionForChara(u, 0, 61, 0);
    }
    SlgUnit_SetStatus(u, 0x0FF80000, 0);
    SlgUnit_SetStatus(u, 0x4000000, 0);
    const int e = SlgBtlCommonEfctStartEfct(19);
    SlgBtlCommonEfctSetSourceChara(e, SlgUnit_GetSCP(u, 0));
    SlgUnit_ReserveChangeNeutralJointMotion(u, 0, 8);
    return 0;
}

// Offers a second move after acting. It needs skill parameter 25, at least one point of movement
// left, no wait command and none of the blocking status bits. With a move power of 5 and a
// move_cost of 3, the area is shown for the remaining 2.
int _pturn_remove_init(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    const int remaining = SlgUnit_GetMovePower(u) - w->move_cost;
    if (u >= 0 && SlgUnit_GetSkillParam(u, 25, 0) && remaining >= 1 && !(w->status & SLG_PTURN_ACT_WAIT) &&
        !SlgUnit_CheckStatus(u, 0xA0AE0000)) {
        SlgUnit_MoveAreaDispSwitch_ForRemove(u, 1, remaining);
        SlgPTurn_CursorDisp(1);
        SlgPTurn_CursorLock(0);
        w->is_remove = 1;
        Change(_pturn_remove_atselect);
        return 0;
    }
    Next(_pturn_remove_exit);
    return 0;
}

// Picks the target cell of the second move. A player steers the cursor, and cancel only brings it
// back to the unit; a computer unit takes re_move_gpos from its AI result.
int _pturn_remove_atselect(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    if (!IsAI(w)) SlgPTurn_UnitSelectPad(w);
    if (!IsAI(w) && SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) {
        SlgCursor_SetUnitPos(u);
        return 0;
    }
    if (!SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) return 0;
    const SLGGRID_POS target = IsAI(w) ? w->ai_result_work.re_move_gpos : *SlgCursor_GetPos();
    if (SlgUnit_CheckEnableMove(u, &target)) {
        SlgPTurn_SECall(9);
        SlgFukidashi_AllClear();
        SlgUnit_MoveSet(u, &target);
        SlgPTurn_CursorDisp(0);
        SlgPTurn_CursorLock(1);
        SlgUnit_MoveAreaDispSwitch_ForRemove(u, 0, 0);
        Change(_pturn_remove_wait);
        return 0;
    }
    SlgPTurn_SECall(15);
    // A refused cell leaves a player in this step to choose again. A computer unit would repeat
    // the same cell every frame, so it gives up the move and goes on.
    if (IsAI(w)) {
        SlgUnit_MoveAreaDispSwitch_ForRemove(u, 0, 0);
        Change(_pturn_remove_exit);
    }
    return 0;
}

int _pturn_remove_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgUnit_MoveEnd(w->unit_index)) return 0;
    SlgCursor_ResetAreaLimit();
    Next(_pturn_remove_exit);
    return 0;
}

// Decides whether the unit still gets to choose a facing. With one of the status bits in
// 0xA0240000 it goes straight to the turn-end status changes.
int _pturn_remove_exit(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    if (SlgUnit_CheckStatus(u, 0xA0240000)) {
        SlgUnit_SetUnitColorFlagAll(0);
        Next(_pturn_end_status_change);
        return 0;
    }
    if (!(IsAI(w) && SlgAI_IsSpObj(u))) SlgCursor_SetUnitPos(u);
    Next(_pturn_dir_select_pre);
    return 0;
}

int _pturn_dir_select_pre(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    SlgFukidashi_AllClear();
    // The same test as in _pturn_remove_exit with the bit 0x00800000 added, so a unit with only
    // that bit passes there and skips the facing here.
    if (SlgUnit_CheckStatus(w->unit_index, 0xA0A40000)) {
        SlgUnit_SetUnitColorFlagAll(0);
        Next(_pturn_end_status_change);
        return 0;
    }
    Next(_pturn_dir_select);
    return 0;
}

// Turns the unit until the facing is confirmed. The player uses the direction pad once menu 0 has
// closed; a computer unit gets its direction from the AI and confirms in the same call.
int _pturn_dir_select(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    const bool sp_obj = IsAI(w) && SlgAI_IsSpObj(u);
    int d = -1;
    if (IsAI(w)) {
        if (sp_obj) {
            d = w->ai_result_work.wait_dir;
        } else {
            SLGGRID_POS pos;
            SlgUnit_GetPos(u, &pos);
            d = SlgAI_GetDir(u, &pos);
        }
    } else {
        if (!SlgMenu_IsEnd(0)) return 0;
        d = SlgPad_GetDir(gPadPush(0));
    }
    // A value outside 0 to 3 means no direction was given, and the unit keeps its facing.
    if (d >= 0 && d <= 3) {
        if (!IsAI(w) && d != SlgUnit_GetDir(u)) SlgPTurn_SECall(130);
        SlgUnit_SetDir(u, d);
    }
    if (SlgPTurn_PadPushF(w, 0, KEY_DECIDE, 0)) {
        SlgPTurn_SECall(131);
        if (!sp_obj) {
            SlgUnit_ChangeDirForBattle(u, SlgUnit_GetDir(u));
            SlgPTurn_SetTimePadWaitNoPause(1.0f);
        }
        Change(_pturn_dir_select_wait);
        return 0;
    }
    if (IsAI(w) || !SlgPTurn_PadPushF(w, 0, KEY_CANCEL, 1)) return 0;
    if (w->is_remove) {
        // The second move is chosen again from where it began.
        SlgUnit_ResetPos(u);
        SlgUnit_ResetMoveGridAttributeChange(u);
        SlgCursor_SetUnitPos(u);
        Change(_pturn_remove_init);
    } else if (!(w->status & 0x1E3E)) {
        w->status &= ~static_cast<u_int>(SLG_PTURN_ACT_WAIT);
        Change(_pturn_command_init);
    }
    return 0;
}

int _pturn_dir_select_wait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    // Calls the sound directly because SlgPTurn_SECall stays silent on a computer turn.
    if (IsAI(w) && !SlgAI_IsSpObj(w->unit_index)) gSoundSECall(131);
    Next(_pturn_end_status_change);
    return 0;
}

// Applies what the end of a turn does to the unit: unite, leave and love points, status updates
// and the effect of its cell. The damage work is prepared first and the damage tasks are sorted
// last, so that the exec step can wait for them.
int _pturn_end_status_change(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    const int u = w->unit_index;
    SlgUnit_AddDamageWorkInit();
    // Cleared first because a defeated unit starts no support effect below, and the next step
    // would otherwise look at an old handle.
    w->support_task = nullptr;
    if (!SlgUnit_CheckStatus(u, 0x8A40000)) SlgUnite_UpdateUnitePoint(u);
    SLGGRID_POS pos;
    SlgUnit_GetPos(u, &pos);
    if (pos.v == w->old_gpos.v && pos.h == w->old_gpos.h) {
        // Ending on old_gpos adds leave points only if nothing but these bits is set. A status of
        // 0x20100 (begun, wait) counts as idle; 0x20102 contains an attack and resets the points
        // instead.
        const u_int only_wait = SLG_PTURN_ACT_MOVE | SLG_PTURN_ACT_WAIT | SLG_PTURN_ACT_MOVE_FIXED | SLG_PTURN_ACT_BEGUN;
        if (!(w->status & ~only_wait) && !SlgUnit_CheckStatus(u, 0xA40000))
            SlgCalc_AddLeavePoint(u);
        else
            SlgCalc_ResetLeavePoint(u);
    } else {
        SlgCalc_AddLovePointAfterTurn(u);
        SlgCalc_ResetLeavePoint(u);
    }
    if (!SlgUnit_CheckStatus(u, STATUS_DEFEATED)) {
        SlgUnit_UpdateStatus_TurnEnd(u);
        w->support_task = SlgSupport_RneGridEfct(u, 1);
        SlgMenu_SetHelpCloseMessage();
        SlgMenu_SetUnitInfoDisp(0);
    }
    SlgUnit_GridAttribute_TurnEnd(u);
    SlgUnit_SortDamageTask();
    Next(_pturn_end_status_change_subwait);
    return 0;
}

int _pturn_end_status_change_subwait(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (SlgTask_IsRunning(w->support_task)) {
        SlgTask_SetWaitTime(0.1f);
        return 0;
    }
    Next(_pturn_end_status_change_exec);
    return 0;
}

// Checks for deaths a second time, since the turn-end changes can defeat units too. They go
// through the same death task, but the chain then leads to _pturn_exit and not back to the item
// and experience steps.
int _pturn_end_status_change_exec(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (SlgNumber_IsDispAll() || SlgUnit_IsRunningDamageTask()) return 0;
    if (_dead_check() < 0) {
        Next(_pturn_exit);
        return 0;
    }
    w->dead_task = SlgTask_AddTaskMain_WaitTime(DEAD_TASK_PRIORITY, _dead_exec_init, w, nullptr, 0.0f);
    Change(_pturn_end_status_change_wait);
    return 0;
}

int _pturn_end_status_change_wait(void* data) {
    if (DeadTaskRuns(W(data))) return 0;
    Next(_pturn_exit);
    return 0;
}

// Last step of the chain. The cursor's area limit is lifted in any case, but a task without
// is_true_end stops there and leaves turn order and totals untouched.
int _pturn_exit(void* data) {
    SLG_P_TURN_WORK* w = W(data);
    if (!SlgMenu_IsEnd(0)) return 0;
    SlgCursor_ResetAreaLimit();
    if (!w->is_true_end) return 1;
    SlgMenu_ClearUniteFlag();
    if (w->status & SLG_PTURN_ACT_UNITE) SlgUnite_ResetUnitePoint(w->unite_id);
    // A started chant hands its magic id to the turn order along with the unit; every other turn
    // passes -1 for no magic.
    if (w->status & SLG_PTURN_ACT_CHANT_START)
        SlgTurn_SetCurrentTurnEnd(w->unit_index, w->magic_id);
    else
        SlgTurn_SetCurrentTurnEnd(w->action_unit_index, -1);
    SlgGameWork_AddTurnTotalEnemyDamage();
    SlgGameWork_AddTurnTotalFriendDamage();
    SlgGameWork_AddTurnTotalRecover();
    const int u = w->unit_index;
    if (PlayerUnit(u)) {
        // A rune counts as an attack only when its effect type is 2. The turn adds one to the
        // attack total at most, even if several of these conditions hold.
        const bool rune_attack = (w->status & SLG_PTURN_ACT_RUNE) && gSlgMagicGetEfctType(w->magic_id, 1) == 2;
        if ((w->status & (SLG_PTURN_ACT_ATTACK | SLG_PTURN_ACT_UNITE)) || rune_attack)
            SlgGameWork_AddTotalAttackNum(1);
        SLGGRID_POS pos;
        SlgUnit_GetPos(u, &pos);
        if (SlgUnit_GetGridAttributeType(u, &pos) == 1) SlgGameWork_AddGoodAtrTurn();
    }
    return 1;
}
