// The fog emitter: a box of fixed size around the view axis, in camera space.
#pragma once
#include "src/game/efct/efct_emitter.h"

// Keys of the fog shape (44 bytes).
struct EfctFogEmitterKey {
    s32 interType;      // only key 0's decides the interpolation
    float time;
    float width, height, depth;
    float offset_x, offset_y, offset_z;
    float vel_x, vel_y, vel_z;
};
static_assert(sizeof(EfctFogEmitterKey) == 44);

int EfctFogEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
// The fourth argument is not read.
int _efctFogEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, int type);
