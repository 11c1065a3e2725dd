/*
 * Moves the manual view of the battle camera from a start setting to a destination. The setters
 * fill the destination slot, CopyParameter turns that slot into the start of the next move, and
 * Run, called by the engine on each timeline pass, blends the two by elapsed time into the shown
 * slot and hands it to the SlgCamera calls. CopyParameter has to come before the setters of a new
 * move, or the old destination is lost.
 */
#include "src/game/slg/me/sme_camera.h"

#include <cmath>
#include <new>
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/nr/nr_allocator.h"

namespace SME {

namespace {
// Single-precision constants of the camera's arithmetic.
constexpr float INV_TWO_PI = 0.15915494f;
constexpr float PI_F = 3.1415925f;
constexpr float SMOOTH_KEEP = 0.7f;
constexpr float SMOOTH_TAKE = 0.29999998f;

// Into [0, 1), then into (-0.5, 0.5].
float Wrap(float turns) {
    // Floor also lifts negative input: -0.25 becomes 0.75, and the next step makes it -0.25 again.
    turns -= std::floor(turns);
    if (turns > 0.5f) turns -= 1.0f;
    return turns;
}

float Mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
}  // namespace

// The difference is wrapped in turns before t scales it, so the angle takes the shorter way. From
// 3.0 to -3.0 the raw -6.0 is -0.955 turns, wrapped to 0.045, and the angle goes 0.283 forward
// through pi.
float InterpolateRotation(float a, float b, float t) {
    const float d = Wrap((b - a) * INV_TWO_PI);
    const float r = Wrap((a + 2.0f * d * PI_F * t) * INV_TWO_PI);
    return 2.0f * r * PI_F;
}

Engine::CameraBase* Engine::CameraBase::Create() {
    void* p = NR::ZuMallocAllocator<CameraController>().allocate(1);
    return new (p) CameraController();
}

void CameraController::Init() {
    for (CameraData_& c : cam) c = CameraData_{};
    destination_type = SLG_ME_CAMERA_DESTINATION_POSITION;
    interpolation_type = SLG_ME_CAMERA_INTER_LINEAR;
    smooth_init_flag = true;
    total_time_flag = true;
    update_flag = false;
    smooth_flag = false;
    total_time = 0.0f;
    unit_index = 0;
    SlgCamera_LockSwitch(0);
}

void CameraController::Quit() { SlgCamera_LockSwitch(1); }

// With no destination set yet the start keeps flag 0, which makes Run jump straight to the
// destination.
void CameraController::CopyParameter() {
    if (cam[SLG_ME_CAMERA_PARAM_END].flag != 0) cam[SLG_ME_CAMERA_PARAM_START] = cam[SLG_ME_CAMERA_PARAM_END];
}

// A null position keeps the earlier coordinates but still ends the following of a unit.
void CameraController::SetDestinationPosition(const zuFVec* pos_) {
    CameraData_& d = cam[SLG_ME_CAMERA_PARAM_END];
    if (pos_) d.pos = *pos_;
    d.flag |= FLAG_POS;
    destination_type = SLG_ME_CAMERA_DESTINATION_POSITION;
}

// Only the number is kept; Run looks the position up on each call, so a moving unit is followed.
void CameraController::SetDestinationUnit(int unit_) {
    unit_index = unit_;
    destination_type = SLG_ME_CAMERA_DESTINATION_UNIT;
    cam[SLG_ME_CAMERA_PARAM_END].flag |= FLAG_POS;
}

void CameraController::SetDistance(float v) {
    cam[SLG_ME_CAMERA_PARAM_END].distance = v;
    cam[SLG_ME_CAMERA_PARAM_END].flag |= FLAG_DISTANCE;
}
void CameraController::SetPitch(float v) {
    cam[SLG_ME_CAMERA_PARAM_END].pitch = v;
    cam[SLG_ME_CAMERA_PARAM_END].flag |= FLAG_PITCH;
}
void CameraController::SetYaw(float v) {
    cam[SLG_ME_CAMERA_PARAM_END].yaw = v;
    cam[SLG_ME_CAMERA_PARAM_END].flag |= FLAG_YAW;
}
void CameraController::SetYOffset(float v) {
    cam[SLG_ME_CAMERA_PARAM_END].y_offset = v;
    cam[SLG_ME_CAMERA_PARAM_END].flag |= FLAG_Y_OFFSET;
}

// The clock restarts at the next Run; a zero time also makes the next shown view skip smoothing.
bool CameraController::SetTotalTime(float t) {
    total_time = t;
    total_time_flag = true;
    if (t == 0.0f) smooth_init_flag = true;
    return true;
}

void CameraController::Run(float, float total_time_) {
    CameraData_& start = cam[SLG_ME_CAMERA_PARAM_START];
    CameraData_& dest = cam[SLG_ME_CAMERA_PARAM_END];
    CameraData_& shown = cam[SLG_ME_CAMERA_PARAM_CURRENT];
    if (destination_type == SLG_ME_CAMERA_DESTINATION_UNIT) {
        SlgUnit_GetWorldPos(unit_index, 0, &dest.pos);
        dest.flag |= FLAG_POS;
    }
    if (total_time_flag) {
        start_time = total_time_;
        total_time_flag = false;
    }
    SetElapseTime(total_time_ - start_time);
    // The clock above advances even while updates are off, so a move switched on late starts
    // part-way.
    if (!update_flag) return;

    float t = total_time > 0.0f ? elapse_time / total_time : 1.0f;
    if (start.flag == 0) t = 1.0f;
    CameraData_ target = dest;
    bool curve = true;
    switch (interpolation_type) {
    case SLG_ME_CAMERA_INTER_LINEAR: break;
    // Fast start, slow end: t 0.5 becomes 0.75.
    case SLG_ME_CAMERA_INTER_PARABOLA: t = 1.0f - (1.0f - t) * (1.0f - t); break;
    // Slow at both ends: t 0.25 becomes about 0.146, and 0.5 stays.
    case SLG_ME_CAMERA_INTER_WAVE: t = std::sin((t - 0.5f) * PI_F) * 0.5f + 0.5f; break;
    default: curve = false; break;
    }
    if (curve) {
        target.pos.x = Mix(start.pos.x, dest.pos.x, t);
        target.pos.y = Mix(start.pos.y, dest.pos.y, t);
        target.pos.z = Mix(start.pos.z, dest.pos.z, t);
        target.pos.w = Mix(start.pos.w, dest.pos.w, t);
        target.distance = Mix(start.distance, dest.distance, t);
        target.y_offset = Mix(start.y_offset, dest.y_offset, t);
        target.pitch = InterpolateRotation(start.pitch, dest.pitch, t);
        target.yaw = InterpolateRotation(start.yaw, dest.yaw, t);
    }
    // Each Run closes about 30% of the gap: shown 10 and target 20 give 13. The first view is
    // taken whole, as there is none to blend from.
    if (smooth_flag && !smooth_init_flag) {
        shown.pos.x = shown.pos.x * SMOOTH_KEEP + target.pos.x * SMOOTH_TAKE;
        shown.pos.y = shown.pos.y * SMOOTH_KEEP + target.pos.y * SMOOTH_TAKE;
        shown.pos.z = shown.pos.z * SMOOTH_KEEP + target.pos.z * SMOOTH_TAKE;
        shown.pos.w = shown.pos.w * SMOOTH_KEEP + target.pos.w * SMOOTH_TAKE;
        shown.distance = shown.distance * SMOOTH_KEEP + target.distance * SMOOTH_TAKE;
        shown.y_offset = shown.y_offset * SMOOTH_KEEP + target.y_offset * SMOOTH_TAKE;
        shown.pitch = InterpolateRotation(shown.pitch, target.pitch, SMOOTH_TAKE);
        shown.yaw = InterpolateRotation(shown.yaw, target.yaw, SMOOTH_TAKE);
    } else {
        shown = target;
    }
    smooth_init_flag = false;

    // A copy takes the offset; changing shown itself would lower the view further on each smoothed
    // Run.
    zuFVec at = shown.pos;
    at.y -= shown.y_offset;
    SlgCamera_SetAtPosManual(&at);
    SlgCamera_SetViewDistanceManual(shown.distance);
    SlgCamera_SetViewPitchManual(shown.pitch);
    SlgCamera_SetViewYawManual(shown.yaw);
}

}  // namespace SME
