/*
 * Moves and turns units on the map: walks along a path, warp jumps, slides to a world point,
 * teleports, steps aside for partners and attacks, and protecting leaps. Each starts a task whose
 * handle sits in move_task and whose functions advance the unit's SLGUNIT_MOVEWORK on each run; a
 * function returns 0 to be called again and 1 to end. The moves share one set of timers, targets
 * and key tracks, so a new move has to wait until SlgUnit_MoveEnd gives 1 or kill the running one
 * first. A walk has its tracks built once by _move_route_func and then played by
 * _move_route_main_func, which also makes partners in the way step aside; these later step back by
 * themselves.
 */
#include "src/game/slg/slg_unit_move.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "src/game/efct/efct_chara_effect.h"
#include "src/game/g_bezier.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_option.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "zu/libc/zu_libc.h"
#include "zu/misc/zu_fmath.h"
#include "zu/sys/zu_memory.h"
#include "zu/sys/zu_system.h"

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float DEG_TO_RAD = 0.0174533f;
constexpr float SAME_ANGLE = 0.000005f;    // turns smaller than this start no task
constexpr float FOOT_STEP_TIME = 0.2f;     // one foot step sound per 0.2 s of a walk
constexpr float SPEED_UP_AFTER = 0.2f;     // the held button speeds a walk up after this
constexpr float SPEED_UP = 3.0f;
constexpr int AI_SPEED_FAST = 3;
constexpr float ROT_KEY_LEAD = 0.1f;       // a walk turns 0.1 s before reaching the cell
constexpr float AWAY_STEP = 50.0f;         // half a cell
constexpr int AWAY_FRAMES = 10;
constexpr int AWAY_SLOW_WAIT_FRAMES = 20;
constexpr float PROTECT_TIME = 0.5f;
constexpr float TURN_BATTLE_TIME = 0.1f;
constexpr float TURN_BATTLE_BACK_TIME = 0.2f;
// Walks in this mode make no foot step sounds and cannot be sped up.
constexpr int MOVE_MODE_EVENT = 1;
// Tells SlgUnit_MoveCancel how to finish: WORK_ROUTE puts the unit on its goal cell, otherwise
// only the stored direction is applied.
constexpr int WORK_IDLE = 0, WORK_ROUTE = 1, WORK_TURN = 2;
constexpr int SE_TELEPORT_OUT = 119, SE_TELEPORT_IN = 120, SE_PROTECT = 166;
constexpr int BIG_UNIT_CELLS = 4;   // a 2 x 2 unit

enum {
    MOTION_STAND = 5,
    MOTION_WALK = 8,
    MOTION_WALK_1 = 9,
    MOTION_STAND_BATTLE = 16,
    MOTION_WALK_BATTLE = 17,
    MOTION_AWAY_BACK = 25,
    MOTION_AWAY = 26,
    MOTION_JUMP_TAKE_OFF = 43,
    MOTION_JUMP_LANDING = 44,
};
constexpr int MOTION_BLEND = 5;
constexpr int JUMP_BLEND = 8;
constexpr int JUMP_TAKE_OFF_FRAMES = 45;
constexpr int JUMP_FADE_OUT_FRAMES = 5;
constexpr int JUMP_FADE_IN_FRAMES = 15;
constexpr float JUMP_HIDDEN_TIME = 1.0f;

SLGUNIT_WORK* UnitOf(void* data) { return static_cast<SLGUNIT_WORK*>(data); }

// A type without a case gives -1, which PlayMotion ignores. The battle turns pass type 3 for this:
// the unit turns while its current motion goes on.
int WalkMotion(int move_type) {
    switch (move_type) {
    case 0: return MOTION_WALK;
    case 1: return MOTION_WALK_1;
    case 2: return MOTION_WALK_BATTLE;
    default: return -1;
    }
}

int StandMotion(int move_type) {
    switch (move_type) {
    case 0:
    case 1: return MOTION_STAND;
    case 2: return MOTION_STAND_BATTLE;
    default: return -1;
    }
}

void PlayMotion(int unit, int motion, int frame) {
    if (motion >= 0) SlgUnit_ChangeMotion(unit, motion, frame);
}

// Clears both pointers so that a later call, such as the one in SlgUnit_MoveTaskDestructor after a
// finished turn, does not destroy the tracks twice.
void DestroyKeys(SLGUNIT_MOVEWORK* mw) {
    gKeyControlDestroy(mw->pos_key);
    gKeyControlDestroy(mw->rot_key);
    mw->pos_key = nullptr;
    mw->rot_key = nullptr;
}

// Clearing the handle with the task makes SlgUnit_MoveEnd report the unit as free at once.
void KillMove(SLGUNIT_WORK* w) {
    SlgTask_KillTask(w->move_task);
    w->move_task = nullptr;
}

SLGGRID_POS Add(SLGGRID_POS a, SLGGRID_POS b) {
    return {static_cast<s8>(a.v + b.v), static_cast<s8>(a.h + b.h)};
}
bool Same(SLGGRID_POS a, SLGGRID_POS b) { return a.v == b.v && a.h == b.h; }

// The cells of the unit's path, kept within its tables.
int PathNums(const SLGUNIT_WORK* w) {
    return w->path_table_nums < 0 ? 0 : (w->path_table_nums > SLGUNIT_PATH_MAX ? SLGUNIT_PATH_MAX : w->path_table_nums);
}

// The world point a unit of its size stands on at `gpos`.
void PlacePoint(int unit, const SLGGRID_POS* gpos, zuFVec* dest) {
    // A unit with area data has its own centre function, as the middle of a larger unit is not the
    // middle of its base cell.
    if (const SLGUNIT_AREA* a = SlgUnit_GetUnitAreaDataFromIndex(unit))
        a->center_func(dest, gpos, a->offset_gpos.v, a->offset_gpos.h);
    else
        SlgGrid_GetCenterWorldPos(dest, gpos);
    dest->w = 0.0f;
}

// Distance of two angles modulo a full turn.
float AngleGap(float a, float b) {
    // Angles of 3.1 and -3.1 differ by 6.2, which is more than PI, so the gap is 2 PI - 6.2, about
    // 0.083.
    float d = std::fmod(std::fabs(a - b), 2.0f * PI);
    return d > PI ? 2.0f * PI - d : d;
}

zuFVec Slot0Pos(int unit) {
    zuFVec p = {};
    SlgUnit_GetWorldPos(unit, 0, &p);
    p.w = 0.0f;
    return p;
}

// ---- Route walk --------------------------------------------------------------------------

