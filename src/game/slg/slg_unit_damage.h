// Turn damage display queue: what hits a unit at the start or end of its
// turn (grid damage and recovery, poison, being swallowed, sunlight, the
// hidden power, cleared statuses) is queued per unit, sorted into a fixed
// order and played entry by entry as battle tasks: an effect, a number, a
// reaction motion and, after more than one number, the total.
#pragma once
#include "src/game/slg/slg_task.h"
#include "zu/zu_types.h"

// Entry kinds; 3..5 are damage, 6..8 recovery.
enum {
    SUNIT_TASKTYPE_NONE = 0,
    SUNIT_TASKTYPE_BADSTATUS_CLEAR = 1,
    SUNIT_TASKTYPE_GOODSTATUS_CLEAR = 2,
    SUNIT_TASKTYPE_GRID_DAMAGE = 3,
    SUNIT_TASKTYPE_DAMAGE_START = 3,
    SUNIT_TASKTYPE_POISON = 4,
    SUNIT_TASKTYPE_SUIKOMI = 5,
    SUNIT_TASKTYPE_GRID_RECOVER = 6,
    SUNIT_TASKTYPE_RECOVER_START = 6,
    SUNIT_TASKTYPE_SUN_LIGHT = 7,
    SUNIT_TASKTYPE_HIDDEN_POWER = 8,
    SUNIT_TASKTYPE_MAX = 9,
};

constexpr int SLGUNIT_DAMAGE_PRIM_MAX = 9;

struct _DAMAGE_PRIM {
    s8 type;
    s8 wait_frame;   // given by the caller; the display does not use it
    s16 value;
    SLGTASK* task;
};
typedef _DAMAGE_PRIM DAMAGE_PRIM;

struct _SLGUNIT_DAMAGEWORK {
    s16 nums;           // entries queued and not yet finished
    s16 damage_nums;    // entries of kinds 3..8 queued
    s16 counter;        // the entry now showing
    s16 total_damage;   // damage minus recovery shown so far
    s16 efct_index;     // common effect of the entry now showing, -1 none
    DAMAGE_PRIM prim[SLGUNIT_DAMAGE_PRIM_MAX];
    u64 bad_status_off;
    u64 good_status_off;
};
typedef _SLGUNIT_DAMAGEWORK SLGUNIT_DAMAGEWORK;

// Seconds the battle flow waits for the queues before it gives up.
constexpr float SLGUNIT_DAMAGE_TIMEOUT = 30.0f;

void SlgUnit_AddDamageInit();
void SlgUnit_AddDamageQuit();
// Deletes every queue and restarts the time-out before a new batch.
void SlgUnit_AddDamageWorkInit();
// Queues an entry of kind `type` (1..8) on the unit, paused until its turn;
// one entry per kind.
void SlgUnit_AddDamageTask(int unit_index, int type, int value, int wait_frame);
// Statuses the clearing entry of kind `type` (1 bad, 2 good) removes.
void SlgUnit_AddDamageTaskClearStatus(int unit_index, int type, u64 status);
// Orders every queue, rolls the hidden power and starts every unit's first entry.
void SlgUnit_SortDamageTask();
void SlgUnit_StartDamageTask();
void SlgUnit_DeleteDamageTask(int unit_index);
// 1 while some unit still has entries, until the time-out.
int SlgUnit_IsRunningDamageTask();
