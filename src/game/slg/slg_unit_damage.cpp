/*
 * Plays turn damage as chains of battle tasks, one queue per unit in local_damage_work.
 * SlgUnit_AddDamageTask fills a queue with paused tasks; SlgUnit_SortDamageTask puts the entries
 * in kind order, may append a hidden-power entry and releases the first. From there
 * damage_task_start shows an entry and damage_task_wait finishes it and releases the next; after
 * two or more numbers damage_task_total and damage_task_last close with the sum. A queue that runs
 * empty is cleared for the next batch. SlgUnit_AddDamageWorkInit belongs before a batch is filled,
 * since it deletes whatever is queued.
 */
#include "src/game/slg/slg_unit_damage.h"

#include <cstring>

#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/sys/g_dt.h"

namespace {

// Indexed by unit index; a running task finds its queue through the unit index stored in it.
SLGUNIT_DAMAGEWORK local_damage_work[SLGUNIT_MAX];
// Time summed by SlgUnit_IsRunningDamageTask since the last reset.
float debug_timer;

constexpr int SKILL_HIDDEN_POWER = 24;
constexpr int MOTION_RECOVER = 39;

// Common effects of the element under the unit, attributes 1..5 (fire,
// wind, earth, thunder, water).
constexpr int GRID_DAMAGE_EFCT[5] = {6, 8, 10, 12, 14};
constexpr int GRID_RECOVER_EFCT[5] = {5, 7, 9, 11, 13};

// Kinds 1 and 2 fall in neither range, so the clearing entries show no number and play no
// reaction.
bool IsDamage(int type) { return type >= SUNIT_TASKTYPE_DAMAGE_START && type < SUNIT_TASKTYPE_RECOVER_START; }
bool IsRecover(int type) { return type >= SUNIT_TASKTYPE_RECOVER_START && type < SUNIT_TASKTYPE_MAX; }

// Forgets the task handles without killing them, so tasks still alive must be killed first, as
// SlgUnit_DeleteDamageTask does.
void ClearWork(SLGUNIT_DAMAGEWORK* dw) {
    std::memset(static_cast<void*>(dw), 0, sizeof *dw);
    dw->efct_index = -1;
}

void ClearAll() {
    for (SLGUNIT_DAMAGEWORK& dw : local_damage_work) ClearWork(&dw);
}

// One entry has played; the queue that empties starts afresh, so that a
// next batch counts its own entries and total.
void PlayedOne(SLGUNIT_DAMAGEWORK* dw) {
    // Clearing also resets counter and the handles, so damage_task_wait finds no next task after
    // the last entry.
    if (--dw->nums <= 0) ClearWork(dw);
}

int damage_task_start(void* data);
int damage_task_wait(void* data);
int damage_task_total(void* data);
int damage_task_last(void* data);

// Works only inside a battle task whose unit index was set, as SlgUnit_AddDamageTask does right
// after adding it.
SLGUNIT_DAMAGEWORK* RunningWork() {
    const int unit = SlgTask_GetUnitIndex();
    return unit >= 0 && unit < SLGUNIT_MAX ? &local_damage_work[unit] : nullptr;
}

// The grid effect of kinds 3 and 6: on the unit's cell, and once more on
// each other cell of its footprint that has the same element.
int StartGridEfct(int unit, const int* table) {
    SLGGRID_POS gpos;
    SlgUnit_GetPos(unit, &gpos);
    const int attr = SlgUnit_GetUnitGridAttribute(unit, &gpos);
    // Element 3 picks table[2]: effect 10 for damage, 9 for recovery. Other values than 1..5 start
    // nothing.
    if (attr < 1 || attr > 5) return -1;
    const int efct = table[attr - 1];
    const int index = SlgBtlCommonEfctStartEfct(efct);
    SlgBtlCommonEfctSetGridPos(index, gpos.v, gpos.h);
    const SLGUNIT_AREA* area = SlgUnit_GetUnitAreaDataFromIndex(unit);
    for (int i = 0; area && i < area->grid_nums; i++) {
        const SLGGRID_POS p = {static_cast<s8>(gpos.v + area->gpos[i].v), static_cast<s8>(gpos.h + area->gpos[i].h)};
        if ((p.v == gpos.v && p.h == gpos.h) || SlgGrid_GetGridAttribute(&p) != attr) continue;
        SlgBtlCommonEfctSetGridPos(SlgBtlCommonEfctStartEfct(efct), p.v, p.h);
    }
    // Only the index of the effect on the unit's own cell is kept; those on further cells are not
    // tracked.
    return index;
}

int StartEfct(int unit, int type) {
    int efct = -1;
    switch (type) {
    case SUNIT_TASKTYPE_BADSTATUS_CLEAR: efct = 22; break;
    case SUNIT_TASKTYPE_GOODSTATUS_CLEAR: efct = 21; break;
    case SUNIT_TASKTYPE_GRID_DAMAGE: return StartGridEfct(unit, GRID_DAMAGE_EFCT);
    case SUNIT_TASKTYPE_GRID_RECOVER: return StartGridEfct(unit, GRID_RECOVER_EFCT);
    case SUNIT_TASKTYPE_POISON: {
        const int index = SlgBtlCommonEfctStartEfct(2);
        zuFVec pos;
        SlgUnit_GetWorldPos(unit, 0, &pos);
        // Shifts the effect by half the model height: a height of 40 takes 20 off y.
        pos.y -= static_cast<float>(SlgData_GetModelHeight(SlgUnit_GetCharaID(unit, 0))) * 0.5f;
        SlgBtlCommonEfctSetWorldPos(index, &pos);
        return index;
    }
    case SUNIT_TASKTYPE_SUIKOMI: {
        const int index = SlgBtlCommonEfctStartEfct(16);
        // The status parameter is the unit index of the swallower, so the effect is tied to its
        // scene character and not to the victim's.
        const int holder = SlgUnit_GetStatusParam(unit, SLG_STATUS_SUIKOMI);
        SlgBtlCommonEfctSetSourceChara(index, SlgUnit_GetSCP(holder, 0));
        return index;
    }
    case SUNIT_TASKTYPE_SUN_LIGHT: efct = 20; break;
    case SUNIT_TASKTYPE_HIDDEN_POWER: efct = 17; break;
    default: return -1;
    }
    const int index = SlgBtlCommonEfctStartEfct(efct);
    SlgBtlCommonEfctSetSourceChara(index, SlgUnit_GetSCP(unit, 0));
    return index;
}

void ShowNumber(int unit, int value, int number_type, int wait_frame) {
    const bool enemy = SlgUnit_GetUnitType(unit) == SLGUNIT_TYPE_ENEMY;
    // While the lock is on, SlgUnit_AddTurnDamage leaves the turn total of an enemy unchanged;
    // recovery is not held back.
    if (enemy) SlgUnit_LockTurnDamage(unit, 1);
    SlgNumber_Start(unit, value, number_type, wait_frame);
    if (enemy) SlgUnit_LockTurnDamage(unit, 0);
}

int damage_task_start(void* data) {
    auto* prim = static_cast<DAMAGE_PRIM*>(data);
    SLGUNIT_DAMAGEWORK* dw = RunningWork();
    if (!prim || !dw) return 1;
    const int unit = SlgTask_GetUnitIndex();
    const int type = prim->type;
    if (IsDamage(type) || IsRecover(type)) {
        const bool damage = IsDamage(type);
        // With one number in the queue it gets the plain number type and settles death at once.
        // With more, the _F types are used and damage_task_total settles death after the sum.
        const bool single = dw->damage_nums == 1;
        const int number_type = damage ? (single ? SLG_NUMBER_TYPE_DAMAGE : SLG_NUMBER_TYPE_DAMAGE_F)
                                       : (single ? SLG_NUMBER_TYPE_RECOVER : SLG_NUMBER_TYPE_RECOVER_F);
        ShowNumber(unit, prim->value, number_type, 16);
        if (single && SlgUnit_GetHP(unit) < 1) SlgUnit_SetStatus(unit, SLG_STATUS_DEAD, 1);
        // A swallowed unit shows its number but plays no reaction motion.
        if (!SlgUnit_CheckStatus(unit, SLG_STATUS_SUIKOMI)) {
            if (damage)
                SlgUnit_ChangeMotionReserve(unit, SLG_MOTION_DAMAGE, 8, 8, 1, 5, 0);
            else
                SlgUnit_ChangeMotionReserve(unit, MOTION_RECOVER, 8, 8, 1, 8, 12);
        }
        // Recovery counts negative: 30 damage and then 10 recovery leave 20, which the total shows
        // as damage.
        dw->total_damage = static_cast<s16>(dw->total_damage + (damage ? prim->value : -prim->value));
    }
    dw->efct_index = static_cast<s16>(StartEfct(unit, type));
    SlgTask_SetWaitTime(type == SUNIT_TASKTYPE_SUIKOMI ? 2.0f : 1.0f);
    SlgTask_ChangeFuncMain(damage_task_wait, "damage_task_wait");
    return 0;
}

int damage_task_wait(void* data) {
    auto* prim = static_cast<DAMAGE_PRIM*>(data);
    SLGUNIT_DAMAGEWORK* dw = RunningWork();
    if (!prim || !dw) return 1;
    const int unit = SlgTask_GetUnitIndex();
    // Returning 0 keeps the task on this step until the reaction motion is over.
    if (SlgUnit_IsMotion(unit, 0)) return 0;
    if (prim->type == SUNIT_TASKTYPE_BADSTATUS_CLEAR) SlgUnit_SetStatus(unit, dw->bad_status_off, 0);
    if (prim->type == SUNIT_TASKTYPE_GOODSTATUS_CLEAR) SlgUnit_SetStatus(unit, dw->good_status_off, 0);
    // The last entry leads to the total only when two or more numbers were queued. Kinds 1, 3 and
    // 4 give damage_nums 2 and a total; kinds 1 and 3 give 1 and none. The entry stays counted in
    // nums until damage_task_last, so the queue still reads as running.
    if (dw->nums - 1 < 1 && dw->counter > 0 && dw->damage_nums >= 2) {
        SlgTask_ChangeFuncMain(damage_task_total, "damage_task_total");
        return 0;
    }
    dw->counter++;
    // The handle dies with this step: nothing may kill it later.
    prim->task = nullptr;
    PlayedOne(dw);
    // The tasks of a unit run strictly one after another: the next one stays paused until this
    // point.
    if (dw->counter < SLGUNIT_DAMAGE_PRIM_MAX && dw->prim[dw->counter].task)
        SlgTask_SetPause(dw->prim[dw->counter].task, 0);
    return 1;
}

int damage_task_total(void* data) {
    SLGUNIT_DAMAGEWORK* dw = RunningWork();
    if (!data || !dw) return 1;
    const int unit = SlgTask_GetUnitIndex();
    const int total = dw->total_damage;
    if (total < 0)
        SlgNumber_Start(unit, -total, SLG_NUMBER_TYPE_RECOVER, 8);
    else
        SlgNumber_Start(unit, total, SLG_NUMBER_TYPE_DAMAGE, 8);
    if (SlgUnit_GetHP(unit) < 1) SlgUnit_SetStatus(unit, SLG_STATUS_DEAD, 1);
    SlgTask_SetWaitTime(1.0f);
    SlgTask_ChangeFuncMain(damage_task_last, "damage_task_last");
    return 0;
}

int damage_task_last(void* data) {
    auto* prim = static_cast<DAMAGE_PRIM*>(data);
    SLGUNIT_DAMAGEWORK* dw = RunningWork();
    if (prim) prim->task = nullptr;
    if (dw) PlayedOne(dw);
    return 1;
}

// Rewrites the queue in kind order and floors grid damage at one HP; the
// net damage of the queue.
int SortWork(int unit, SLGUNIT_DAMAGEWORK* dw) {
    // One pass per kind over the slots. It sorts a copy, because writing in place would overwrite
    // entries not yet read.
    DAMAGE_PRIM sorted[SLGUNIT_DAMAGE_PRIM_MAX] = {};
    int n = 0;
    for (int type = 1; type < SUNIT_TASKTYPE_MAX; type++)
        for (int i = 0; i < SLGUNIT_DAMAGE_PRIM_MAX; i++)
            if (dw->prim[i].type == type && n < SLGUNIT_DAMAGE_PRIM_MAX) sorted[n++] = dw->prim[i];
    std::memcpy(static_cast<void*>(dw->prim), sorted, sizeof sorted);
    // Each task was given the address of its old slot; without this step it would play whichever
    // entry now lies there.
    for (int i = 0; i < n; i++)
        if (dw->prim[i].task) SlgTask_SetData(dw->prim[i].task, &dw->prim[i]);
    const int hp = SlgUnit_GetHP(unit);
    int net = 0;
    for (int i = 0; i < n; i++) {
        DAMAGE_PRIM& p = dw->prim[i];
        // The cell alone cannot kill.
        if (p.type == SUNIT_TASKTYPE_GRID_DAMAGE && p.value >= hp) p.value = static_cast<s16>(hp - 1);
        net += p.type < SUNIT_TASKTYPE_RECOVER_START ? p.value : -p.value;
    }
    return net;
}

}  // namespace