int _move_route_main_func(void* data) {
    // One step of a walk. It updates the cell under the walker, plays both key tracks and asks
    // partners ahead to step aside; when the position track ends it snaps to the goal and ends the
    // task.
    SLGUNIT_WORK* w = UnitOf(data);
    SLGUNIT_MOVEWORK* mw = w->move_work;
    SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    // Without a model the task waits rather than ends, and SlgUnit_MoveEnd goes on giving 0.
    if (!mw || !c0->scp) return 0;
    const int unit = w->unit_index;
    float dt = gGetDT();
    mw->move_timer += dt;
    SLGGRID_POS cell = w->gpos;
    SlgGrid_GetGridPos(&cell, &c0->pos);
    SlgGrid_ChangeGridAttributeByUnit(unit, &cell);
    if (mw->move_mode != MOVE_MODE_EVENT) {
        // The timer runs on unscaled time, since dt is multiplied only further down. The remainder
        // is kept: at 0.23 a step sounds and 0.03 carries over, so the rhythm does not drift with
        // the frame rate.
        if (mw->move_timer >= FOOT_STEP_TIME) {
            SlgSound_CallAddFootSE(unit, &cell);
            mw->move_timer -= FOOT_STEP_TIME;
        }
        // Scaling dt speeds up both tracks alike, so position and facing stay matched.
        if (SlgOption_GetAISpeed() == AI_SPEED_FAST ||
            (mw->pos_key && mw->pos_key->currentTime >= SPEED_UP_AFTER && gPadPressF(0, 0)))
            dt *= SPEED_UP;
    }
    int ended = 0;
    if (gKeyControlUpdate(mw->pos_key, dt)) {
        float v[3];
        gKeyControlGetCurrentKeyValue(mw->pos_key, v);
        c0->pos = {v[0], v[1], v[2], 0.0f};
        // The result is not needed: on a route the last turn key lies before the last position
        // key, so the position track alone decides when the walk ends.
        gKeyControlUpdate(mw->rot_key, dt);
        float r = c0->rot_y;
        gKeyControlGetCurrentKeyValue(mw->rot_key, &r);
        c0->rot_y = r;
        // Partners standing where the walker is about to be step aside.
        const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaDataFromIndex(unit);
        // The centre of a unit of several cells can lie on the border between cells. The shift of
        // 5, small against half a cell of 50, makes the lookup below fall clearly on one side.
        zuFVec probe_pos = c0->pos;
        if (row && row->grid_nums > 1) {
            probe_pos.x -= 5.0f;
            probe_pos.z += 5.0f;
        }
        SLGGRID_POS probe = cell;
        SlgGrid_GetGridPos(&probe, &probe_pos);
        // Once the probe is on the goal cell nobody more is asked to step aside.
        if (row && SlgGrid_GetDist(&probe, &mw->at_gpos) != 0) {
            for (int j = 0; j < row->grid_nums; j++) {
                const SLGGRID_POS at = Add(probe, row->gpos[j]);
                const int other = SlgUnit_GetUnitIndex(&at);
                // This repeats on each run while the walker is near, but SlgUnit_MoveAwaySet turns
                // away a partner whose own move is still running, so its step is not restarted.
                if (SlgUnit_IsValidIndex(other) && other != unit && SlgUnit_IsPartner(unit, other))
                    SlgUnit_MoveAwaySet(other, unit);
            }
        }
    } else {
        // The goal values are taken as they are instead of the last track value, so the unit ends
        // exactly on its point.
        c0->pos = mw->at_pos;
        c0->rot_y = mw->at_rot_y;
        PlayMotion(unit, StandMotion(mw->move_type), MOTION_BLEND);
        const SLGGRID_POS goal = mw->at_gpos;
        SlgUnit_SetPos(unit, &goal);
        // A walk without path points has no last direction, and index -1 must not be read.
        if (mw->route_point_nums > 0) SlgUnit_SetDir(unit, w->dir_table[mw->route_point_nums - 1]);
        SlgUnit_UpdateGridStatus(&goal);
        if (mw->move_mode != MOVE_MODE_EVENT) SlgSound_StopFootSE(unit);
        DestroyKeys(mw);
        mw->work_type = WORK_IDLE;
        // Dropped before the task ends, so that SlgUnit_MoveEnd is not left with the handle of a
        // finished task.
        w->move_task = nullptr;
        ended = 1;
    }
    // Also runs after the end branch, so the snapped position and facing reach the model in the
    // same step.
    SlgUnit_SetWorldDir(unit, c0->rot_y);
    SCSetPos(c0->scp, &c0->pos);
    return ended;
}

// ---- Warp jump ---------------------------------------------------------------------------

int _move_jump_end_func(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    // Waits for the landing motion. The neutral that follows it loops and counts as finished, so
    // the wait cannot run past it. The handle stays set here; SlgUnit_MoveEnd clears it once the
    // task has stopped.
    if (SlgUnit_IsMotion(w->unit_index, 0)) return 0;
    SlgSound_StopFootSE(w->unit_index);
    return 1;
}

int _move_jump_land_func(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    const int unit = w->unit_index;
    if (SlgUnit_IsMotion(unit, 0)) return 0;
    SlgUnit_SetAlphaAnime(unit, 0, 0.0f, 1.0f, gGetFtoT(JUMP_FADE_IN_FRAMES));
    // The unit is put on its goal in the same step that starts the fade-in, so it appears there
    // and not at the place where it took off.
    if (w->move_work) {
        const SLGGRID_POS goal = w->move_work->at_gpos;
        SlgUnit_SetPos(unit, &goal);
    }
    SlgUnit_ChangeMotion(unit, MOTION_JUMP_LANDING, JUMP_BLEND);
    SlgUnit_ReserveChangeNeutralJointMotion(unit, 0, 0);
    SlgTask_ChangeFuncMain(_move_jump_end_func, "_move_jump_end_func");
    return 0;
}

int _move_jump_wait_func(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    SLGUNIT_MOVEWORK* mw = w->move_work;
    if (!mw) return 1;
    mw->move_timer += gGetDT();
    // move_timer was zeroed by _move_jump_func, so the fade-out begins 45 frames after take-off,
    // whatever the length of the motion.
    if (mw->move_timer < gGetFtoT(JUMP_TAKE_OFF_FRAMES)) return 0;
    SlgUnit_SetAlphaAnime(w->unit_index, 0, 1.0f, 0.0f, gGetFtoT(JUMP_FADE_OUT_FRAMES));
    // Delays the next function, not this one: the 5 frames of fade-out run within this second, and
    // the landing step follows after it.
    SlgTask_SetWaitTime(JUMP_HIDDEN_TIME);
    SlgTask_ChangeFuncMain(_move_jump_land_func, "_move_jump_land_func");
    return 0;
}

// ---- Turning -----------------------------------------------------------------------------

int _change_dir_main_func(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    SLGUNIT_MOVEWORK* mw = w->move_work;
    SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    if (!mw || !c0->scp) return 0;
    const int unit = w->unit_index;
    if (gKeyControlUpdate(mw->rot_key, gGetDT())) {
        float r = c0->rot_y;
        gKeyControlGetCurrentKeyValue(mw->rot_key, &r);
        c0->rot_y = r;
        SlgUnit_SetWorldDir(unit, r);
        return 0;
    }
    // _change_dir_func may have moved at_rot_y a full turn out of range to get the short way, so
    // it is normalised before it is stored.
    c0->rot_y = zuNormalizeRadian(mw->at_rot_y);
    SlgUnit_SetWorldDir(unit, c0->rot_y);
    // Riding units skip the standing motion here, just as _change_dir_func skips the walking one
    // for them.
    if (!SlgUnit_IsRideOn(unit)) PlayMotion(unit, StandMotion(mw->move_type), MOTION_BLEND);
    DestroyKeys(mw);
    w->move_task = nullptr;
    mw->work_type = WORK_IDLE;
    // SLG_DIR_INVALID marks a turn to a free angle; the grid direction then stays as it was.
    if (w->dir_table[0] != SLG_DIR_INVALID) w->dir = w->dir_table[0];
    return 1;
}

