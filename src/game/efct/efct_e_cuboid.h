// The box emitter.
#pragma once
#include "src/game/efct/efct_emitter.h"

struct EfctCuboidEmitterKey {
    s32 interType;
    float time;
    float x, y, z;  // extents
};
static_assert(sizeof(EfctCuboidEmitterKey) == 20);

int EfctCuboidEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
// The velocity along one axis, spread in a cone of velEmission degrees.
void efctQuboidMitterXVecEmitFunc(zuFVec* worldVel, float velEmission, float vel);
void efctQuboidMitterYVecEmitFunc(zuFVec* worldVel, float velEmission, float vel);
void efctQuboidMitterZVecEmitFunc(zuFVec* worldVel, float velEmission, float vel);
