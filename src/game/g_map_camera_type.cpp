/*
 * Moves the map camera by one frame for each camera type. An exec function takes the active record
 * and the target point and writes position and look-at point into the CameraWork. On the first
 * update it jumps there; afterwards it closes a share of the gap set by the record's agility. Path
 * types keep their place in fCurrentPointOnPath and search near it while the same camera stays
 * active. Orbit types keep yaw and pitch in the work, add stick input, and spend pending turns
 * from addYawTarget and addPitchTarget over later frames.
 */
#include "src/game/g_map_camera_type.h"

#include <cmath>

#include "src/game/g_bspline.h"
#include "src/game/g_map_camera_collision.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.0f;
// Follow-path bisections end by float convergence; a bound keeps a NaN from
// spinning.
constexpr int kSearchPassMax = 64;
// Relative tolerance: it is multiplied by the distance or path parameter it is tested against, so
// it scales with the size of the value.
constexpr float kPathEps = 4.7683716e-07f;   // 2^-21
// A stored path parameter changes only by this share of the frame's step.
constexpr float kPathHysteresis = 0.0125f;
// Below this the target counts as standing still (no automatic yaw).
constexpr float kStillDistance = 2.5f;
constexpr float kStickDeadZone = 0.1f;

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }
float distance3(const zuFVec& a, const zuFVec& b) { return length3(a.x - b.x, a.y - b.y, a.z - b.z); }

// fAgility is a percentage, so 30 gives 0.3 times gGetTR(). The result is not capped here;
// ride_path and exec_follow_path_camera_al cut it to 1 for the position.
float agility(const CameraParameter* r) { return r->fAgility * 0.01f * gGetTR(); }
bool first_update() { return Manager.idxPreCamera == MAP_CAMERA_INDEX_NONE; }
// True while the stored path parameter belongs to the active camera. After a switch the path types
// look over the whole path instead of starting from a stale value.
bool same_camera() { return Manager.idxCurrentCamera == Manager.idxPreCamera; }

// How far along 0..1 the camera may travel this frame; a path without length
// gives no step.
float path_step(const CameraParameter* r, const BSpline* path) {
    // With a speed of 500, a frame of 0.02 s and a path 1000 long this is 10 / 1000 = 0.01.
    return path->fLength > 0.0f ? r->fSpeed * gGetDT() / path->fLength : 0.0f;
}

// Closes the share k of the gap: k = 0.3 leaves 70 percent of it, k = 1 lands on y and a larger k
// would pass it. w stays as it was.
void approach(zuFVec* x, const zuFVec& y, float k) {
    x->x += (y.x - x->x) * k;
    x->y += (y.y - x->y) * k;
    x->z += (y.z - x->z) * k;
}

zuFVec path_point(const BSpline* path, float t) {
    zuFVec p = {};
    BSplineGetInterpolatePoint(path, &p, t);
    return p;
}

// Degrees between two directions (the second need not be unit length); 0 when
// either has no length.
float angle_deg(float ax, float ay, float az, float vx, float vy, float vz) {
    const float la = length3(ax, ay, az), lv = length3(vx, vy, vz);
    // The negated comparisons make a NaN length return 0 as well.
    if (!(la > 0.0f) || !(lv > 0.0f)) return 0.0f;
    float c = (ax * vx + ay * vy + az * vz) / (la * lv);
    // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    return std::acos(c) / kDegToRad;
}

void store_path_point(CameraWork* work, float u, float s) {
    // With s = 0.01 a change under 0.000125 is dropped, so the start of the next search does not
    // creep. With s = 0 an unchanged u passes the test too.
    if (std::fabs(work->fCurrentPointOnPath - u) >= s * kPathHysteresis) work->fCurrentPointOnPath = u;
}

// The camera rides to the path point at u, looking at t; small changes of
// the parameter are not stored.
void ride_path(CameraWork* work, const CameraParameter* r, const BSpline* path, float u, float s, const zuFVec* t) {
    // Capped at 1 so that a large agility lands on the path point instead of overshooting it.
    const float kp = std::fmin(agility(r), 1.0f);
    const zuFVec p = path_point(path, u);
    store_path_point(work, u, s);
    if (first_update()) {
        work->vecPosition = p;
        work->vecTarget = *t;
    } else {
        approach(&work->vecPosition, p, kp);
        approach(&work->vecTarget, *t, kp);
    }
}

