/*
 * Keeps the camera out of blocking geometry by sweeping a small sphere through the map's hit tree.
 * One entry point pulls a wanted position back to the first hit seen from the target; the other
 * finds a sideways way round an obstacle and turns it into pitch and yaw corrections. Without a
 * loaded tree both answer 0 and write nothing.
 */
#include "src/game/g_map_camera_collision.h"

#include <cmath>

#include "src/game/g_map_hit.h"
#include "src/maplibs/bsp/bsp.h"

using collision::CClipResult;
using collision::CResult;
using collision::CResultGroup;
using collision::CSphere;
using collision::Vector3;

namespace {

constexpr float kPi = 3.14159265358979f;

Vector3 V3(const zuFVec* v) { return Vector3(v->x, v->y, v->z); }

// The probe swept from start by velocity; the nearest hit of camera-blocking
// primitives.
bool Sweep(const Vector3& start, const Vector3& velocity, CResult& hit) {
    CSphere probe(start, G_MAP_CAMERA_HIT_RADIUS);
    CClipResult clip;
    CResultGroup group;
    // Both stages must report something before the group has a nearest hit to read.
    if (!HitManager::m_pBspRoot->Brush(clip, probe, velocity)) return false;
    if (!clip.Detect(group, probe, velocity, gMapHitGetCallbackFunc(MAP_HIT_CALLBACK_CAMERA))) return false;
    hit = group.GetNear();
    return true;
}

}  // namespace

int gMapCameraCorrectPosition1(CameraParameter*, const zuFVec* target_pos, const zuFVec*, zuFVec* _new_pos) {
    if (!HitManager::m_pBspRoot) return 0;
    CResult hit;
    Vector3 target = V3(target_pos);
    // Sweeping outward from the target finds the obstacle closest to it. Without a hit the
    // position is untouched, and w is never written.
    if (!Sweep(target, V3(_new_pos) - target, hit)) return 0;
    _new_pos->x = hit.m_vecPoint.X();
    _new_pos->y = hit.m_vecPoint.Y();
    _new_pos->z = hit.m_vecPoint.Z();
    return 1;
}

// A way left with no sideways room (the camera straight above the target or
// a slide along the line of sight) answers 0.
int gMapCameraTraceTarget(CameraParameter*, const zuFVec* target_pos, const zuFVec* current_pos,
                          const zuFVec* ideal_pos, zuFVec* via_pos, float* pitch, float* yaw) {
    if (!HitManager::m_pBspRoot) return 0;
    Vector3 target = V3(target_pos), current = V3(current_pos);
    Vector3 a = collision::Normalize(V3(ideal_pos) - target);
    Vector3 v = V3(ideal_pos) - current;
    CResult hit;
    if (!Sweep(current, v, hit)) return 0;

    Vector3 n = hit.m_vecNormal;
    // Removes slightly more than the part of the move going into the surface: with a unit normal
    // and a dot product of -10, 10.02 is added back, ending 0.02 clear.
    Vector3 slide = v - n * (collision::Dot(v, n) * 1.002f);
    Vector3 c = collision::Normalize(current - target);
    Vector3 side = collision::Normalize(collision::Cross(Vector3(0, 1, 0), c));
    // Only the horizontal part across the line to the target is kept.
    Vector3 way = side * collision::Dot(side, slide);
    if (collision::SquaredLength(side) == 0.0f || collision::SquaredLength(way) == 0.0f) return 0;

    Vector3 via = current + way;
    // The detour may be blocked as well; then it ends at that hit.
    if (Sweep(current, way, hit)) via = hit.m_vecPoint;
    via_pos->x = via.X();
    via_pos->y = via.Y();
    via_pos->z = via.Z();
    via_pos->w = current_pos->w;

    Vector3 b = collision::Normalize(via - target);
    zuFVec src = {a.X(), a.Y(), a.Z(), 0}, dst = {b.X(), b.Y(), b.Z(), 0};
    calculate_pitch_and_yaw(&src, &dst, pitch, yaw);
    return 1;
}

void calculate_pitch_and_yaw(const zuFVec* src, const zuFVec* dst, float* pitch, float* yaw) {
    float alpha = std::atan2(src->x, src->z);
    if (yaw) {
        float delta = std::atan2(dst->x, dst->z) - alpha;
        // The same turn taken the other way round: from 170 to -170 degrees delta is -340 and
        // other is 20, so the yaw becomes 10.
        float other = delta > 0.0f ? delta - 2.0f * kPi : delta + 2.0f * kPi;
        *yaw = 0.5f * (std::fabs(other) < std::fabs(delta) ? other : delta);
    }
    if (pitch) {
        // Both turned about y so that src lies in the y-z plane.
        float r = -alpha, cr = std::cos(r), sr = std::sin(r);
        float sz = -src->x * sr + src->z * cr, dz = -dst->x * sr + dst->z * cr;
        *pitch = 0.25f * (std::atan2(src->y, sz) - std::atan2(dst->y, dz));
    }
}
