// Emitters placed in camera space: ground, camera, rain and fog.
#pragma once
#include "src/game/efct/efct_emitter.h"

// The rain emitter's work (its emitter work's `work`).
struct EfctRainEmitterWork {
    zuFVec oldCamDir, oldCamPos, nowCamDir, nowCamPos, addVel;
    short setup;
    short initialized;
};

int EfctBgGroundEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctCameraEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void* EfctRainEmitterInit(EfctEmitterWork* emitterWork);
void EfctRainEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctRainEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctFogEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