// First step of a turn: builds a track of two linear keys from the model's present angle to
// at_rot_y over move_time, then hands the task to _change_dir_main_func.
int _change_dir_func(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    SLGUNIT_MOVEWORK* mw = w->move_work;
    SubCharacter* scp = w->chara[0].scp;
    if (!mw || !scp) return 0;
    const int unit = w->unit_index;
    if (!SlgUnit_IsRideOn(unit)) PlayMotion(unit, WalkMotion(mw->move_type), MOTION_BLEND);
    DestroyKeys(mw);
    mw->rot_key = gKeyControlCreate(2, 1);
    // The turn takes the short way round.
    const float from = zuNormalizeRadian(scp->rot.y);
    // From 2.97 to -1.57 the gap is 4.54, more than PI, so the target becomes 4.71 and the unit
    // turns by 1.74 instead of going 4.54 the other way.
    if (std::fabs(mw->at_rot_y - from) > PI) mw->at_rot_y += mw->at_rot_y < from ? 2.0f * PI : -2.0f * PI;
    gKeyControlSetKeyTime(mw->rot_key, 0, 0.0f);
    gKeyControlSetKeyValue(mw->rot_key, 0, 0, from);
    gKeyControlSetKeyTime(mw->rot_key, 1, mw->move_time);
    gKeyControlSetKeyValue(mw->rot_key, 1, 0, mw->at_rot_y);
    for (int k = 0; k < 2; k++) {
        gKeyControlSetKeyInTanType(mw->rot_key, k, G_TAN_LINEAR);
        gKeyControlSetKeyOutTanType(mw->rot_key, k, G_TAN_LINEAR);
    }
    gKeyControlUpdateKeyTable(mw->rot_key);
    SlgTask_ChangeFuncMain(_change_dir_main_func, "_change_dir_main_func");
    return 0;
}

// The destructor releases the key track when the turn is killed halfway; a turn that ends by
// itself has already done so.
void StartTurn(SLGUNIT_WORK* w) {
    w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _change_dir_func, w, "_change_dir_func");
    SlgTask_SetDestructor(w->move_task, SlgUnit_MoveTaskDestructor);
}

// ---- World-position moves and teleports --------------------------------------------------

int _move_world_pos_func(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    SLGUNIT_MOVEWORK* mw = w->move_work;
    SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    if (!mw) return 1;
    const int unit = w->unit_index;
    const float dt = gGetDT();
    mw->move_timer += dt;
    // While time remains, the position is summed up from velocity times frame time, which is only
    // close to the exact path. The lines after this block therefore set at_pos itself once the
    // time is up.
    if (mw->move_timer < mw->move_time) {
        _get_inter_velocity(&mw->vel, &mw->accel, mw->move_time, mw->move_timer);
        c0->pos.x += mw->vel.x * dt;
        c0->pos.y += mw->vel.y * dt;
        c0->pos.z += mw->vel.z * dt;
        if (c0->scp) SCSetPos(c0->scp, &c0->pos);
        return 0;
    }
    c0->pos = mw->at_pos;
    if (c0->scp) SCSetPos(c0->scp, &c0->pos);
    if (c0->bMoveAway) {
        // Aside: stay until the step-aside motion is over, then step back.
        if (SlgUnit_IsMotion(unit, 0)) return 0;
        // Has to be cleared before SlgUnit_MoveAwayReset, which starts a new task through
        // StartAwayMove and kills whatever handle it finds; that would be the task now running.
        w->move_task = nullptr;
        // With bAwayOnly the unit stays aside. bAway remains set, so a later SlgUnit_MoveAwayReset
        // can still bring it back.
        if (!c0->bAwayOnly) SlgUnit_MoveAwayReset(unit);
        c0->bMoveAway = 0;
        c0->bAwayOnly = 0;
        return 1;
    }
    // An ordinary slide ends by clearing bMove, a step back by clearing bMoveAwayReset. The latter
    // blocks turns until it is cleared.
    if (c0->bMove)
        c0->bMove = 0;
    else
        c0->bMoveAwayReset = 0;
    w->move_task = nullptr;
    return 1;
}

SLGUNIT_WORK* TeleportUnit(void* data) {
    // The teleport tasks carry the teleport work as their data, unlike the other move tasks, which
    // carry the unit's work.
    auto* tw = static_cast<_SLGUNIT_TELEPORT_WORK*>(data);
    return SlgUnit_GetUnitWork(tw->unit_index);
}

// The warp effect plays by itself; this only counts its time, then places the model and frees the
// unit.
int TeleportStep(void* data, bool out) {
    auto* tw = static_cast<_SLGUNIT_TELEPORT_WORK*>(data);
    SLGUNIT_WORK* w = TeleportUnit(data);
    if (!w) return 1;
    tw->timer += gGetDT();
    if (tw->timer <= tw->time) return 0;
    // Hidden before it is placed, so that a unit warping out does not show up at at_pos.
    if (out) SlgUnit_DispSwitch(tw->unit_index, tw->chara_type, 0);
    if (SubCharacter* scp = w->chara[tw->chara_type].scp) SCSetPos(scp, &tw->at_pos);
    w->move_task = nullptr;
    return 1;
}

int _move_teleport_out_func(void* data) { return TeleportStep(data, true); }
int _move_teleport_in_func(void* data) { return TeleportStep(data, false); }

// Starts the world-position move task towards `target` over `frames` frames,
// killing any running move (stepping aside and back).
void StartAwayMove(SLGUNIT_WORK* w, const zuFVec* target, float wait_time) {
    SLGUNIT_MOVEWORK* mw = w->move_work;
    mw->at_pos = *target;
    mw->move_time = gGetFtoT(AWAY_FRAMES);
    mw->move_timer = 0.0f;
    _get_inter_accele(&mw->accel, &w->chara[0].pos, target, mw->move_time);
    // The old task goes before the new one starts, since both would advance the same timer and
    // target.
    KillMove(w);
    // With a wait the task's first run comes later, and move_timer, zeroed above, starts counting
    // only then.
    if (wait_time > 0.0f)
        w->move_task = SlgTask_AddTaskMain_WaitTime(SLG_TASK_PRI_MOVE, _move_world_pos_func, w,
                                                    "_move_world_pos_func", wait_time);
    else
        w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _move_world_pos_func, w, "_move_world_pos_func");
}

// ---- Protect leap ------------------------------------------------------------------------

int _move_protect_func(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    SLGUNIT_MOVEWORK* mw = w->move_work;
    if (!mw) return 1;
    mw->move_timer += gGetDT();
    // The leap itself is drawn by the character effect. This task only keeps move_task busy for
    // the same 0.5 s, so that SlgUnit_MoveEnd waits for the landing.
    if (mw->move_timer <= PROTECT_TIME) return 0;
    mw->move_timer = 0.0f;
    w->move_task = nullptr;
    return 1;
}

