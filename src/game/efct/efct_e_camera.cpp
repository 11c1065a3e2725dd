/*
 * Places new particles in front of the current camera and gives them a birth velocity, for the
 * camera, ground and rain shapes. Each emission fills a parameter record from the keys for
 * param->time, draws a camera-space point with view_point, takes it into the world unless the
 * particle type keeps it in camera space, then builds the velocity. The ground shape runs the
 * camera path first and moves the resulting point onto the map with a vertical hit test. A return
 * of 0 means there is no usable position.
 */
#include "src/game/efct/efct_e_camera.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_e_donuts.h"
#include "src/game/efct/efct_control.h"
#include "src/game/g_map_hit.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_main.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

// Half the length of the vertical line the ground shape tests against the map.
constexpr float GROUND_REACH = 5000.0f;

// The camera shape's working parameters, filled from its keys at each emission.
struct EmitterParam {
    zuFVec initVel;
    // Full extents before the projection factor; view_point puts half on either side of the axis.
    float emit_width, emit_height;
    float depth_scale;   // widening with the drawn depth
    zuFVec offset;
    float dist_min, dist_max;
};

struct RainEmitterParam {
    zuFVec initVel;
    zuFVec emitBox;      // width and height across the view
    zuFVec offset;
    float dist_min, dist_max;
    float depth_rate;
    float vel_rate;
};

// EfctCameraSpaceKeyGetParam finds this overload and the ByTime one through the namespace of the
// record type, so they have to stay in the same namespace as EmitterParam. The key's offset_z is
// not carried over, since depth comes from dist_min and dist_max alone.
void _efctKeyCopyToParam(EmitterParam* param, const EfctCameraEmitterKey* key) {
    EfctCameraEmitterKey k;
    std::memcpy(&k, key, sizeof k);
    param->initVel = zuFVec{k.vel_x, k.vel_y, k.vel_z, 0.0f};
    param->emit_width = k.width;
    param->emit_height = k.height;
    param->depth_scale = k.depth_rate;
    param->offset = zuFVec{k.offset_x, k.offset_y, 0.0f, 0.0f};
    param->dist_min = k.dist_min;
    param->dist_max = k.dist_max;
}

// Reads key[1] as well, so key must not be the last one; the lookup checks that before calling.
// Widths of 100 at time 0 and 200 at time 10 give 140 at time 4.
void _efctKeyCopyToParamByTime(EmitterParam* param, const EfctCameraEmitterKey* key, float time) {
    const EfctCameraEmitterKey k = EfctCameraSpaceKeyMix(key, time);
    _efctKeyCopyToParam(param, &k);
}

void _efctKeyCopyToParam(RainEmitterParam* param, const EfctRainEmitterKey* key) {
    EfctRainEmitterKey k;
    std::memcpy(&k, key, sizeof k);
    param->initVel = zuFVec{k.vel_x, k.vel_y, k.vel_z, 0.0f};
    param->emitBox = zuFVec{k.width, k.height, 0.0f, 0.0f};
    param->offset = zuFVec{k.offset_x, k.offset_y, 0.0f, 0.0f};
    param->dist_min = k.dist_min;
    param->dist_max = k.dist_max;
    param->depth_rate = k.depth_rate;
    param->vel_rate = k.vel_rate;
}

void _efctKeyCopyToParamByTime(RainEmitterParam* param, const EfctRainEmitterKey* key, float time) {
    const EfctRainEmitterKey k = EfctCameraSpaceKeyMix(key, time);
    _efctKeyCopyToParam(param, &k);
}

void _efctCameraEmitterGetParam(EmitterParam* param, const EfctCameraEmitterKey* keys, int keyNums, float time) {
    EfctCameraSpaceKeyGetParam(param, keys, keyNums, time);
}

void _efctRainEmitterGetParam(RainEmitterParam* param, const EfctRainEmitterKey* keys, int keyNums, float time) {
    EfctCameraSpaceKeyGetParam(param, keys, keyNums, time);
}

// Steps shared by the camera and the rain: the point across the view at a
// random depth, in camera space, from the area's width and height, its
// widening with depth, its depth range and its offset.
zuFVec view_point(float width, float height, float widening, float dist_min, float dist_max, const zuFVec& offset) {
    const float span = dist_max - dist_min;
    float D = dist_min, g = 0.0f;
    // An empty or reversed range keeps the depth at dist_min with no widening, which also avoids
    // dividing by zero.
    if (span > 0.0f) {
        const float d = RandF(span);
        g = d / span * widening;
        D = dist_min + d;
    }
    const zuScene* scene = zu_scene_global_work.current;
    const float proj = scene ? scene->projection : 0.0f;
    // Scales sizes by the projection relative to 1024, so a projection of 512 doubles them.
    // Without a scene or a positive projection the sizes are used as they are.
    const float f = proj > 0.0f ? 1024.0f / proj : 1.0f;
    float x = RandF(std::fabs(width));
    float y = RandF(std::fabs(height));
    // Half the extent is drawn and the sign is chosen separately, which spreads the point to both
    // sides of the axis.
    x = x * f * 0.5f;
    if (Rand(2) == 0) x = -x;
    y = y * f * 0.5f;
    if (Rand(2) == 0) y = -y;
    // Widening acts on the drawn part only, so the offset stays the same at every depth. With x
    // 100, g 0.5, offset 10 and f 2 the result is 100 + 50 + 20 = 170.
    return {x + x * g + offset.x * f, y + y * g + offset.y * f, D, 0.0f};
}

}  // namespace

