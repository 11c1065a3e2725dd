// Emitters placed in camera space: ground, camera and rain (the fog box is
// efct_e_fog's).
#pragma once
#include <cstddef>
#include <cstring>

#include "src/game/efct/efct_emitter.h"

// Keys of the camera and ground shapes (52 bytes) and of the rain (56).
struct EfctCameraEmitterKey {
    s32 interType;      // only key 0's decides the interpolation
    float time;
    float width, height;
    float depth_rate;   // widening with the drawn depth
    float dist_min, dist_max;
    float offset_x, offset_y, offset_z;
    float vel_x, vel_y, vel_z;
};
static_assert(sizeof(EfctCameraEmitterKey) == 52);

struct EfctRainEmitterKey {
    s32 interType;
    float time;
    float width, height;
    float depth_rate;
    float dist_min, dist_max;
    float offset_x, offset_y, offset_z;
    float vel_x, vel_y, vel_z;
    float vel_rate;     // not read by the emission
};
static_assert(sizeof(EfctRainEmitterKey) == 56);

// The rain emitter's work (its emitter work's `work`).
struct EfctRainEmitterWork {
    zuFVec oldCamDir, oldCamPos, nowCamDir, nowCamPos, addVel;
    short setup;
    short initialized;
};

enum { CAMERA_EMITTER_NORMAL = 0, CAMERA_EMITTER_POS_ONLY = 1 };

int EfctBgGroundEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctCameraEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void* EfctRainEmitterInit(EfctEmitterWork* emitterWork);
void EfctRainEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctRainEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int _efctCameraEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, int type);
int _efctRainEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel);

// Steps the fog shape shares with the camera shape: a camera-space point
// (x, y, z, 1) taken into the world, and the birth velocity (the key's
// vector, in camera space when `cameraSpace` (edge births) else in the
// world, times the birth speed, plus the emitter's velocity).
zuFVec EfctCameraEmitterWorldPoint(float x, float y, float z);
bool EfctCameraEmitterEdgeBirth(const EfctEmitterWork* ew);
void EfctCameraEmitterVelocity(EfctEmitterFuncParam* param, const zuFVec& initVel, bool cameraSpace,
                               zuFVec* particleVel);

// Key `key` interpolated toward the next one at `time`: every value after
// interType and time moves linearly (equal times hold the first key).
template <class Key>
Key EfctCameraSpaceKeyMix(const Key* key, float time) {
    Key a, b;
    std::memcpy(&a, key, sizeof a);
    std::memcpy(&b, key + 1, sizeof b);
    const float span = b.time - a.time;
    if (!(span > 0.0f)) return a;
    const float f = (time - a.time) / span;
    constexpr std::size_t first = offsetof(Key, time) + sizeof(float);
    constexpr std::size_t n = (sizeof(Key) - first) / sizeof(float);
    float va[n], vb[n];
    std::memcpy(va, reinterpret_cast<const unsigned char*>(&a) + first, sizeof va);
    std::memcpy(vb, reinterpret_cast<const unsigned char*>(&b) + first, sizeof vb);
    for (std::size_t k = 0; k < n; k++) va[k] += (vb[k] - va[k]) * f;
    std::memcpy(reinterpret_cast<unsigned char*>(&a) + first, va, sizeof va);
    return a;
}

// The key lookup of the camera-space shapes: key i is the last whose time has
// come, and key 0's interType decides for every segment whether to
// interpolate toward key i + 1 (equal times hold key i). Each module gives
// its parameter record its own pair _efctKeyCopyToParam and
// _efctKeyCopyToParamByTime.
template <class Param, class Key>
void EfctCameraSpaceKeyGetParam(Param* param, const Key* keys, int keyNums, float time) {
    if (!param || !keys || keyNums < 1) return;
    const auto* base = reinterpret_cast<const unsigned char*>(keys);
    int i = 0;
    for (int k = 1; k < keyNums; k++) {
        float t;
        std::memcpy(&t, base + k * sizeof(Key) + offsetof(Key, time), sizeof t);
        if (t <= time) i++;
    }
    s32 inter0;
    std::memcpy(&inter0, base + offsetof(Key, interType), sizeof inter0);
    if (inter0 != 0 && i < keyNums - 1)
        _efctKeyCopyToParamByTime(param, keys + i, time);
    else
        _efctKeyCopyToParam(param, keys + i);
}