// The follow-path search: the parameter in the bracket whose path point lies
// at the wanted distance from `from`.
float follow_path_search(const CameraParameter* r, const BSpline* path, const zuFVec& from, float lo, float mid,
                         float hi) {
    if (lo < 0.0f) lo = 0.0f;
    if (hi > 1.0f) hi = 1.0f;
    // The wanted distance starts as the one at mid, so inside the band the first pass ends the
    // search and mid is returned unchanged. With a minimum of 200 and a maximum of 1000, a
    // distance of 60 asks for 100, 400 stays 400 and 1500 asks for 1000.
    const float d = distance3(from, path_point(path, mid));
    float w = d;
    if (w < 0.5f * r->fminDistanceToChara) w = 0.5f * r->fminDistanceToChara;
    if (d > r->fmaxDistanceToChara) w = r->fmaxDistanceToChara;
    float previous = 0.5f;
    for (int pass = 0; pass < kSearchPassMax; pass++) {
        const float d_lo = distance3(from, path_point(path, lo));
        const float d_mid = distance3(from, path_point(path, mid));
        const float d_hi = distance3(from, path_point(path, hi));
        if (std::fabs(d_mid - w) <= d_mid * kPathEps) break;
        // Keeps the half whose outer end is nearer to w: with w = 1000, d_lo = 1500 and d_hi =
        // 1100 the upper half is kept. This relies on the distance changing steadily across the
        // bracket; a tie goes to the lower half.
        if (std::fabs(w - d_hi) < std::fabs(w - d_lo)) lo = mid;
        else hi = mid;
        mid = (lo + hi) * 0.5f;
        // Ends once halving hardly moves mid, which also covers a bracket where no point reaches
        // w.
        if (std::fabs(mid - previous) <= mid * kPathEps) break;
        previous = mid;
    }
    return mid;
}

// Takes off or adds a single full turn, enough for a yaw within three half turns of zero, and
// holds pitch inside the record's limits.
void wrap_and_clamp(float* pitch, float* yaw, const CameraParameter* r) {
    if (*yaw > kPi) *yaw -= 2.0f * kPi;
    else if (*yaw < -kPi) *yaw += 2.0f * kPi;
    if (*pitch < r->fminLimitPitch) *pitch = r->fminLimitPitch;
    if (*pitch > r->fmaxLimitPitch) *pitch = r->fmaxLimitPitch;
}

// A pending correction moves its angle by at most a quarter turn per second.
void consume(float* angle, float* pending) {
    // A frame of 0.02 s allows about 0.0314 radians, or 1.8 degrees.
    const float step = gGetDT() * kPi * 0.5f;
    if (std::fabs(*pending) > step) {
        // The rest stays in *pending, which the free cameras write back to the work for the next
        // frame.
        const float d = *pending > 0.0f ? step : -step;
        *angle += d;
        *pending -= d;
    } else {
        *angle += *pending;
        *pending = 0.0f;
    }
}

zuFVec position_from(const zuFVec* t, float pitch, float yaw, float dist) {
    zuFVec p;
    calculate_position_from_pitch_and_yaw(&p, t, pitch, yaw, dist);
    return p;
}

// One built-in camera setting. gMapCameraSetFreeCameraParameters copies it into the free record
// and turns the pitch angles into radians.
struct Preset {
    int type;
    float agility, fovy, near, far;
    int fog;
    bool fog_a;
    float fog_near, fog_far, height, speed, min_dist, max_dist;
    // When false, the pitch limits already in the record stay as they are.
    bool has_pitch;
    float pitch_min, pitch_max;   // degrees
    float follow_pitch;           // degrees, follow presets
};

