/*
 * Sends the event camera to a map point, a cell or a unit over a given time, or sets how it
 * interpolates. Init of a moving form first runs MACameraSet::Init, which notes the start time and
 * gives the camera its duration, then Aim, which sets the destination and the chosen view values.
 * After that Run only watches the clock. The grid and Change forms reuse these Inits and differ
 * through AtCellCentre and ChangeFlag.
 */
#include "src/game/slg/me/action/sme_ma_camera.h"

#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/sme_camera.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit_data.h"

namespace SME {

namespace {

// Bits of a script's change_flag, which may be combined: 5 is 1 + 4, so pitch and distance are set
// while yaw and offset are left alone.
enum {
    CHANGE_PITCH = 1,
    CHANGE_YAW = 2,
    CHANGE_DISTANCE = 4,
    CHANGE_Y_OFFSET = 8,
    CHANGE_ALL = 15,
};

// The engine's camera, null when no engine plays.
CameraController* Camera() {
    Engine* e = Engine::GetInstance();
    // The cast is not checked at run time, so the engine's camera has to be a CameraController.
    return e ? static_cast<CameraController*>(e->GetCamera()) : nullptr;
}

// The start of a camera action's move: the old destination becomes the start,
// then the new destination and the flagged view parameters are set.
template <class SetDestination>
void Aim(SetDestination set_destination, int change_flag, float pitch, float yaw, float distance, float y_offset) {
    CameraController* cp = Camera();
    // With no camera the aim is skipped, yet the action's Init still succeeds and its time still
    // runs.
    if (!cp) return;
    CameraController& c = *cp;
    // Has to come before set_destination, or the new destination would be copied as the start of
    // the move.
    c.CopyParameter();
    set_destination(c);
    if (change_flag & CHANGE_PITCH) c.SetPitch(pitch);
    if (change_flag & CHANGE_YAW) c.SetYaw(yaw);
    if (change_flag & CHANGE_DISTANCE) c.SetDistance(distance);
    // Scripts give the offset in tenths of a fifth of a world unit.
    if (change_flag & CHANGE_Y_OFFSET) c.SetYOffset(y_offset * 5.0f * 10.0f);
    c.UpdateFlag(1);
}

// Where a unit stands now (its main character), for the unit forms' x and z.
zuFVec UnitPos(int unit_id) {
    zuFVec p{};
    SlgUnit_GetWorldPos(ActionCommon::GetGameUnitNo(unit_id), 0, &p);
    return p;
}

}  // namespace

bool MACameraSet::Init(float local_time_, float) {
    start_local_time = local_time_;
    // Modes 1 and 2 last for sec. Any other value is over at once, though the camera still gets
    // sec as the duration of its move.
    is_end = is_wait_next == 1 || is_wait_next == 2 ? 0 : 1;
    if (CameraController* c = Camera()) c->SetTotalTime(sec);
    return true;
}

bool MACameraSet::Run(float local_time_, float) {
    // Started at local time 10 with sec 2, the action ends in the first Run at 12 or later. A sec
    // of 0 ends in the first Run.
    if (local_time_ - start_local_time >= sec) is_end = 1;
    return !IsEnd();
}

bool MACameraSet::Cancel() {
    // Ends the action only; the camera is not told, and keeps the destination and duration it was
    // given.
    is_end = 1;
    return true;
}

// Reads the six records that the plain and Change forms have in common; from a[6] on their layouts
// differ.
void MACameraPos::ReadPlace(const ActionArgData* a) {
    x = a[0].d.r;
    z = a[1].d.r;
    pitch = a[2].d.r;
    yaw = a[3].d.r;
    distance = a[4].d.r;
    y_offset = a[5].d.r;
}

MACameraPos::MACameraPos(const ActionArgData* a) {
    ReadPlace(a);
    sec = a[6].d.r;
    is_wait_next = a[7].d.i;
}

int MACameraPos::ChangeFlag() const { return CHANGE_ALL; }

bool MACameraPos::Init(float local_time_, float total_time_) {
    MACameraSet::Init(local_time_, total_time_);
    Aim(
        [this](CameraController& c) {
            // Only x and z are known, so the point is turned into its cell and the cell's centre
            // supplies the height. The point forms then put their own x and z back, while the grid
            // forms keep the centre.
            zuFVec p{};
            p.x = x;
            p.z = z;
            SLGGRID_POS g{};
            SlgGrid_GetGridPos(&g, &p);
            zuFVec centre{};
            SlgGrid_GetCenterWorldPos(&centre, &g);
            if (!AtCellCentre()) {
                // The point itself at the height of its cell.
                centre.x = x;
                centre.z = z;
            }
            c.SetDestinationPosition(&centre);
        },
        ChangeFlag(), pitch, yaw, distance, y_offset);
    return true;
}

const ActionArgData* MACameraPos::Arg(int i) const {
    return ActionArgAt(i, {ArgR(x), ArgR(z), ArgR(pitch), ArgR(yaw), ArgR(distance), ArgR(y_offset), ArgR(sec),
                           ArgI(is_wait_next)});
}

void MACameraUnit::ReadUnit(const ActionArgData* a) {
    unit_id = a[0].d.i;
    pursuit_mode = a[1].d.i != 0;
    // a[2], a[3]: where the unit stood when the script was written.
    pitch = a[4].d.r;
    yaw = a[5].d.r;
    distance = a[6].d.r;
    y_offset = a[7].d.r;
}

MACameraUnit::MACameraUnit(const ActionArgData* a) {
    ReadUnit(a);
    sec = a[8].d.r;
    is_wait_next = a[9].d.i;
}

int MACameraUnit::ChangeFlag() const { return CHANGE_ALL; }

bool MACameraUnit::Init(float local_time_, float total_time_) {
    MACameraSet::Init(local_time_, total_time_);
    Aim(
        [this](CameraController& c) {
            // Pursuit hands over the unit itself. Otherwise the position is taken once, now, and
            // later steps of the unit do not alter the destination.
            if (pursuit_mode) {
                c.SetDestinationUnit(ActionCommon::GetGameUnitNo(unit_id));
            } else {
                zuFVec p = UnitPos(unit_id);
                c.SetDestinationPosition(&p);
            }
        },
        ChangeFlag(), pitch, yaw, distance, y_offset);
    return true;
}

const ActionArgData* MACameraUnit::Arg(int i) const {
    // The x and z read back are where the unit stands at this call, not the values the script
    // gave, which were not kept.
    const zuFVec p = UnitPos(unit_id);
    return ActionArgAt(i, {ArgI(unit_id), ArgI(pursuit_mode), ArgR(p.x), ArgR(p.z), ArgR(pitch), ArgR(yaw),
                           ArgR(distance), ArgR(y_offset), ArgR(sec), ArgI(is_wait_next)});
}

MACameraChangePos::MACameraChangePos(const ActionArgData* a) {
    ReadPlace(a);
    // The flag sits between the view and the time, which moves sec and is_wait_next one record
    // further than in MACameraPos.
    change_flag = a[6].d.i;
    sec = a[7].d.r;
    is_wait_next = a[8].d.i;
}

const ActionArgData* MACameraChangePos::Arg(int i) const {
    return ActionArgAt(i, {ArgR(x), ArgR(z), ArgR(pitch), ArgR(yaw), ArgR(distance), ArgR(y_offset),
                           ArgI(change_flag), ArgR(sec), ArgI(is_wait_next)});
}

MACameraChangeUnit::MACameraChangeUnit(const ActionArgData* a) {
    ReadUnit(a);
    // Ten records of the plain unit form become eleven: the flag takes a[8], and sec and
    // is_wait_next follow it.
    change_flag = a[8].d.i;
    sec = a[9].d.r;
    is_wait_next = a[10].d.i;
}

const ActionArgData* MACameraChangeUnit::Arg(int i) const {
    const zuFVec p = UnitPos(unit_id);
    return ActionArgAt(i, {ArgI(unit_id), ArgI(pursuit_mode), ArgR(p.x), ArgR(p.z), ArgR(pitch), ArgR(yaw),
                           ArgR(distance), ArgR(y_offset), ArgI(change_flag), ArgR(sec), ArgI(is_wait_next)});
}

MACameraMode::MACameraMode(const ActionArgData* a) {
    interpolation_type = a[0].d.i;
    smooth_flag = a[1].d.i != 0;
}

// Works wholly in Init and takes no time; without a camera it changes nothing and still succeeds.
bool MACameraMode::Init(float, float) {
    if (CameraController* c = Camera()) {
        c->SetInterpolationType(interpolation_type);
        c->SmoothFlag(smooth_flag);
    }
    return true;
}

const ActionArgData* MACameraMode::Arg(int i) const {
    return ActionArgAt(i, {ArgI(interpolation_type), ArgI(smooth_flag)});
}

}  // namespace SME

// The create functions made here check the argument records against the class's TYPE, so that
// number must agree with the class's place in the action list.
SME_ACTION_FACTORY(MACameraMode)
SME_ACTION_FACTORY(MACameraPos)
SME_ACTION_FACTORY(MACameraGrid)
SME_ACTION_FACTORY(MACameraUnit)
SME_ACTION_FACTORY(MACameraChangePos)
SME_ACTION_FACTORY(MACameraChangeGrid)
SME_ACTION_FACTORY(MACameraChangeUnit)