void ProtectLeap(SLGUNIT_WORK* w, const zuFVec* target, float angle) {
    const int unit = w->unit_index;
    SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    SLGUNIT_CHARAWORK* c1 = &w->chara[1];
    c0->rot_y = angle;
    if (!SlgUnit_IsRideOn(unit) || !c1->scp) {
        if (c0->scp) {
            SCSetRotY(c0->scp, angle);
            EfctCharaEffectStartProtect(c0->scp, &c0->pos, target, PROTECT_TIME);
        }
    } else if (c0->scp) {
        // The rider keeps its seat on the mount: it lands where the mount
        // lands, offset as it sits now.
        SCSetRotY(c0->scp, angle);
        SCSetRotY(c1->scp, angle);
        // Takes the present distance between mount and rider off the target. With the mount at
        // height 0, the rider at 30 and a target height of 0, the rider's goal is 0 - (0 - 30) =
        // 30.
        const zuFVec rider = {target->x - (c1->scp->pos.x - c0->scp->pos.x),
                              target->y - (c1->scp->pos.y - c0->scp->pos.y),
                              target->z - (c1->scp->pos.z - c0->scp->pos.z), 0.0f};
        EfctCharaEffectStartProtect(c0->scp, &c0->scp->pos, &rider, PROTECT_TIME);
        EfctCharaEffectStartProtect(c1->scp, &c0->pos, target, PROTECT_TIME);
    }
    // Comes after the effect calls, which are handed c0->pos as the start of the leap.
    SlgUnit_SetWorldPos(unit, 0, target);
    gSoundSECall(SE_PROTECT);
    w->move_work->move_timer = 0.0f;
    w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _move_protect_func, w, "_move_protect_func");
}

// ---- Stepping aside ----------------------------------------------------------------------

// Which sides of the away unit are closed to a step aside from the mover.
struct AwaySides {
    // Indexed by side as border_pos is, while covered is indexed by the away unit's own cells.
    bool blocked[4] = {};
    bool covered[7] = {};
    int covered_nums = 0;
};

bool OnFootprint(const SLGUNIT_AREA* row, SLGGRID_POS base, SLGGRID_POS cell) {
    for (int j = 0; j < row->grid_nums; j++)
        if (Same(Add(base, row->gpos[j]), cell)) return true;
    return false;
}

// Closes the sides where the mover started, then those its path runs on or beside, and notes which
// of the away unit's cells the path crosses. A 2 x 2 unit crossed on two or three cells has that
// result replaced from the tables.
void FindBlockedSides(int away, const SLGUNIT_WORK* aw, const SLGUNIT_AREA* arow, const SLGUNIT_WORK* mv,
                      const SLGUNIT_AREA* mrow, AwaySides* s) {
    for (int d = 0; d < 4; d++) {
        for (int i = 0; i < mrow->border_nums; i++) {
            const SLGGRID_POS p = Add(mv->gpos_bak, mrow->border_pos[d][i]);
            // The mover touches the away unit with its side d, so seen from the away unit the
            // mover stands on the opposite side.
            if (SlgUnit_GetUnitIndex(&p) == away) s->blocked[SlgMisc_GetReverseDir(d)] = true;
        }
        // The same test from the away unit's borders, which finds contact that the mover's border
        // cells can miss when the two differ in size.
        for (int i = 0; i < arow->border_nums; i++)
            if (Same(Add(aw->gpos, arow->border_pos[d][i]), mv->gpos_bak)) s->blocked[d] = true;
    }
    const int path_nums = PathNums(mv);
    for (int k = 0; k < path_nums; k++) {
        const SLGGRID_POS at = mv->path_table[k];
        for (int j = 0; j < arow->grid_nums; j++) {
            // The flag makes a cell count once even if the path crosses it several times;
            // covered_nums chooses the table below.
            if (!s->covered[j] && OnFootprint(mrow, at, Add(aw->gpos, arow->gpos[j]))) {
                s->covered[j] = true;
                s->covered_nums++;
            }
        }
        for (int d = 0; d < 4; d++)
            for (int i = 0; i < arow->border_nums; i++)
                if (OnFootprint(mrow, at, Add(aw->gpos, arow->border_pos[d][i]))) s->blocked[d] = true;
    }
    if (arow->grid_nums != BIG_UNIT_CELLS) return;
    // A 2 x 2 unit crossed on some of its cells steps off towards the rest.
    static const int two_open[4][4] = {
        // cells (a, b) with a < b -> the side left open; -1 for a diagonal pair
        {-1, 3, 1, -1}, {3, -1, -1, 0}, {1, -1, -1, 2}, {-1, 0, 2, -1}};
    static const int three_open[4][2] = {{0, 2}, {1, 2}, {0, 3}, {1, 3}};
    if (s->covered_nums == 2) {
        int cells[2], n = 0;
        for (int j = 0; j < BIG_UNIT_CELLS; j++)
            if (s->covered[j]) cells[n++] = j;
        for (bool& b : s->blocked) b = true;
        // Cells 0 and 1 covered leave side 3 open, which SlgUnit_MoveAwaySet turns into a step of
        // +50 in x. A diagonal pair gives -1, so the four sides stay closed and the caller uses
        // its fallback step.
        const int open = two_open[cells[0]][cells[1]];
        if (open >= 0) s->blocked[open] = false;
    } else if (s->covered_nums == 3) {
        int free_cell = 0;
        for (int j = 0; j < BIG_UNIT_CELLS; j++)
            if (!s->covered[j]) free_cell = j;
        for (bool& b : s->blocked) b = true;
        // The free cell touches two outer sides, and both are opened: free cell 0 gives sides 0
        // and 2, which add up to a diagonal step of -50 in x and +50 in z.
        s->blocked[three_open[free_cell][0]] = false;
        s->blocked[three_open[free_cell][1]] = false;
    }
}

// A boxed-in one-cell unit steps to a diagonal the mover does not reach;
// false when there is none.
bool FindDiagonal(const SLGUNIT_WORK* aw, const SLGUNIT_WORK* mv, const SLGUNIT_AREA* mrow, float* x, float* z) {
    bool open[4] = {true, true, true, true};
    auto close = [&](SLGGRID_POS base) {
        // Closes the diagonals that the mover's footprint covers from this base cell. GetCrossDir
        // gives -1 for cells that are not diagonal neighbours, and those close nothing.
        for (int j = 0; j < mrow->grid_nums; j++) {
            const SLGGRID_POS cell = Add(base, mrow->gpos[j]);
            const int k = GetCrossDir(&aw->gpos, &cell);
            if (k >= 0) open[k] = false;
        }
    };
    close(mv->gpos);
    const int path_nums = PathNums(mv);
    for (int k = 0; k < path_nums; k++) close(mv->path_table[k]);
    // Has to keep the order of GetCrossDir's results: index 0 is the neighbour with smaller v and
    // smaller h, index 3 the one with both larger.
    static const float diag[4][2] = {{-AWAY_STEP, AWAY_STEP}, {AWAY_STEP, AWAY_STEP}, {-AWAY_STEP, -AWAY_STEP},
                                     {AWAY_STEP, -AWAY_STEP}};
    bool found = false;
    // There is no early exit, so the last open diagonal wins: with 0 and 3 open the unit goes to
    // 3.
    for (int k = 0; k < 4; k++) {
        if (!open[k]) continue;
        *x = diag[k][0];
        *z = diag[k][1];
        found = true;
    }
    return found;
}

}  // namespace