// The row number is the preset number callers pass, so the order of the rows matters.
const Preset kPresets[MAP_CAMERA_FREE_PRESET_NUM] = {
    {MAP_CAMERA_TYPE_FREE, 20, 55, 10, 25000, 1, true, 5000, 20000, 75, 500, 5, 250, true, -60, 60, 0},
    {MAP_CAMERA_TYPE_FREE, 30, 55, 250, 200000, 0, false, 17500, 21000, 850, 15000, 5, 5000, true, -5, 55, 0},
    {MAP_CAMERA_TYPE_FREE, 30, 55, 250, 200000, 0, false, 18000, 21500, 1000, 15000, 5, 6000, true, -5, 55, 0},
    {MAP_CAMERA_TYPE_FREE, 30, 55, 250, 200000, 0, false, 17500, 21000, 350, 15000, 5, 5000, true, 8, 55, 0},
    {MAP_CAMERA_TYPE_FOLLOW, 30, 90, 250, 200000, 0, false, 17500, 21000, 350, 15000, 5, 4000, false, 0, 0, 10},
    {MAP_CAMERA_TYPE_FOLLOW, 30, 110, 250, 200000, 0, false, 17500, 21000, 350, 15000, 5, 3500, false, 0, 0, 60},
    {MAP_CAMERA_TYPE_FOLLOW, 30, 90, 250, 200000, 0, false, 18000, 21500, 500, 15000, 5, 6000, false, 0, 0, 5},
    {MAP_CAMERA_TYPE_FOLLOW, 30, 110, 250, 200000, 0, false, 18000, 21500, 500, 15000, 5, 6000, false, 0, 0, 60},
};

}  // namespace

void gMapCameraSetFreeCameraParameters(int type) {
    if (type < 0 || type >= MAP_CAMERA_FREE_PRESET_NUM) return;
    const Preset& p = kPresets[type];
    CameraParameter& r = Manager.FreeCameraWork;
    r.typeCamera = p.type;
    r.fAgility = p.agility;
    r.fFovy = p.fovy;
    r.fNearPlane = p.near;
    r.fFarPlane = p.far;
    r.bFog = p.fog;
    // fog_a changes the fourth component alone; the grey is the same either way.
    r.ftblFogColor = p.fog_a ? zuFVec{0.7f, 0.7f, 0.7f, 0.2f} : zuFVec{0.7f, 0.7f, 0.7f, 1.0f};
    r.fFogNear = p.fog_near;
    r.fFogFar = p.fog_far;
    r.fOffsetTargetHeight = p.height;
    r.fSpeed = p.speed;
    r.fminDistanceToChara = p.min_dist;
    r.fmaxDistanceToChara = p.max_dist;
    if (p.has_pitch) {
        r.fminLimitPitch = p.pitch_min * kDegToRad;
        r.fmaxLimitPitch = p.pitch_max * kDegToRad;
    }
    if (p.type == MAP_CAMERA_TYPE_FOLLOW) {
        // The offset has length max_dist and points where a yaw of half a turn would put the orbit
        // camera. For 10 degrees and 4000 it is about (0, -695, -3939).
        const float a = p.follow_pitch * kDegToRad;
        r.vecFollowOffset.x = 0.0f;
        r.vecFollowOffset.y = -std::sin(a) * p.max_dist;
        r.vecFollowOffset.z = -std::cos(a) * p.max_dist;
    }
    r.iPriority = 1;
    r.bChangeQuick = 1;
    r.fdegRoll = 0.0f;
}

// ---- fixed, path and follow types

float fix_camera_angle(const CameraParameter* r, const zuFVec* p, zuFVec* axis) {
    const zuFVec& pos = r->vecPosition;
    float ax = r->vecTarget.x - pos.x, ay = r->vecTarget.y - pos.y, az = r->vecTarget.z - pos.z;
    const float alen = length3(ax, ay, az);
    // When position and look-at point coincide the axis stays zero, and angle_deg then gives 0.
    if (alen > 0.0f) {
        ax /= alen;
        ay /= alen;
        az /= alen;
    }
    *axis = {ax, ay, az, 0.0f};
    return angle_deg(ax, ay, az, p->x - pos.x, p->y - pos.y, p->z - pos.z);
}