void SlgUnit_AddDamageInit() {
    ClearAll();
    debug_timer = 0.0f;
}

void SlgUnit_AddDamageQuit() {
    // Tasks are killed before the work is wiped, while their handles are still known.
    for (int i = 0; i < SLGUNIT_MAX; i++) SlgUnit_DeleteDamageTask(i);
    ClearAll();
}

void SlgUnit_AddDamageWorkInit() {
    for (int i = 0; i < SLGUNIT_MAX; i++) SlgUnit_DeleteDamageTask(i);
    debug_timer = 0.0f;
}

void SlgUnit_AddDamageTask(int unit_index, int type, int value, int wait_frame) {
    if (!SlgUnit_GetUnitWork(unit_index)) return;
    // Kinds outside 1..8 would never be sorted into play and hold the queue
    // until the time-out.
    if (type < SUNIT_TASKTYPE_BADSTATUS_CLEAR || type >= SUNIT_TASKTYPE_MAX) return;
    SLGUNIT_DAMAGEWORK* dw = &local_damage_work[unit_index];
    // The first entry of a kind wins; the value of a later one is dropped.
    for (int i = 0; i < dw->nums && i < SLGUNIT_DAMAGE_PRIM_MAX; i++)
        if (dw->prim[i].type == type) return;
    if (dw->nums >= SLGUNIT_DAMAGE_PRIM_MAX) return;
    DAMAGE_PRIM* prim = &dw->prim[dw->nums];
    // Once playing has begun, nums shrinks while later slots are still in use. With three entries
    // and one played, nums is 2 and slot 2 still holds a waiting task, which must not be
    // overwritten.
    if (prim->task) return;
    prim->type = static_cast<s8>(type);
    prim->value = static_cast<s16>(value);
    prim->wait_frame = static_cast<s8>(wait_frame);
    prim->task = SlgTask_AddTaskMain(SLG_TASK_PRI_UNIT, damage_task_start, prim, "damage_task_start");
    SlgTask_SetUnitIndex(prim->task, unit_index);
    SlgTask_SetPause(prim->task, 1);
    dw->nums++;
    if (type >= SUNIT_TASKTYPE_DAMAGE_START) dw->damage_nums++;
}

