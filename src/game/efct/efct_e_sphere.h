// The spherical shell emitter.
#pragma once
#include "src/game/efct/efct_emitter.h"

struct EfctSphereEmitterKey {
    s32 interType;
    float time;
    float r1, r2;   // inner and outer radius
    u32 rand;       // resolution of the uniform numbers
};
static_assert(sizeof(EfctSphereEmitterKey) == 20);

int EfctSphereEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
