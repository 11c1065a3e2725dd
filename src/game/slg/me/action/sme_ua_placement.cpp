/*
 * Applies a unit's placement, display, rotation and head settings from an event. Most of these
 * actions do their work in Init and are already over when the container looks at them, so it goes
 * straight to Quit. The world position is set in the first Run instead, and a waiting head move
 * stays in the container until the character's head type changes. Each action looks up its battle
 * unit when it acts, and the has_bchara and has_schara flags choose between slots 0 and 1.
 */
#include "src/game/slg/me/action/sme_ua_placement.h"

#include "src/game/g_eye.h"
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_ua_move.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/map3d/m3_sc.h"

namespace SME {

namespace {

constexpr float DEG_TO_RAD = 0.01745329f;

SLGGRID_POS CentreCell() {
    // Integer division: a size of 15 gives cell 7, the exact middle, and a size of 20 gives cell
    // 10, the first one past it.
    return SLGGRID_POS{static_cast<s8>(SlgGrid_GetNumsV() / 2), static_cast<s8>(SlgGrid_GetNumsH() / 2)};
}

int Unit(const UnitActionData& a) { return ActionCommon::GetGameUnitNo(a.GetUnitNo()); }

// Adds or removes whole turns until the angle fits: 270 becomes -90, 181 becomes -179 and 540
// becomes 180. Both -180 and 180 are left as they are.
int NormaliseDegree(int d) {
    while (d < -180) d += 360;
    while (d >= 181) d -= 360;
    return d;
}

}  // namespace

// The grid's size is read at construction, so the grid must be set up before a default action is
// made.
UASetGridPos::UASetGridPos(UnitActionContainer& c) : UASetAction(c), gpos(CentreCell()) {}

// A cell off the grid is not set; the action still completes.
bool UASetGridPos::Init(float, float) {
    is_started = 0;
    if (UAGridPosOnGrid(gpos)) SlgUnit_SetPos(Unit(*this), &gpos);
    // Set even for a refused cell, so that IsEnd is true and the container can finish the action.
    is_started = 1;
    return true;
}
const ActionArgData* UASetGridPos::Arg(int i) const { return ActionArgAt(i, {ArgI(gpos.v), ArgI(gpos.h)}); }

// A direction outside the four is not set.
bool UASetUnitDir::Init(float, float) {
    is_started = 0;
    if (UADirValid(dir)) SlgUnit_SetDir(Unit(*this), dir);
    is_started = 1;
    return true;
}
const ActionArgData* UASetUnitDir::Arg(int i) const { return ActionArgAt(i, {ArgI(dir)}); }

UASetWorldPosXZ::UASetWorldPosXZ(UnitActionContainer& c) : UASetAction(c) {
    const SLGGRID_POS centre = CentreCell();
    zuFVec p{};
    // Only x and z are kept, because Run takes the height from the map.
    SlgGrid_GetCenterWorldPos(&p, &centre);
    x = p.x;
    z = p.z;
}

bool UASetWorldPosXZ::Init(float, float) {
    // The flag must stay 0 here: with IsEnd true the container would skip Run, and the unit would
    // never be placed.
    is_started = 0;
    return true;
}

bool UASetWorldPosXZ::Run(float, float) {
    zuFVec p{};
    p.x = x;
    p.y = ActionCommon::GetMapHeight(x, z);
    p.z = z;
    p.w = 0.0f;
    const int unit = Unit(*this);
    if (has_bchara) SlgUnit_SetWorldPos(unit, 0, &p);
    if (has_schara) SlgUnit_SetWorldPos(unit, 1, &p);
    is_started = 1;
    // False makes the container call Quit and drop the action in the same frame.
    return false;
}

const ActionArgData* UASetWorldPosXZ::Arg(int i) const {
    return ActionArgAt(i, {ArgR(x), ArgR(z), ArgI(has_bchara), ArgI(has_schara)});
}

bool UASetDisp::Init(float, float) {
    is_started = 0;
    const int unit = Unit(*this);
    // A slot whose flag is off keeps its present display state.
    if (has_bchara) SlgUnit_DispSwitch(unit, 0, is_disp);
    if (has_schara) SlgUnit_DispSwitch(unit, 1, is_disp);
    is_started = 1;
    return true;
}
const ActionArgData* UASetDisp::Arg(int i) const {
    return ActionArgAt(i, {ArgI(is_disp), ArgI(has_bchara), ArgI(has_schara)});
}

UASetRot::UASetRot(UnitActionContainer& c, const ActionArgData* argv_)
    : UASetAction(c),
      x(NormaliseDegree(argv_[0].d.i)),
      y(NormaliseDegree(argv_[1].d.i)),
      z(NormaliseDegree(argv_[2].d.i)),
      has_bchara(argv_[3].d.i != 0),
      has_schara(argv_[4].d.i != 0) {}

bool UASetRot::Init(float, float) {
    is_started = 0;
    const int unit = Unit(*this);
    const float rx = static_cast<float>(x) * DEG_TO_RAD;
    const float ry = static_cast<float>(y) * DEG_TO_RAD;
    const float rz = static_cast<float>(z) * DEG_TO_RAD;
    // A slot without a character is passed over, and the action still completes.
    if (has_bchara)
        if (SubCharacter* sc = UAChara(unit, 0)) SCSetRotXYZ(sc, rx, ry, rz);
    if (has_schara)
        if (SubCharacter* sc = UAChara(unit, 1)) SCSetRotXYZ(sc, rx, ry, rz);
    is_started = 1;
    return true;
}
const ActionArgData* UASetRot::Arg(int i) const {
    return ActionArgAt(i, {ArgI(x), ArgI(y), ArgI(z), ArgI(has_bchara), ArgI(has_schara)});
}

bool UALookUnit::Init(float, float) {
    SubCharacter* a = UAChara(Unit(*this), 0);
    SubCharacter* b = UAChara(ActionCommon::GetGameUnitNo(unit_id), 0);
    // Comparing characters rather than unit numbers also catches two event units bound to the same
    // battle unit. A unit is not made to look at itself.
    if (a && b && a != b) SCSetHeadSearchSubCharacter2(a, b);
    return true;
}
const ActionArgData* UALookUnit::Arg(int i) const { return ActionArgAt(i, {ArgI(unit_id)}); }

// Types 0, 5 and 6 never wait. Without a character there is no head to
// watch, so a waiting move ends at once rather than holding its container.
bool UAMoveHead::Init(float, float) {
    SubCharacter* sc = UAChara(Unit(*this), 0);
    if (sc) SCSetHeadMoveType(sc, move_type);
    const bool waits = is_wait_next && move_type != 0 && move_type != 5 && move_type != 6;
    // With is_end at 1 the container goes to Quit without a Run, though the head type has been
    // set.
    is_end = waits && sc ? 0 : 1;
    return true;
}

bool UAMoveHead::Run(float, float) {
    if (is_end) return false;
    // The character is fetched again each frame, so the wait also ends if it has gone. With
    // move_type 3, Run returns true for as long as the head still reports 3.
    SubCharacter* sc = UAChara(Unit(*this), 0);
    if (!sc || SCGetHeadMoveType(sc) != move_type) {
        is_end = 1;
        return false;
    }
    return true;
}
const ActionArgData* UAMoveHead::Arg(int i) const { return ActionArgAt(i, {ArgI(move_type), ArgI(is_wait_next)}); }

}  // namespace SME

SME_ACTION_FACTORY(UASetGridPos)
SME_ACTION_FACTORY(UASetUnitDir)
SME_ACTION_FACTORY(UASetWorldPosXZ)
SME_ACTION_FACTORY(UASetDisp)
SME_ACTION_FACTORY(UASetRot)
SME_ACTION_FACTORY(UALookUnit)
SME_ACTION_FACTORY(UAMoveHead)