// ---- Move work ---------------------------------------------------------------------------

SLGUNIT_MOVEWORK* SlgUnit_MoveWorkCreate() {
    auto* work = static_cast<SLGUNIT_MOVEWORK*>(zuMalloc(sizeof(SLGUNIT_MOVEWORK)));
    // Zero filling leaves null key tracks and WORK_IDLE, the state that the first move expects to
    // find.
    std::memset(static_cast<void*>(work), 0, sizeof *work);
    SlgUnit_MoveCostWorkInit(&work->cost_work);
    return work;
}

// The move work owns its cost work and its key tracks, so both are released before the memory that
// holds them.
void SlgUnit_MoveWorkDestroy(SLGUNIT_MOVEWORK* work) {
    if (!work) return;
    SlgUnit_MoveCostWorkDestroy(&work->cost_work);
    DestroyKeys(work);
    zuFree(work);
}

SLGUNIT_MOVEWORK* SlgUnit_GetMoveWork(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->move_work : nullptr;
}

// Expects the unit's work as task data, so it does not suit the teleport tasks, which carry
// another type.
int SlgUnit_MoveTaskDestructor(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    if (w && w->move_work) DestroyKeys(w->move_work);
    return 1;
}

// ---- Route walk and jump -----------------------------------------------------------------

int _move_route_func(void* data) {
    // First step of a walk: builds the tracks from path_table and dir_table. Here move_time is the
    // time for one cell. Three cells at 0.4 s give position keys at 0, 0.4, 0.8 and 1.2 and turn
    // keys at 0, 0.3, 0.7 and 1.1.
    SLGUNIT_WORK* w = UnitOf(data);
    SLGUNIT_MOVEWORK* mw = w->move_work;
    SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    if (!mw) return 1;
    if (!c0->scp) return 0;
    const int unit = w->unit_index;
    if (mw->move_mode == MOVE_MODE_EVENT) {
        const int other = SlgUnit_GetUnitIndex(&mw->at_gpos);
        const SLGUNIT_MOVEWORK* omw = SlgUnit_GetMoveWork(other);
        // Only prints both goals when another unit that is still moving holds the goal cell; the
        // walk goes on regardless.
        if (other != unit && omw && !SlgUnit_MoveEnd(other))
            zulibc::printf("%d %d %d %d\n", mw->at_gpos.v, omw->at_gpos.v, mw->at_gpos.h, omw->at_gpos.h);
    }
    const int n = PathNums(w);
    // A count above 0 also tells SlgUnit_MoveCancel that the route has been set up and has a goal
    // to finish on.
    mw->route_point_nums = static_cast<s8>(n);
    mw->move_timer = 0.0f;
    PlayMotion(unit, WalkMotion(mw->move_type), MOTION_BLEND);
    DestroyKeys(mw);
    // One key more than the path has cells: key 0 is the present position, key i + 1 belongs to
    // path_table[i].
    mw->pos_key = gKeyControlCreate(static_cast<s16>(n + 1), 3);
    mw->rot_key = gKeyControlCreate(static_cast<s16>(n + 1), 1);
    // The walk faces its first step from the start: the first turn key holds that step's direction
    // and not the model's present angle. Without a usable first direction the unit's own is taken.
    const int first_dir = n > 0 && w->dir_table[0] != SLG_DIR_INVALID ? w->dir_table[0] : w->dir;
    float deg = static_cast<float>(SlgUnit_GetDirDegree(first_dir));
    const float start[3] = {c0->pos.x, c0->pos.y, c0->pos.z};
    gKeyControlSetKeyTime(mw->pos_key, 0, 0.0f);
    gKeyControlSetKeyValue3(mw->pos_key, 0, start);
    gKeyControlSetKeyTime(mw->rot_key, 0, 0.0f);
    gKeyControlSetKeyValue(mw->rot_key, 0, 0, deg * DEG_TO_RAD);
    zuFVec at = c0->pos;
    float at_rot = deg * DEG_TO_RAD;
    // Keys of equal times would give the smooth turn no slope (a facing of
    // NaN): steps of 0.1 s or less turn half a step before the cell.
    const float lead = mw->move_time > ROT_KEY_LEAD ? ROT_KEY_LEAD : mw->move_time * 0.5f;
    float prev = deg;
    for (int i = 0; i < n; i++) {
        PlacePoint(unit, &w->path_table[i], &at);
        const float p3[3] = {at.x, at.y, at.z};
        const float t = static_cast<float>(i + 1) * mw->move_time;
        gKeyControlSetKeyTime(mw->pos_key, i + 1, t);
        gKeyControlSetKeyValue3(mw->pos_key, i + 1, p3);
        // The running angle is not wrapped: a turn is never longer than 90
        // degrees per step, so 0 -> 270 turns by -90.
        if (w->dir_table[i] == SLG_DIR_INVALID) {
            // A step without a direction takes the model's present angle. deg and prev are left
            // alone, so the next real direction is still compared with the last real one.
            at_rot = c0->scp->rot.y;
        } else {
            // Directions 270, 0, 90 are stored as 270, 360, 450, so the track turns steadily by 90
            // instead of spinning back through 180.
            const float c = static_cast<float>(SlgUnit_GetDirDegree(w->dir_table[i]));
            if (prev - c == 270.0f)
                deg += 90.0f;
            else if (prev - c == -270.0f)
                deg -= 90.0f;
            else
                deg += c - prev;
            prev = c;
            at_rot = deg * DEG_TO_RAD;
        }
        gKeyControlSetKeyTime(mw->rot_key, i + 1, t - lead);
        gKeyControlSetKeyValue(mw->rot_key, i + 1, 0, at_rot);
    }
    for (int k = 0; k <= n; k++) {
        gKeyControlSetKeyInTanType(mw->pos_key, k, G_TAN_SMOOTH);
        gKeyControlSetKeyOutTanType(mw->pos_key, k, G_TAN_SMOOTH);
        gKeyControlSetKeyInTanType(mw->rot_key, k, G_TAN_SMOOTH);
        gKeyControlSetKeyOutTanType(mw->rot_key, k, G_TAN_SMOOTH);
    }
    // The loop's last point and angle become the end values that _move_route_main_func snaps to;
    // with an empty path they are the present position and the starting angle.
    mw->at_pos = at;
    mw->at_rot_y = at_rot;
    // The tables are updated only now, when the last key and tangent are in place, and before the
    // first playing step reads them.
    gKeyControlUpdateKeyTable(mw->pos_key);
    gKeyControlUpdateKeyTable(mw->rot_key);
    SlgTask_ChangeFuncMain(_move_route_main_func, "_move_route_main_func");
    return 0;
}

