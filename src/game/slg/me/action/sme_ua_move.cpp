/*
 * Moves and turns a unit over several frames, driven by its container through Init, Run and Quit.
 * The grid walks and the direction turn hand the work to the unit's move task in Init and then
 * poll SlgUnit_MoveEnd. The slide and the angle turn do the work themselves: Init records the
 * start state and local time, Run interpolates from them, and Quit writes the exact target. When
 * Init returns false the container passes over the action without calling Run or Quit.
 */
#include "src/game/slg/me/action/sme_ua_move.h"

#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/map3d/m3_sc.h"
#include "zu/sys/zu_system.h"

namespace SME {

namespace {

constexpr float DEG_TO_RAD = 0.01745329f;
// Just under pi, so a difference of exactly half a turn also takes the wrap step in
// UAChangeRot::Init.
constexpr float PI_LIMIT = 3.1415925f;
constexpr float TWO_PI = 6.283185f;

// Slots 0 and 1 of a unit at (x, ground height, z).
void PlaceOnGround(int game_unit_no_, float x_, float z_) {
    zuFVec p{};
    p.x = x_;
    // The height is sampled again on each call, so a sliding unit follows the terrain.
    p.y = ActionCommon::GetMapHeight(x_, z_);
    p.z = z_;
    p.w = 0.0f;
    SlgUnit_SetWorldPos(game_unit_no_, 0, &p);
    SlgUnit_SetWorldPos(game_unit_no_, 1, &p);
}

}  // namespace

SubCharacter* UAChara(int game_unit_no_, int slot_) {
    return game_unit_no_ == -1 ? nullptr : SlgUnit_GetSCP(game_unit_no_, slot_);
}

bool UAGridPosOnGrid(const SLGGRID_POS& pos) {
    // The upper bounds are exclusive: with a GetNumsV of 20, v may be 0 to 19.
    return pos.v >= 0 && pos.h >= 0 && pos.v < SlgGrid_GetNumsV() && pos.h < SlgGrid_GetNumsH();
}

// An off-grid cell is refused before the move task sees it.
bool UAMoveGridBase::Init(float, float) {
    game_unit_no = ActionCommon::GetGameUnitNo(GetUnitNo());
    is_started = 0;
    if (game_unit_no == -1 || !UAGridPosOnGrid(to)) return false;
    if (StartMove() < 0) return false;
    is_started = 1;
    return true;
}
// Until a start has succeeded, the move task's state says nothing about this action, hence the
// is_started test.
bool UAMoveGridBase::IsEnd() const { return is_started && SlgUnit_MoveEnd(game_unit_no); }

int UAMoveGrid::StartMove() { return SlgUnit_EventMoveSet(game_unit_no, &to, move_type, move_speed); }
// The order must match the argv_ indexes of the constructors. Slot 3 is the one that differs
// between the two walks: an integer speed here, a real time in UAMoveGrid2.
const ActionArgData* UAMoveGrid::Arg(int i) const {
    return ActionArgAt(i, {ArgI(to.v), ArgI(to.h), ArgI(move_type), ArgI(move_speed), ArgI(is_wait_next)});
}

int UAMoveGrid2::StartMove() { return SlgUnit_EventMoveSetByTime(game_unit_no, &to, move_type, move_time); }
const ActionArgData* UAMoveGrid2::Arg(int i) const {
    return ActionArgAt(i, {ArgI(to.v), ArgI(to.h), ArgI(move_type), ArgR(move_time), ArgI(is_wait_next)});
}

// An unbound unit or a direction outside the four has nothing to turn.
bool UAChangeDir::Init(float, float) {
    game_unit_no = ActionCommon::GetGameUnitNo(GetUnitNo());
    is_started = 0;
    if (game_unit_no == -1 || !UADirValid(dir)) return false;
    SlgUnit_ChangeDir(game_unit_no, dir, time);
    is_started = 1;
    return true;
}
bool UAChangeDir::IsEnd() const { return is_started && SlgUnit_MoveEnd(game_unit_no); }
bool UAChangeDir::Cancel() {
    if (!IsCancelable()) return false;
    // The task is stopped first and the direction then set outright, so a cancelled turn still
    // leaves the unit facing dir.
    SlgUnit_MoveCancel(game_unit_no);
    SlgUnit_SetDir(game_unit_no, dir);
    return true;
}
const ActionArgData* UAChangeDir::Arg(int i) const { return ActionArgAt(i, {ArgI(dir), ArgR(time), ArgI(is_wait_next)}); }

// An unbound unit has no position to slide from.
bool UAMoveWorldXZ::Init(float local_time_, float) {
    is_started = is_end = 0;
    game_unit_no = ActionCommon::GetGameUnitNo(GetUnitNo());
    if (game_unit_no == -1) return false;
    zuFVec p{};
    // The path starts from slot 0 alone, and Run then places both slots on it.
    SlgUnit_GetWorldPos(game_unit_no, 0, &p);
    start_x = p.x;
    start_z = p.z;
    start_time = local_time_;
    is_started = 1;
    return true;
}

// The frame at which the time is exactly used up is still placed (at the
// target); the action ends on the next.
bool UAMoveWorldXZ::Run(float local_time_, float) {
    const float e = local_time_ - start_time;
    if (move_time < e) {
        is_end = 1;
        return false;
    }
    // The container calls the first Run with the same local time as Init, so a move_time of 0
    // arrives here with e = 0 and must not be divided. Otherwise, with start_time 2, move_time 4
    // and local time 3, f is 0.25, and a slide from x 10 to 18 stands at 12.
    const float f = move_time == 0.0f ? 1.0f : e / move_time;
    PlaceOnGround(game_unit_no, start_x + (x - start_x) * f, start_z + (z - start_z) * f);
    return true;
}

bool UAMoveWorldXZ::Quit(float, float) {
    // The last Run may have stopped short of the target, since the frame that passes move_time
    // places nothing itself.
    PlaceOnGround(game_unit_no, x, z);
    return true;
}

const ActionArgData* UAMoveWorldXZ::Arg(int i) const {
    return ActionArgAt(i, {ArgR(x), ArgR(z), ArgI(move_type), ArgR(move_time), ArgI(is_wait_next)});
}

bool UAChangeRot::Init(float local_time_, float) {
    is_started = 0;
    const int unit = ActionCommon::GetGameUnitNo(GetUnitNo());
    start_time = local_time_;
    rad_rot = static_cast<float>(rot) * DEG_TO_RAD;
    // Run, Quit and Cancel use these pointers without looking the unit up again, so they are
    // cleared before each start.
    p_sc_bchara = p_sc_schara = nullptr;
    // Both characters turn from one start angle: slot 0's when it is there.
    if (has_schara) {
        p_sc_schara = UAChara(unit, 1);
        if (p_sc_schara) start_rot = p_sc_schara->rot.y;
    }
    if (has_bchara) {
        p_sc_bchara = UAChara(unit, 0);
        if (p_sc_bchara) start_rot = p_sc_bchara->rot.y;
    }
    if (!p_sc_bchara && !p_sc_schara) return false;
    // With both angles in one range, a single TWO_PI shift below is enough.
    rad_rot = zuNormalizeRadian(rad_rot);
    start_rot = zuNormalizeRadian(start_rot);
    // The shorter way round.
    if (__builtin_fabsf(rad_rot - start_rot) > PI_LIMIT) {
        // The smaller angle is raised: from 170 to -170 degrees the target becomes 190, a turn of
        // 20 degrees instead of 340.
        if (rad_rot < start_rot)
            rad_rot += TWO_PI;
        else
            start_rot += TWO_PI;
    }
    is_end = 0;
    is_started = 1;
    return true;
}

bool UAChangeRot::Run(float local_time_, float) {
    const float e = local_time_ - start_time;
    // Unlike the slide, this ends when the time is exactly used up, so a time of 0 finishes on the
    // first Run, before the division below.
    if (time <= e) {
        is_end = 1;
        return false;
    }
    const float r = start_rot + (rad_rot - start_rot) * e / time;
    if (p_sc_bchara) SCSetRotY(p_sc_bchara, r);
    if (p_sc_schara) SCSetRotY(p_sc_schara, r);
    return true;
}

bool UAChangeRot::Quit(float, float) {
    // rad_rot may still carry the added TWO_PI, such as 190 degrees for -170, which is the same
    // facing.
    if (p_sc_bchara) SCSetRotY(p_sc_bchara, rad_rot);
    if (p_sc_schara) SCSetRotY(p_sc_schara, rad_rot);
    return true;
}

bool UAChangeRot::Cancel() {
    if (!IsCancelable()) return false;
    // Cancelling jumps to the final angle. The container's next Exec sees is_end and calls Quit
    // again, which writes the same angle.
    is_end = 1;
    return Quit(0.0f, 0.0f);
}

const ActionArgData* UAChangeRot::Arg(int i) const {
    return ActionArgAt(i, {ArgI(rot), ArgR(time), ArgI(has_bchara), ArgI(has_schara), ArgI(is_wait_next)});
}

}  // namespace SME

SME_ACTION_FACTORY(UAMoveGrid)
SME_ACTION_FACTORY(UAMoveGrid2)
SME_ACTION_FACTORY(UAChangeDir)
SME_ACTION_FACTORY(UAMoveWorldXZ)
SME_ACTION_FACTORY(UAChangeRot)