// The camera stands at the record's position and turns after the target by moving its look-at
// point.
void exec_fix_camera(CameraWork* work, const CameraParameter* r, const zuFVec* t) {
    const zuFVec& pos = r->vecPosition;
    const float vlen = distance3(*t, pos);
    zuFVec axis;
    const float angle = fix_camera_angle(r, t, &axis);
    // fLimitAngle is the full width of the cone, so half of it is compared with the angle from the
    // axis.
    const float limit = r->fLimitAngle * 0.5f;
    zuFVec wanted = *t;
    // Outside the cone the look-at point bends toward the view axis.
    if (!(angle < limit) && angle > 0.0f) {
        // q lies on the view axis, as far from the camera as the target is.
        const zuFVec q = {pos.x + axis.x * vlen, pos.y + axis.y * vlen, pos.z + axis.z * vlen, 0.0f};
        // With a limit of 20 and an angle of 30, f is 1/3, so the look-at point goes a third of
        // the way to the axis. At the cone's edge f is 0, which avoids a jump.
        const float f = 1.0f - limit / angle;
        wanted.x = t->x + (q.x - t->x) * f;
        wanted.y = t->y + (q.y - t->y) * f;
        wanted.z = t->z + (q.z - t->z) * f;
    }
    if (first_update()) work->vecTarget = wanted;
    else approach(&work->vecTarget, wanted, agility(r));
    work->vecPosition = r->vecPosition;
}

void exec_path_camera(CameraWork* work, const CameraParameter* r, const zuFVec* t) {
    const BSpline* path = gMapCameraGetPath(r);
    const float s = path_step(r, path);
    const float u = same_camera() ? BSplineGetMostNearPointOnPath(path, nullptr, t, work->fCurrentPointOnPath, s)
                                  : BSplineGetMostNearPointOnPath(path, nullptr, t, 0.5f, 0.5f);
    ride_path(work, r, path, u, s, t);
}

// Keeps an offset in map axes, which does not turn with the target. One share k for both points
// lets them close in together.
void exec_follow_camera(CameraWork* work, const CameraParameter* r, const zuFVec* t) {
    zuFVec wanted = *t;
    wanted.x += r->vecFollowOffset.x;
    wanted.y += r->vecFollowOffset.y;
    wanted.z += r->vecFollowOffset.z;
    if (first_update()) {
        work->vecPosition = wanted;
        work->vecTarget = *t;
    } else {
        const float k = agility(r);
        approach(&work->vecPosition, wanted, k);
        approach(&work->vecTarget, *t, k);
    }
}

// Holds a distance band to the target instead of taking the nearest point, searching one step
// either side of the stored parameter.
void exec_follow_path_camera(CameraWork* work, const CameraParameter* r, const zuFVec* t) {
    const BSpline* path = gMapCameraGetPath(r);
    const float s = path_step(r, path);
    const float mid = same_camera() ? follow_path_search(r, path, *t, work->fCurrentPointOnPath - s,
                                                         work->fCurrentPointOnPath, work->fCurrentPointOnPath + s)
                                    : follow_path_search(r, path, *t, 0.0f, 0.5f, 1.0f);
    ride_path(work, r, path, mid, s, t);
}