// First of four jump steps: take-off, wait with fade-out, landing, end. Each hands the same task
// on with SlgTask_ChangeFuncMain, so move_task stays valid throughout.
int _move_jump_func(void* data) {
    SLGUNIT_WORK* w = UnitOf(data);
    if (!w->move_work) return 1;
    w->move_work->move_timer = 0.0f;
    SlgUnit_ChangeMotion(w->unit_index, MOTION_JUMP_TAKE_OFF, JUMP_BLEND);
    SlgTask_ChangeFuncMain(_move_jump_wait_func, "_move_jump_wait_func");
    return 0;
}

// ---- World-position moves ----------------------------------------------------------------

void _get_inter_accele(zuFVec* accel, const zuFVec* from, const zuFVec* to, float time) {
    // A move of no time has no acceleration: the task places the unit at once.
    const float k = time > 0.0f ? 4.0f / (time * time) : 0.0f;
    *accel = {(to->x - from->x) * k, (to->y - from->y) * k, (to->z - from->z) * k, 0.0f};
}

// Speed rises evenly to the middle of the move and falls evenly after it. With the factor 4 /
// time² the whole distance is covered: 50 units in 1 s give an acceleration of 200 and a top speed
// of 100 at 0.5 s, 25 units in each half. At 0.75 s the factor is 0.25 and the speed is back to
// 50.
void _get_inter_velocity(zuFVec* vel, const zuFVec* accel, float time, float t) {
    const float half = time * 0.5f;
    const float f = t < half ? t : half - (t - half);
    *vel = {accel->x * f, accel->y * f, accel->z * f, 0.0f};
}

// Flag 0 slides the unit; otherwise a warp bit chooses the teleport, with warping out first if
// both are set, and a flag with neither bit starts no task. Call it when SlgUnit_MoveEnd gives 1,
// because move_task is set without a look at its old value.
void SlgUnit_MoveSetWorldPosMain(int index, const zuFVec* at_pos, float time, u32 flag) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    SLGUNIT_MOVEWORK* mw = w ? w->move_work : nullptr;
    if (!mw || !at_pos) return;
    SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    mw->at_pos = *at_pos;
    mw->move_time = time;
    mw->move_timer = 0.0f;
    _get_inter_accele(&mw->accel, &c0->pos, at_pos, time);
    if (flag == 0) {
        w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _move_world_pos_func, w, "_move_world_pos_func");
        return;
    }
    const bool out = flag & SLGUNIT_MOVE_WARP_OUT;
    if (!out && !(flag & SLGUNIT_MOVE_WARP_IN)) return;
    // Lives inside the move work, so the address given to the task stays valid as long as the move
    // work does.
    _SLGUNIT_TELEPORT_WORK& tw = mw->teleport_work;
    tw.unit_index = static_cast<s16>(index);
    tw.chara_type = 0;
    tw.time = time;
    tw.timer = 0.0f;
    tw.at_pos = *at_pos;
    if (out) {
        gSoundSECall(SE_TELEPORT_OUT);
        if (c0->scp) EfctCharaEffectStartWarp2(c0->scp, at_pos, time);
        w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _move_teleport_out_func, &tw, "_move_teleport_out_func");
    } else {
        gSoundSECall(SE_TELEPORT_IN);
        if (c0->scp) EfctCharaEffectReturnWarp1(c0->scp, at_pos, time);
        // Warping in shows the unit at the start, while warping out hides it at the end, in
        // TeleportStep.
        SlgUnit_DispSwitch(index, 0, 1);
        w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _move_teleport_in_func, &tw, "_move_teleport_in_func");
    }
}

void SlgUnit_MoveSetWorldPos(int index, const zuFVec* at_pos, float time, u32 flag) {
    SlgUnit_MoveSetWorldPosMain(index, at_pos, time, flag);
}

void SlgUnit_MoveSetWorldPosByTime(int index, const zuFVec* at_pos, float time) {
    SlgUnit_MoveSetWorldPosMain(index, at_pos, time, 0);
}

// ---- Turning -----------------------------------------------------------------------------

void SlgUnit_ChangeDirMain(int unit_index, int dir, float time, int type) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    // A unit that is already moving keeps its move: the request is dropped, not queued.
    // SlgUnit_ChangeDirAtUnitMain behaves differently and replaces the running move.
    if (!w || dir == SLG_DIR_INVALID || !SlgUnit_MoveEnd(unit_index)) return;
    const SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    if (c0->bMoveAway || c0->bMoveAwayReset) return;
    const float angle = SlgUnit_GetDirRadian(dir);
    // A turn without time, or one too small to see, sets the direction directly and starts no
    // task.
    if (time <= 0.0f || AngleGap(c0->rot_y, angle) <= SAME_ANGLE) {
        SlgUnit_SetDir(unit_index, dir);
        return;
    }
    SLGUNIT_MOVEWORK* mw = w->move_work;
    if (!mw) return;
    mw->move_type = static_cast<s8>(type);
    mw->move_time = time;
    mw->at_rot_y = angle;
    // Carries the new grid direction to the end of the turn, where _change_dir_main_func or
    // SlgUnit_MoveCancel applies it. It overwrites the first path direction, which is why no walk
    // may be running.
    w->dir_table[0] = static_cast<s8>(dir);
    mw->work_type = WORK_TURN;
    StartTurn(w);
}

void SlgUnit_ChangeDir(int unit_index, int dir, float time) { SlgUnit_ChangeDirMain(unit_index, dir, time, 0); }

void SlgUnit_ChangeDirWithType(int unit_index, int dir, float time, int type) {
    SlgUnit_ChangeDirMain(unit_index, dir, time, type);
}

void SlgUnit_ChangeDirForBattle(int unit_index, int dir) {
    // A half turn gets 0.2 s and other turns 0.1 s, so turning right round does not look twice as
    // fast.
    const float time = dir == SlgMisc_GetReverseDir(SlgUnit_GetDir(unit_index)) ? TURN_BATTLE_BACK_TIME
                                                                                 : TURN_BATTLE_TIME;
    SlgUnit_ChangeDirMain(unit_index, dir, time, 3);
}

void SlgUnit_ChangeDirAtUnitMain(int source_index, int, float time, int type, const zuFVec* source_pos,
                                 const zuFVec* target_pos) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(source_index);
    if (!w || !source_pos || !target_pos) return;
    const SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    if (c0->bMoveAway || c0->bMoveAwayReset) return;
    const float dx = target_pos->x - source_pos->x;
    const float dz = target_pos->z - source_pos->z;
    // Two units on one point give no direction: the facing stays.
    if (dx == 0.0f && dz == 0.0f) return;
    // The angle is 0 along +z and PI / 2 along +x, so a target 100 further in x and level in z
    // gives PI / 2.
    const float angle = zuAtan2fFast(dx, dz);
    if (time <= 0.0f || AngleGap(c0->rot_y, angle) <= SAME_ANGLE) {
        SlgUnit_SetWorldDir(source_index, angle);
        return;
    }
    SLGUNIT_MOVEWORK* mw = w->move_work;
    if (!mw) return;
    mw->at_rot_y = angle;
    mw->move_type = static_cast<s8>(type);
    mw->move_time = time;
    // The angle need not match a grid direction, so none is recorded and the unit's dir stays
    // after the turn. The two battle variants write a direction here afterwards.
    w->dir_table[0] = SLG_DIR_INVALID;
    // A running move is dropped where it stands, since the turn needs the same move work.
    KillMove(w);
    StartTurn(w);
}

