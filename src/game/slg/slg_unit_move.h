// Unit move tasks: the per-unit move work and the battle tasks that walk,
// turn and jump units. Only the move work and the task forms the path
// search starts are here so far; the walk and the jump end at once without
// moving the unit's characters.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit_movecost.h"

struct gKeyControl;

struct _SLGUNIT_TELEPORT_WORK {
    s16 unit_index;
    s16 chara_type;
    float time;
    float timer;
    zuFVec at_pos;
};

struct _SLGUNIT_MOVEWORK {
    zuFVec accel;
    zuFVec vel;
    float move_timer;
    s8 route_point_nums;
    s8 move_type;   // motion set: 0, 1 or 2
    s8 move_mode;   // 0 battle move, 1 event move
    s8 se_type;
    gKeyControl* pos_key;
    gKeyControl* rot_key;
    SLGGRID_POS at_gpos;
    zuFVec at_pos;
    float at_rot_y;
    float move_time;
    SLGUNIT_MOVECOST_WORK cost_work;
    _SLGUNIT_TELEPORT_WORK teleport_work;
    SLGGRID_ATR grid_atr[SLGUNIT_PATH_MAX];
    s8 work_type;   // 0 idle, 1 walking a route, 2 turning
};
typedef _SLGUNIT_MOVEWORK SLGUNIT_MOVEWORK;

constexpr int SLG_TASK_PRI_MOVE = 4096;

SLGUNIT_MOVEWORK* SlgUnit_MoveWorkCreate();
void SlgUnit_MoveWorkDestroy(SLGUNIT_MOVEWORK* work);
SLGUNIT_MOVEWORK* SlgUnit_GetMoveWork(int unit_index);
// Destructor of a walk or turn task (data: the unit record).
int SlgUnit_MoveTaskDestructor(void* data);
// Task steps (data: the unit record): walking the path table, the warp jump.
int _move_route_func(void* data);
int _move_jump_func(void* data);
// Moves the unit's characters to `at_pos` over `time` seconds (not built yet).
void SlgUnit_MoveSetWorldPosByTime(int index, const zuFVec* at_pos, float time);
