#include "src/game/efct/efct_e_camera.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_e_donuts.h"
#include "src/game/g_map_hit.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_main.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr u8 EMITTER_BIRTH_EDGE = 1;
constexpr float GROUND_REACH = 5000.0f;

// The key lookup of the camera-space shapes: key 0's interType decides for
// every segment. `floats` values after the time into out.
void lookup(const void* keys, int keyBytes, int keyNums, float t, int floats, float* out) {
    const auto* base = static_cast<const unsigned char*>(keys);
    auto key_time = [&](int k) {
        float v;
        std::memcpy(&v, base + k * keyBytes + 4, sizeof v);
        return v;
    };
    int i = 0;
    for (int k = 1; k < keyNums; k++)
        if (key_time(k) <= t) i++;
    std::memcpy(out, base + i * keyBytes + 8, sizeof(float) * static_cast<u32>(floats));
    s32 inter0;
    std::memcpy(&inter0, base, sizeof inter0);
    if (keyNums <= 1 || inter0 == 0 || i >= keyNums - 1) return;
    const float span = key_time(i + 1) - key_time(i);
    if (!(span > 0.0f)) return;   // equal times hold
    const float f = (t - key_time(i)) / span;
    for (int k = 0; k < floats; k++) {
        float next;
        std::memcpy(&next, base + (i + 1) * keyBytes + 8 + 4 * k, sizeof next);
        out[k] += (next - out[k]) * f;
    }
}

// The camera and rain keys share their first eleven values.
struct CameraParam {
    float width, height, depth_rate, dist_min, dist_max, offset_x, offset_y, offset_z, vel_x, vel_y, vel_z;
};

CameraParam camera_param(const EfctEmitterWork* ew, int keyBytes, float t) {
    const EfctEmitterInitData* data = ew->initData;
    float v[11];
    lookup(data->paramKey.get(), keyBytes, data->paramKeyNums, t, 11, v);
    CameraParam p;
    std::memcpy(&p, v, sizeof p);
    return p;
}

zuFVec world_point(float x, float y, float z) {
    zuFVec out;
    const zuFVec p = {x, y, z, 1.0f};
    zuVu0ApplyMatrixXYZ1(&out, CameraMatrixR(), &p);
    return out;
}

// Steps shared by the camera and the rain: the point across the view at a
// random depth, in camera space.
zuFVec view_point(const CameraParam& k) {
    const float span = k.dist_max - k.dist_min;
    float D = k.dist_min, g = 0.0f;
    if (span > 0.0f) {
        const float d = RandF(span);
        g = d / span * k.depth_rate;
        D = k.dist_min + d;
    }
    const zuScene* scene = zu_scene_global_work.current;
    const float proj = scene ? scene->projection : 0.0f;
    const float f = proj > 0.0f ? 1024.0f / proj : 1.0f;
    float x = RandF(std::fabs(k.width));
    float y = RandF(std::fabs(k.height));
    x = x * f * 0.5f;
    if (Rand(2) == 0) x = -x;
    y = y * f * 0.5f;
    if (Rand(2) == 0) y = -y;
    return {x + x * g + k.offset_x * f, y + y * g + k.offset_y * f, D, 0.0f};
}

// Velocity of the camera and fog shapes: the key's vector in camera space
// for edge births, else in the world.
void place_velocity(EfctEmitterFuncParam* param, float vx, float vy, float vz, bool cameraSpace, zuFVec* particleVel) {
    zuFVec v = {vx, vy, vz, 0.0f};
    if (cameraSpace) zuVu0ApplyMatrixXYZ0(&v, CameraMatrixR(), &v);
    const float s = EfctEmitterShapeSpeed(param, false);
    const zuFVec& add = param->emitterWork->vel;
    *particleVel = {v.x * s + add.x, v.y * s + add.y, v.z * s + add.z, add.w};
}

bool edge_birth(const EfctEmitterWork* ew) { return ew->initData->emitterBirthType == EMITTER_BIRTH_EDGE; }

}  // namespace

int _efctCameraEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, int type) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    const CameraParam k = camera_param(ew, sizeof(EfctCameraEmitterKey), param->time);
    const zuFVec c = view_point(k);
    if (param->pType == 1 && ew->emitterType == EMITTER_TYPE_CAMERA) *particlePos = c;
    else *particlePos = world_point(c.x, c.y, c.z);
    if (type == CAMERA_EMITTER_POS_ONLY) return 1;
    place_velocity(param, k.vel_x, k.vel_y, k.vel_z, edge_birth(ew), particleVel);
    return 1;
}

int EfctCameraEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    return _efctCameraEmitterCalcMain(param, particlePos, particleVel, CAMERA_EMITTER_NORMAL);
}

int EfctBgGroundEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    if (!_efctCameraEmitterCalcMain(param, particlePos, particleVel, CAMERA_EMITTER_NORMAL)) return 0;
    // The vertical line through the point, 5000 units either side of it.
    particlePos->y -= GROUND_REACH;
    zuFVec reach = {0.0f, 2.0f * GROUND_REACH, 0.0f, 0.0f};
    const int hit = gMapHitDetectByPoint(particlePos, &reach, nullptr);
    if (hit) {
        HitResult r;
        gMapHitGetResultNear(&r, 0);
        *particlePos = r.vecPoint;
    }
    gMapHitResultClear();
    return hit ? 1 : 0;
}

void* EfctRainEmitterInit(EfctEmitterWork* emitterWork) {
    auto* w = static_cast<EfctRainEmitterWork*>(zuCalloc(1, sizeof(EfctRainEmitterWork)));
    if (!w) return nullptr;
    emitterWork->work = w;
    return w;
}

void EfctRainEmitterDestroy(EfctEmitterWork* emitterWork) {
    if (!emitterWork->work) return;
    zuFree(emitterWork->work);
    emitterWork->work = nullptr;
}

int _efctRainEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    const CameraParam k = camera_param(ew, sizeof(EfctRainEmitterKey), param->time);
    const zuFVec c = view_point(k);
    *particlePos = param->pType == 1 ? c : world_point(c.x, c.y, c.z);
    place_velocity(param, k.vel_x, k.vel_y, k.vel_z, false, particleVel);
    return 1;
}

int EfctRainEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    return _efctRainEmitterCalcMain(param, particlePos, particleVel);
}

int _efctFogEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, int) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    const EfctEmitterInitData* data = ew->initData;
    float v[9];
    lookup(data->paramKey.get(), sizeof(EfctFogEmitterKey), data->paramKeyNums, param->time, 9, v);
    const float w = v[0], h = v[1], depth = v[2], ox = v[3], oy = v[4], oz = v[5];
    float z = oz - depth / 2.0f;
    if (depth > 0.0f) z += RandF(depth);
    ew->vec1.x = w;
    ew->vec1.y = h;
    ew->vec1.z = depth;
    ew->vec2.x = ox;
    ew->vec2.y = oy;
    ew->vec2.z = oz;
    const float x = RandF(std::fabs(w)) - w / 2.0f;
    const float y = RandF(std::fabs(h)) - h / 2.0f;
    if (param->pType == 1 && ew->emitterType == EMITTER_TYPE_FOG) *particlePos = {x, y, z, 0.0f};
    else *particlePos = world_point(x, y, z);
    place_velocity(param, v[6], v[7], v[8], edge_birth(ew), particleVel);
    return 1;
}

int EfctFogEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    return _efctFogEmitterCalcMain(param, particlePos, particleVel, 0);
}