// Unlike exec_follow_path_camera, this measures the distance from the path point nearest the
// target, so how far the target strays sideways does not count. The position may then leave the
// path when the view turns too far from the tangent.
void exec_follow_path_camera_al(CameraWork* work, const CameraParameter* r, const zuFVec* t) {
    const BSpline* path = gMapCameraGetPath(r);
    const float s = path_step(r, path);
    if (!same_camera()) {
        float u0 = BSplineGetMostNearPointOnPath_HighDetail(path, nullptr, t, 0.5f, 0.5f);
        // Starts short of the target by the minimum distance: a nearest parameter of 0.6, a
        // minimum of 200 and a length of 1000 give 0.4.
        if (path->fLength > 0.0f) u0 -= r->fminDistanceToChara / path->fLength;
        work->fCurrentPointOnPath = u0 < 0.0f ? 0.0f : u0;
    }
    zuFVec n = *t;
    BSplineGetMostNearPointOnPath_HighDetail(path, &n, t, 0.5f, 0.5f);
    const float cur = work->fCurrentPointOnPath;
    const float mid = follow_path_search(r, path, n, cur - s, cur, cur + s);
    const float k = agility(r);
    const float kp = std::fmin(k, 1.0f);
    const zuFVec p = path_point(path, mid);
    store_path_point(work, mid, s);
    if (first_update()) {
        work->vecPosition = p;
        work->vecTarget = *t;
        return;
    }
    approach(&work->vecPosition, p, kp);
    // Measured after the position has moved, so the angle belongs to this frame's view.
    const float vx = t->x - work->vecPosition.x, vy = t->y - work->vecPosition.y, vz = t->z - work->vecPosition.z;
    const float dist = length3(vx, vy, vz);
    zuFVec tangent = {};
    BSplineGetTangentVector(path, &tangent, work->fCurrentPointOnPath);
    // Must come before the push-back, which subtracts the look-at point updated here.
    approach(&work->vecTarget, *t, k);
    const float angle = angle_deg(tangent.x, tangent.y, tangent.z, vx, vy, vz);
    const float limit = r->fLimitAngle * 0.5f;
    // Looking too far from the path's direction pushes the camera back.
    if (angle >= limit && angle > 0.0f) {
        const zuFVec q = {p.x + tangent.x * dist, p.y + tangent.y * dist, p.z + tangent.z * dist, 0.0f};
        const float f = 1.0f - limit / angle;
        const float axp = t->x + (q.x - t->x) * f, ayp = t->y + (q.y - t->y) * f, azp = t->z + (q.z - t->z) * f;
        // Moves the position opposite to the way the look-at point would go to reach its bent
        // place, so the view turns while the look-at point stays on the target.
        work->vecPosition.x -= (axp - work->vecTarget.x) * k;
        work->vecPosition.y -= (ayp - work->vecTarget.y) * k;
        work->vecPosition.z -= (azp - work->vecTarget.z) * k;
    }
}

// ---- free camera

void analyze_pad_r(float* _pitch, float* _yaw) {
    const float power = gPadRStickPower(0);
    // The power is not rescaled past the dead zone, so turning starts at about a tenth of the rate
    // for a power of 1.
    if (!(power > kStickDeadZone)) return;
    const float dir = gPadRStickDir(0);
    float yaw_in = std::sin(dir), pitch_in = std::cos(dir);
    const bool fps = Manager.enable_fps_mode != 0;
    if (fps) {
        // Squares each part but keeps its sign: 0.5 becomes 0.25 and -0.5 becomes -0.25. The
        // weaker part of a slanted push shrinks more, which steadies aiming along one axis.
        yaw_in *= std::fabs(yaw_in);
        pitch_in *= std::fabs(pitch_in);
    }
    // Either condition, or both together, flips the yaw once.
    if (Manager.bReverseLeftRightForFreeCamera || fps) yaw_in = -yaw_in;
    if (Manager.bReverseUpDownForFreeCamera) pitch_in = -pitch_in;
    // A power of 1 turns a quarter circle per second.
    const float g = power * kPi * 0.5f, dt = gGetDT();
    *_yaw -= yaw_in * dt * g;
    *_pitch += pitch_in * dt * g;
}

void free_camera_yaw_correction(float* yaw, const CameraParameter* r, const zuFVec* t, const zuFVec* pre_t,
                                const zuFVec* cam) {
    float d = distance3(*t, *cam);
    // Keeps the division by d below bounded when the camera is almost on the target.
    if (d < kStillDistance) d = kStillDistance;
    const float m = distance3(*t, *pre_t);
    if (!(m > kStillDistance)) return;
    // Swing behind a target that moves across the line of sight.
    const float mx = t->x - pre_t->x, mz = t->z - pre_t->z;
    // (mz, -mx) is the movement turned by a quarter circle in the horizontal plane. A purely
    // vertical movement has no length here and ends in the return below.
    const float slen = length3(mz, 0.0f, -mx);
    const float tlen = distance3(*cam, *t);
    const float dt = gGetDT();
    const float per_frame = r->fSpeed * dt;
    if (!(slen > 0.0f) || !(tlen > 0.0f) || per_frame == 0.0f) return;
    // 0 when the camera is straight ahead or behind, near 1 or -1 when it is beside the movement.
    // For a target moving along +z with the camera at +x it is 1, and the yaw grows from a quarter
    // toward a half turn, which lies behind the target.
    const float side_dot =
        (mz / slen) * ((cam->x - t->x) / tlen) + (-mx / slen) * ((cam->z - t->z) / tlen);
    // With side_dot = 1, a movement of one fSpeed step and d at the maximum distance, a 0.02 s
    // frame turns 0.0157 radians. A nearer camera or a faster target turns more, up to a full
    // circle per second.
    float c = side_dot * (dt * kPi * 0.5f) * m / per_frame * (r->fmaxDistanceToChara / d) * 0.5f;
    const float limit = 2.0f * kPi * dt;
    if (c > limit) c = limit;
    if (c < -limit) c = -limit;
    *yaw += c;
}