void SlgUnit_ChangeDirAtUnitWithType(int source_index, int target_index, float time, int type) {
    if (!SlgUnit_GetUnitWork(target_index)) return;
    const zuFVec s = Slot0Pos(source_index);
    const zuFVec t = Slot0Pos(target_index);
    SlgUnit_ChangeDirAtUnitMain(source_index, target_index, time, type, &s, &t);
}

void SlgUnit_ChangeDirAtUnit(int source_index, int target_index, float time) {
    SlgUnit_ChangeDirAtUnitWithType(source_index, target_index, time, 0);
}

void SlgUnit_ChangeDirAtUnitForBattle(int source_index, int target_index) {
    SlgUnit_ChangeDirAtUnitWithType(source_index, target_index, TURN_BATTLE_TIME, 3);
    SLGUNIT_WORK* s = SlgUnit_GetUnitWork(source_index);
    const SLGUNIT_WORK* t = SlgUnit_GetUnitWork(target_index);
    // Replaces the SLG_DIR_INVALID just stored, so that the end of the turn also sets the unit's
    // dir to the grid direction of the target.
    if (s && t) s->dir_table[0] = static_cast<s8>(SlgGrid_GetPosDir(&s->gpos, &t->gpos));
}

void SlgUnit_ChangeDirGridPosForBattle(int source_index, const SLGGRID_POS* gpos) {
    SLGUNIT_WORK* s = SlgUnit_GetUnitWork(source_index);
    if (!s || !gpos) return;
    const zuFVec from = Slot0Pos(source_index);
    zuFVec to = {};
    SlgGrid_GetCenterWorldPos(&to, gpos);
    to.w = 0.0f;
    // The target index is ignored there, so -1 can stand for a bare cell.
    SlgUnit_ChangeDirAtUnitMain(source_index, -1, TURN_BATTLE_TIME, 3, &from, &to);
    s->dir_table[0] = static_cast<s8>(SlgGrid_GetPosDir(&s->gpos, gpos));
}

// ---- End and cancel ----------------------------------------------------------------------

int SlgUnit_MoveEnd(int index) {
    // Also tidies up: the handle of a task that has stopped by itself is cleared here. A missing
    // unit counts as finished, so a caller waiting for it is not held up.
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w || !w->move_task) return 1;
    if (SlgTask_IsRunning(w->move_task)) return 0;
    w->move_task = nullptr;
    return 1;
}

// Finishes the move at once instead of stopping halfway: a walk of four cells broken off on the
// second ends on its goal cell, facing dir_table[3]. Without a running task it does nothing.
void SlgUnit_MoveCancel(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || !w->move_task || !SlgTask_IsRunning(w->move_task)) return;
    if (SLGUNIT_MOVEWORK* mw = w->move_work) {
        if (mw->work_type == WORK_ROUTE) {
            // Before its first step a walk has set up no route to finish.
            if (mw->route_point_nums > 0) {
                const SLGGRID_POS goal = mw->at_gpos;
                SlgUnit_SetPos(unit_index, &goal);
                SlgUnit_SetDir(unit_index, w->dir_table[mw->route_point_nums - 1]);
            }
        } else if (w->dir_table[0] != SLG_DIR_INVALID) {
            SlgUnit_SetDir(unit_index, w->dir_table[0]);
        }
        PlayMotion(unit_index, StandMotion(mw->move_type), MOTION_BLEND);
        DestroyKeys(mw);
        mw->work_type = WORK_IDLE;
    }
    // Comes last, after the unit has been given its final state and the key tracks are gone.
    KillMove(w);
}

// ---- Stepping aside and back -------------------------------------------------------------

void SlgUnit_MoveAwaySet(int away_index, int move_index) {
    // Makes a partner leave the mover's way by half a cell. It picks the open sides, falls back to
    // a diagonal or a fixed step, and starts a slide that by default ends in
    // SlgUnit_MoveAwayReset.
    SLGUNIT_WORK* aw = SlgUnit_GetUnitWork(away_index);
    const SLGUNIT_WORK* mv = SlgUnit_GetUnitWork(move_index);
    if (!aw || !mv || !aw->move_work || !SlgUnit_MoveEnd(away_index) || away_index == move_index) return;
    // A mover on an owl mount makes only riding units step aside.
    if (SlgRide_GetRideType(move_index) == SRIDE_TYPE_OWL && !SlgUnit_IsRideOn(away_index)) return;
    const SLGUNIT_AREA* arow = SlgUnit_GetUnitAreaDataFromIndex(away_index);
    const SLGUNIT_AREA* mrow = SlgUnit_GetUnitAreaDataFromIndex(move_index);
    SLGUNIT_CHARAWORK* c0 = &aw->chara[0];
    if (!arow || !mrow || !c0->scp || c0->bMoveAway) return;
    SlgUnit_ChangeMotion(away_index, MOTION_AWAY, 0);
    c0->bMoveAway = 1;
    // bMoveAway covers the step itself and bAway the whole time off the cell;
    // SlgUnit_MoveAwayReset acts only while bAway is set.
    c0->bAway = 1;
    c0->bMoveAwayReset = 0;
    c0->bMoveAwaySlow = 0;
    AwaySides s;
    FindBlockedSides(away_index, aw, arow, mv, mrow, &s);
    float x = 0.0f, z = 0.0f;
    bool any = false;
    static const float side_offset[4][2] = {{0, AWAY_STEP}, {0, -AWAY_STEP}, {-AWAY_STEP, 0}, {AWAY_STEP, 0}};
    for (int d = 0; d < 4; d++) {
        if (s.blocked[d]) continue;
        any = true;
        // Open sides on different axes add up, and on the same axis the later one wins: sides 0
        // and 3 give +50 in both x and z, while sides 0 and 1 give -50 in z.
        if (side_offset[d][0] != 0.0f) x = side_offset[d][0];
        if (side_offset[d][1] != 0.0f) z = side_offset[d][1];
    }
    if (!any) {
        if (arow->grid_nums == 1 && FindDiagonal(aw, mv, mrow, &x, &z)) {
            // The flag does not slow this step; it makes SlgUnit_MoveAwayReset hold the unit back
            // for 20 frames before it returns.
            c0->bMoveAwaySlow = 1;
        } else {
            // With nowhere open the unit still moves, by a fixed half cell towards -z.
            x = 0.0f;
            z = -AWAY_STEP;
        }
    }
    zuFVec target;
    // Measured from the centre of the unit's own cell and not from where it stands now, so offsets
    // do not add up over repeated steps.
    PlacePoint(away_index, &aw->gpos, &target);
    target.x += x;
    target.z += z;
    StartAwayMove(aw, &target, 0.0f);
}