zuFVec EfctCameraEmitterWorldPoint(float x, float y, float z) {
    zuFVec out;
    const zuFVec p = {x, y, z, 1.0f};
    zuVu0ApplyMatrixXYZ1(&out, CameraMatrixR(), &p);
    return out;
}

bool EfctCameraEmitterEdgeBirth(const EfctEmitterWork* ew) {
    return ew->initData->emitterBirthType == EMITTER_BIRTH_EDGE;
}

// Only the key's vector is turned and scaled; the emitter's velocity is added afterwards,
// unscaled. The vector is not normalised, so its length multiplies the speed: (0, 2, 0) at speed 3
// with emitter velocity (1, 0, 0) gives (1, 6, 0).
void EfctCameraEmitterVelocity(EfctEmitterFuncParam* param, const zuFVec& initVel, bool cameraSpace,
                               zuFVec* particleVel) {
    zuFVec v = {initVel.x, initVel.y, initVel.z, 0.0f};
    if (cameraSpace) zuVu0ApplyMatrixXYZ0(&v, CameraMatrixR(), &v);
    const float s = EfctEmitterShapeSpeed(param, false);
    const zuFVec& add = param->emitterWork->vel;
    *particleVel = {v.x * s + add.x, v.y * s + add.y, v.z * s + add.z, add.w};
}

int _efctCameraEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, int type) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    // Zeroed because the key lookup leaves the record untouched when there are no keys.
    EmitterParam p{};
    _efctCameraEmitterGetParam(&p, static_cast<const EfctCameraEmitterKey*>(ew->initData->paramKey.get()),
                               ew->initData->paramKeyNums, param->time);
    const zuFVec c = view_point(p.emit_width, p.emit_height, p.depth_scale, p.dist_min, p.dist_max, p.offset);
    // Particle type 1 keeps the camera-space point only for the camera type itself. Other emitter
    // types coming through here get a world point, which the ground shape's map test relies on.
    if (param->pType == 1 && ew->emitterType == EMITTER_TYPE_CAMERA) *particlePos = c;
    else *particlePos = EfctCameraEmitterWorldPoint(c.x, c.y, c.z);
    // Leaves before the velocity is built, so particleVel is not written and no speed spread is
    // drawn.
    if (type == CAMERA_EMITTER_POS_ONLY) return 1;
    EfctCameraEmitterVelocity(param, p.initVel, EfctCameraEmitterEdgeBirth(ew), particleVel);
    return 1;
}

int EfctCameraEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    return _efctCameraEmitterCalcMain(param, particlePos, particleVel, CAMERA_EMITTER_NORMAL);
}

int EfctBgGroundEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    if (!_efctCameraEmitterCalcMain(param, particlePos, particleVel, CAMERA_EMITTER_NORMAL)) return 0;
    // The vertical line through the point, 5000 units either side of it.
    particlePos->y -= GROUND_REACH;
    // Starts at the lowered point and runs upward: a point at y 120 is tested from -4880 to 5120.
    zuFVec reach = {0.0f, 2.0f * GROUND_REACH, 0.0f, 0.0f};
    const int hit = gMapHitDetectByPoint(particlePos, &reach, nullptr);
    // On a miss particlePos stays at the lowered start of the line and 0 is returned, so the
    // caller has to ignore the position.
    if (hit) {
        HitResult r;
        gMapHitGetResultNear(&r, 0);
        *particlePos = r.vecPoint;
    }
    // Runs after a hit and a miss alike, and only once the nearest result has been copied out.
    gMapHitResultClear();
    return hit ? 1 : 0;
}

// If the allocation fails, emitterWork->work keeps its former value and null is returned.
void* EfctRainEmitterInit(EfctEmitterWork* emitterWork) {
    auto* w = static_cast<EfctRainEmitterWork*>(EfctControlWorkCalloc(1, sizeof(EfctRainEmitterWork), __func__));
    if (!w) return nullptr;
    emitterWork->work = w;
    return w;
}

void EfctRainEmitterDestroy(EfctEmitterWork* emitterWork) {
    if (!emitterWork->work) return;
    EfctControlWorkFree(emitterWork->work);
    // Clearing the pointer makes a second destroy call return at once instead of freeing the block
    // again.
    emitterWork->work = nullptr;
}

int _efctRainEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    RainEmitterParam p{};
    _efctRainEmitterGetParam(&p, static_cast<const EfctRainEmitterKey*>(ew->initData->paramKey.get()),
                             ew->initData->paramKeyNums, param->time);
    const zuFVec c = view_point(p.emitBox.x, p.emitBox.y, p.depth_rate, p.dist_min, p.dist_max, p.offset);
    *particlePos = param->pType == 1 ? c : EfctCameraEmitterWorldPoint(c.x, c.y, c.z);
    // The rain's vector is a world vector whatever the birth type.
    EfctCameraEmitterVelocity(param, p.initVel, false, particleVel);
    return 1;
}

int EfctRainEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    return _efctRainEmitterCalcMain(param, particlePos, particleVel);
}