// Yaw 0 and pitch 0 place the camera at +z of the target, and a positive pitch lowers y. With dist
// 250, pitch 30 degrees (passed in radians) and yaw 0 the offset is (0, -125, 216.5).
void calculate_position_from_pitch_and_yaw(zuFVec* cam_pos, const zuFVec* target_pos, float pitch, float yaw,
                                           float dist) {
    const float cp = std::cos(pitch);
    cam_pos->x = target_pos->x + dist * cp * std::sin(yaw);
    cam_pos->y = target_pos->y - dist * std::sin(pitch);
    cam_pos->z = target_pos->z + dist * cp * std::cos(yaw);
    cam_pos->w = target_pos->w;
}

void apply_agility(zuFVec* pos, zuFVec* target, const zuFVec* moved_pos, const zuFVec* moved_target, float speed,
                   float agility_percent) {
    const float k = agility_percent * 0.01f * gGetTR();
    const float limit = speed * gGetDT();
    if (pos) {
        const float dx = moved_pos->x - pos->x, dy = moved_pos->y - pos->y, dz = moved_pos->z - pos->z;
        const float len = length3(dx, dy, dz);
        // Speed 500 and a 0.02 s frame allow 10 units. A gap of 100 with k = 0.3 would move 30, so
        // f becomes 0.1; a gap of 20 moves 6 and keeps k.
        const float f = len > 0.0f && len * k > limit ? limit / len : k;
        pos->x += dx * f;
        pos->y += dy * f;
        pos->z += dz * f;
    }
    // The look-at point follows by agility alone, without the speed limit.
    if (target) approach(target, *moved_target, k);
}

void exec_free_camera1(CameraWork* work, const CameraParameter* r, const zuFVec* t) {
    float yaw = work->radYaw, pitch = work->radPitch;
    float add_yaw = work->addYawTarget, add_pitch = work->addPitchTarget;
    const bool first = first_update();
    if (first) {
        // With the previous target set to the present one the movement is 0, so the automatic yaw
        // adds nothing on the first update.
        PreCameraWork.vecTarget = *t;
        add_yaw = add_pitch = 0.0f;
    }
    free_camera_yaw_correction(&yaw, r, t, &PreCameraWork.vecTarget, &work->vecPosition);
    analyze_pad_r(&pitch, &yaw);
    wrap_and_clamp(&pitch, &yaw, r);
    zuFVec p = position_from(t, pitch, yaw, r->fmaxDistanceToChara);
    // p goes in as the wanted orbit place and comes back as the stopping point when the way is
    // blocked.
    gMapCameraCorrectPosition1(const_cast<CameraParameter*>(r), t, &work->vecPosition, &p);
    Manager.search_better_position = 0;
    // The pending turn is spent after p was placed, so it shows in the next frame's position.
    consume(&yaw, &add_yaw);
    consume(&pitch, &add_pitch);
    work->radYaw = yaw;
    work->radPitch = pitch;
    work->addYawTarget = add_yaw;
    work->addPitchTarget = add_pitch;
    if (first) {
        work->vecPosition = p;
        work->vecTarget = *t;
    } else {
        apply_agility(&work->vecPosition, &work->vecTarget, &p, t, r->fSpeed, r->fAgility);
    }
}