void SlgUnit_MoveAwayReset(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || !w->move_work) return;
    SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    // Refuses a unit that is not aside or is already on its way back, so a second call does not
    // restart the return.
    if (!c0->scp || !c0->bAway || c0->bMoveAwayReset) return;
    // Read before the flag is cleared below, because the wait at the end still depends on it.
    const bool slow = c0->bMoveAwaySlow;
    if (slow) {
        SlgUnit_ChangeMotion(unit_index, MOTION_STAND_BATTLE, MOTION_BLEND);
        // The motion waits the same 20 frames as the slide started below, so both begin together.
        SlgUnit_ChangeMotionReserve(unit_index, MOTION_AWAY_BACK, 0, AWAY_SLOW_WAIT_FRAMES, 1, MOTION_BLEND, 0);
    } else {
        SlgUnit_ChangeMotion(unit_index, MOTION_AWAY_BACK, 0);
        SlgUnit_ReserveChangeNeutralMotion(unit_index, 0);
    }
    zuFVec target;
    PlacePoint(unit_index, &w->gpos, &target);
    // The flags are set so that the end of the new slide takes its step-back branch and not the
    // step-aside branch, which would send the unit back again.
    c0->bMoveAway = 0;
    c0->bMoveAwaySlow = 0;
    c0->bAway = 0;
    c0->bAwayOnly = 0;
    c0->bMoveAwayReset = 1;
    StartAwayMove(w, &target, gGetFtoT(slow ? AWAY_SLOW_WAIT_FRAMES : 0));
}

// Makes a unit dodge an attack. With away_only set it stays aside until SlgUnit_MoveAwayReset is
// called, otherwise it steps back once its motion is over. A unit that is already aside is left
// alone.
void SlgUnit_AttackAwaySet(int away_index, int attack_index, int away_only) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(away_index);
    if (!w || !w->move_work || away_index == attack_index) return;
    SLGUNIT_CHARAWORK* c0 = &w->chara[0];
    if (!c0->scp || c0->bMoveAway || c0->bAway) return;
    SlgUnit_ChangeMotion(away_index, MOTION_AWAY, 0);
    if (!away_only) {
        c0->bAwayOnly = 0;
    } else {
        SlgUnit_ReserveChangeNeutralMotion(away_index, 0);
        c0->bAwayOnly = 1;
        if (!SlgUnit_CheckStatus(away_index, SLG_STATUS_PINCH)) {
            // Set after the reservation, which clears it. The coming return to neutral then shows
            // the plain stance and not a status pose; a unit in pinch is left out, so its pinch
            // pose comes back. The mount has a flag of its own and needs it too.
            c0->bChangeMotionForce = 1;
            if (SlgUnit_IsRideOn(away_index)) w->chara[1].bChangeMotionForce = 1;
        }
    }
    c0->bMoveAway = 1;
    c0->bAway = 1;
    c0->bMoveAwayReset = 0;
    float x = 0.0f, z = 0.0f;
    if (!SlgUnit_IsThrowWeapon(attack_index)) {
        // Away from the side the attacker stands on.
        static const float away_offset[4][2] = {{0, -AWAY_STEP}, {0, AWAY_STEP}, {AWAY_STEP, 0}, {-AWAY_STEP, 0}};
        for (int s = 0; s < 4; s++) {
            // Holds two neighbours per side, and the loop stops at two whatever count comes back.
            int table[2] = {-1, -1};
            const int n = SlgUnit_GetBorderUnit(away_index, s, table);
            for (int i = 0; i < n && i < 2; i++) {
                if (table[i] != attack_index) continue;
                x = away_offset[s][0];
                z = away_offset[s][1];
            }
        }
    } else {
        // A thrown weapon is dodged sideways.
        const zuFVec a = Slot0Pos(away_index);
        const zuFVec t = Slot0Pos(attack_index);
        const float dx = a.x - t.x, dy = a.y - t.y, dz = a.z - t.z;
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len > 0.0f) {
            // The step is at right angles to the line between the two units: with dx 0 and dz 100
            // it is -50 in x and 0 in z. Units on one point have a length of 0 and get no offset.
            x = -AWAY_STEP * dz / len;
            z = AWAY_STEP * dx / len;
        }
    }
    zuFVec target;
    PlacePoint(away_index, &w->gpos, &target);
    target.x += x;
    target.z += z;
    StartAwayMove(w, &target, 0.0f);
}

// ---- Protect leap ------------------------------------------------------------------------

void SlgUnit_MoveProtectPos(int protect_index, int attack_index, int defence_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(protect_index);
    // bProtect stays set from this leap until SlgUnit_MoveProtectPosReset, so the unit cannot leap
    // again while it is covering someone.
    if (!w || !w->move_work || w->chara[0].bProtect) return;
    if (!SlgUnit_GetUnitWork(attack_index) || !SlgUnit_GetUnitWork(defence_index)) return;
    w->chara[0].bProtect = 1;
    SLGGRID_POS cell = w->gpos;
    SlgUnit_GetPos(defence_index, &cell);
    zuFVec target = {};
    SlgGrid_GetCenterWorldPos(&target, &cell);
    target.w = 0.0f;
    const zuFVec a = Slot0Pos(attack_index);
    const zuFVec d = Slot0Pos(defence_index);
    // The protector lands on the defender's cell, so it faces along the line from the defender to
    // the attacker.
    const float dx = a.x - d.x, dz = a.z - d.z;
    // Attacker and defender on one point give no direction: the facing stays.
    const float angle = dx == 0.0f && dz == 0.0f ? w->chara[0].rot_y : zuAtan2fFast(dx, dz);
    ProtectLeap(w, &target, angle);
}

void SlgUnit_MoveProtectPosReset(int protect_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(protect_index);
    if (!w || !w->move_work || !w->chara[0].bProtect) return;
    w->chara[0].bProtect = 0;
    zuFVec target = {};
    SlgGrid_GetCenterWorldPos(&target, &w->gpos);
    target.w = 0.0f;
    // Returns to the cell in gpos and to the unit's grid direction, which drops the free angle
    // taken towards the attacker.
    ProtectLeap(w, &target, SlgUnit_GetDirRadian(w->dir));
}

int SlgUnit_IsMoveProtect(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return w ? w->chara[0].bProtect : 0;
}

// ---- Grid attributes ---------------------------------------------------------------------

void SlgUnit_ResetMoveGridAttributeChange(int unit_index) {
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || !w->move_work || !SlgUnit_GetAutoChangeAttribute(unit_index)) return;
    const int n = PathNums(w);
    // grid_atr runs parallel to path_table, so entry i is used for the i-th cell of the path. It
    // has to run while the path is still the one that was walked.
    for (int i = 0; i < n; i++) SlgGrid_ResetGridAttributeInfo(&w->path_table[i], &w->move_work->grid_atr[i]);
}

// Gives -1 unless the cell lies exactly one step away on both axes. From (5, 5) the cell (6, 4)
// has dv 1 and dh -1 and gives 2 + 0 = 2; FindDiagonal uses the result as a table index.
int GetCrossDir(const SLGGRID_POS* base, const SLGGRID_POS* at) {
    if (!base || !at) return -1;
    const int dv = at->v - base->v, dh = at->h - base->h;
    if ((dv != 1 && dv != -1) || (dh != 1 && dh != -1)) return -1;
    return (dv < 0 ? 0 : 2) + (dh < 0 ? 0 : 1);
}
