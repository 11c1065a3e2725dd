// Emitters placed in camera space: ground, camera, rain and fog.
#pragma once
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

struct EfctFogEmitterKey {
    s32 interType;
    float time;
    float width, height, depth;
    float offset_x, offset_y, offset_z;
    float vel_x, vel_y, vel_z;
};
static_assert(sizeof(EfctFogEmitterKey) == 44);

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
int EfctFogEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int _efctCameraEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, int type);
int _efctRainEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel);
int _efctFogEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, int type);