// Tries the orbit place with the stick input, then without it, and then looks for a way round the
// obstacle. A way round is stored as a pending turn that consume spreads over several frames.
void exec_free_camera2(CameraWork* work, const CameraParameter* r, const zuFVec* t) {
    if (first_update()) {
        PreCameraWork.vecTarget = *t;
        exec_free_camera1(work, r, t);
        return;
    }
    CameraParameter* param = const_cast<CameraParameter*>(r);
    float yaw = work->radYaw, pitch = work->radPitch;
    float add_yaw = work->addYawTarget, add_pitch = work->addPitchTarget;
    free_camera_yaw_correction(&yaw, r, t, &PreCameraWork.vecTarget, &work->vecPosition);
    const float yaw_before = yaw, pitch_before = pitch;
    analyze_pad_r(&pitch, &yaw);
    // Taken before the wrap, since a full turn added there would be mistaken for stick input.
    const float stick_yaw = yaw - yaw_before, stick_pitch = pitch - pitch_before;
    wrap_and_clamp(&pitch, &yaw, r);
    float dist = r->fmaxDistanceToChara;

    zuFVec p = position_from(t, pitch, yaw, dist);
    bool recompute = false;
    if (gMapCameraCorrectPosition1(param, t, &work->vecPosition, &p)) {
        // The stick may not push the camera into the wall.
        yaw -= stick_yaw;
        pitch -= stick_pitch;
        // The collision call overwrites its argument, so p0 keeps the place without the stick for
        // the cases below.
        const zuFVec p0 = position_from(t, pitch, yaw, dist);
        zuFVec corrected = p0;
        if (!gMapCameraCorrectPosition1(param, t, &work->vecPosition, &corrected)) {
            p = p0;
        } else {
            p = corrected;
            zuFVec via;
            float trace_pitch = 0.0f, trace_yaw = 0.0f;
            if (gMapCameraTraceTarget(param, t, &work->vecPosition, &corrected, &via, &trace_pitch, &trace_yaw)) {
                p = via;
                // Opposite signs mean a turn the other way is still pending: its yaw goes on, and
                // via is used as it stands.
                if (trace_yaw * work->addYawTarget < 0.0f) {
                    // Turning back the other way round would swing to and fro.
                    add_pitch = 0.0f;
                } else {
                    // These replace the pending angles instead of adding to them, so blocked
                    // frames in a row do not pile up.
                    add_yaw = trace_yaw * 2.0f;
                    add_pitch = trace_pitch * 4.0f;
                    recompute = true;
                }
            } else if (add_yaw != 0.0f || add_pitch != 0.0f) {
                // No way round was found but an earlier turn is unfinished, so it goes on from the
                // full orbit distance.
                p = p0;
                recompute = true;
            }
            // Keeps the chosen point's distance, or the recomputed position would return to the
            // full orbit radius.
            dist = distance3(*t, p);
        }
    }
    Manager.search_better_position = 0;
    consume(&yaw, &add_yaw);
    consume(&pitch, &add_pitch);
    if (recompute) p = position_from(t, pitch, yaw, dist);
    work->radYaw = yaw;
    work->radPitch = pitch;
    work->addYawTarget = add_yaw;
    work->addPitchTarget = add_pitch;
    apply_agility(&work->vecPosition, &work->vecTarget, &p, t, r->fSpeed, r->fAgility);
}

// First person uses the same yaw and pitch as the orbit, but without collision or automatic yaw.
void exec_fps_camera(CameraWork* work, const CameraParameter* r, const zuFVec* t) {
    const bool first = first_update();
    if (first) PreCameraWork.vecTarget = *t;
    float yaw = work->radYaw, pitch = work->radPitch;
    analyze_pad_r(&pitch, &yaw);
    wrap_and_clamp(&pitch, &yaw, r);
    // The eye sits at the target and looks away from where the orbit camera
    // would be.
    const float cp = std::cos(pitch);
    const float dist = r->fmaxDistanceToChara;
    zuFVec look = *t;
    // At yaw 0 and pitch 0 the orbit camera would be at +z, so the eye looks toward -z.
    look.x -= cp * std::sin(yaw) * dist;
    look.y += std::sin(pitch) * dist;
    look.z -= cp * std::cos(yaw) * dist;
    work->radYaw = yaw;
    work->radPitch = pitch;
    // Drops turns an orbit camera left pending, so they do not resume later.
    work->addYawTarget = 0.0f;
    work->addPitchTarget = 0.0f;
    if (first) {
        work->vecPosition = *t;
        work->vecTarget = look;
    } else {
        apply_agility(&work->vecPosition, &work->vecTarget, t, &look, r->fSpeed, r->fAgility);
    }
}