void SlgUnit_AddDamageTaskClearStatus(int unit_index, int type, u64 status) {
    if (!SlgUnit_GetUnitWork(unit_index)) return;
    SLGUNIT_DAMAGEWORK* dw = &local_damage_work[unit_index];
    // Masks add up over several calls but queue nothing; the matching entry needs its own
    // SlgUnit_AddDamageTask.
    if (type == SUNIT_TASKTYPE_GOODSTATUS_CLEAR) dw->good_status_off |= status;
    if (type == SUNIT_TASKTYPE_BADSTATUS_CLEAR) dw->bad_status_off |= status;
}

void SlgUnit_SortDamageTask() {
    for (int unit = 0; unit < SLGUNIT_MAX; unit++) {
        SLGUNIT_DAMAGEWORK* dw = &local_damage_work[unit];
        if (!SlgUnit_GetUnitWork(unit) || dw->nums <= 0) continue;
        const int net = SortWork(unit, dw);
        const int left = SlgUnit_GetHP(unit) - net;
        // Judged on the HP the queue will leave: 40 HP of 100 and a net of 25 leave 15, below 20,
        // so the skill is rolled.
        if (net >= 1 && left > 0 && left < SlgUnit_GetMaxHP(unit) / 5) {
            const int chance = SlgUnit_GetSkillParam(unit, SKILL_HIDDEN_POWER, 0);
            if (SlgRand(1, 100) < chance) SlgUnit_SetTurnFlag(unit, SLG_TURN_FLAG_HIDDEN_POWER, 1);
        }
    }
    // Must run after sorting and before the start: its entry has the highest kind, so appending it
    // keeps the order, and a queue it has just opened is started as well.
    SlgUnit_CallHiddenPowerRecover();
    SlgUnit_StartDamageTask();
}

void SlgUnit_StartDamageTask() {
    for (int unit = 0; unit < SLGUNIT_MAX; unit++) {
        const SLGUNIT_DAMAGEWORK* dw = &local_damage_work[unit];
        if (dw->nums > 0 && dw->prim[0].task) SlgTask_SetPause(dw->prim[0].task, 0);
    }
}

void SlgUnit_DeleteDamageTask(int unit_index) {
    if (unit_index < 0 || unit_index >= SLGUNIT_MAX) return;
    SLGUNIT_DAMAGEWORK* dw = &local_damage_work[unit_index];
    // Entries already played have a null handle and are skipped.
    for (DAMAGE_PRIM& p : dw->prim)
        if (p.task) SlgTask_KillTask(p.task);
    ClearWork(dw);
}

int SlgUnit_IsRunningDamageTask() {
    // Each call adds a frame's time, so calling it more than once a frame shortens the time-out.
    debug_timer += gGetDT();
    if (debug_timer >= SLGUNIT_DAMAGE_TIMEOUT) return 0;
    for (int unit = 0; unit < SLGUNIT_MAX; unit++)
        if (SlgUnit_GetUnitWork(unit) && local_damage_work[unit].nums > 0) return 1;
    return 0;
}
