// Unit move tasks: the per-unit move work and the battle tasks that change a
// unit's place or facing over several frames: walking a searched path,
// turning, the warp jump, world-position moves and teleports, stepping
// aside for a passing partner and back, being knocked aside, the protecting
// leap, cancelling a move and undoing the cell attributes a walk changed.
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
    s8 move_type;   // motion set: 0, 1 or 2; other values change no motion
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
    s8 work_type;   // 0 idle or world-position move, 1 walking a route, 2 turning
};
typedef _SLGUNIT_MOVEWORK SLGUNIT_MOVEWORK;

constexpr int SLG_TASK_PRI_MOVE = 4096;

// Teleport flags of a world-position move.
enum : u32 { SLGUNIT_MOVE_WARP_OUT = 1u, SLGUNIT_MOVE_WARP_IN = 2u };

SLGUNIT_MOVEWORK* SlgUnit_MoveWorkCreate();
void SlgUnit_MoveWorkDestroy(SLGUNIT_MOVEWORK* work);
SLGUNIT_MOVEWORK* SlgUnit_GetMoveWork(int unit_index);

// World-position moves (flag 0) and teleports (flag bit 0 warp out, else bit
// 1 warp in) of slot 0 over `time` seconds.
void SlgUnit_MoveSetWorldPos(int index, const zuFVec* at_pos, float time, u32 flag);
void SlgUnit_MoveSetWorldPosByTime(int index, const zuFVec* at_pos, float time);
void SlgUnit_MoveSetWorldPosMain(int index, const zuFVec* at_pos, float time, u32 flag);

// Turning towards a grid direction over `time` seconds; `type` picks the
// motion set (3: none, the battle turns).
void SlgUnit_ChangeDir(int unit_index, int dir, float time);
void SlgUnit_ChangeDirWithType(int unit_index, int dir, float time, int type);
void SlgUnit_ChangeDirForBattle(int unit_index, int dir);
void SlgUnit_ChangeDirMain(int unit_index, int dir, float time, int type);

// Turning towards another unit or a cell.
void SlgUnit_ChangeDirAtUnit(int source_index, int target_index, float time);
void SlgUnit_ChangeDirAtUnitWithType(int source_index, int target_index, float time, int type);
void SlgUnit_ChangeDirAtUnitForBattle(int source_index, int target_index);
void SlgUnit_ChangeDirGridPosForBattle(int source_index, const SLGGRID_POS* gpos);
void SlgUnit_ChangeDirAtUnitMain(int source_index, int target_index, float time, int type, const zuFVec* source_pos,
                                 const zuFVec* target_pos);

// 1 when the unit has no move task or its task has ended (the handle is
// then cleared), 0 while it runs.
int SlgUnit_MoveEnd(int index);
// Finishes the running move at once.
void SlgUnit_MoveCancel(int unit_index);
// Destructor of a walk or turn task (data: the unit record).
int SlgUnit_MoveTaskDestructor(void* data);

// Stepping aside for a walking partner, stepping back, being knocked aside.
void SlgUnit_MoveAwaySet(int away_index, int move_index);
void SlgUnit_MoveAwayReset(int unit_index);
void SlgUnit_AttackAwaySet(int away_index, int attack_index, int away_only);

// The protecting leap in front of a defender and back.
void SlgUnit_MoveProtectPos(int protect_index, int attack_index, int defence_index);
void SlgUnit_MoveProtectPosReset(int protect_index);
int SlgUnit_IsMoveProtect(int unit_index);

// Writes back the cell attributes the unit's last walk changed.
void SlgUnit_ResetMoveGridAttributeChange(int unit_index);

// The diagonal neighbour index of `at` seen from `base`: 0 (v-1, h-1),
// 1 (v-1, h+1), 2 (v+1, h-1), 3 (v+1, h+1); -1 for any other cell.
int GetCrossDir(const SLGGRID_POS* base, const SLGGRID_POS* at);

// Task steps started by the path search (data: the unit record): walking
// the path table, the warp jump.
int _move_route_func(void* data);
int _move_jump_func(void* data);

// The smooth start and stop of a world-position move: the acceleration that
// covers from -> to in `time` seconds, accelerating over the first half and
// braking over the second, and the velocity at time `t`.
void _get_inter_accele(zuFVec* accel, const zuFVec* from, const zuFVec* to, float time);
void _get_inter_velocity(zuFVec* vel, const zuFVec* accel, float time, float t);
