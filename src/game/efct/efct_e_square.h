// The rectangle emitter in the emitter's XZ plane.
#pragma once
#include "src/game/efct/efct_emitter.h"

struct EfctEmitterSizeKey {
    s32 interType;
    float time;
    float sizeWidth;    // along x
    float sizeHeight;   // along z
};
static_assert(sizeof(EfctEmitterSizeKey) == 16);

int EfctSpecialSquareEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);

// Shared by the basic shapes: u, a uniform number of 65535 steps.
float EfctEmitterUnitRand();
// The speed of the square and the cuboid: -vel, spread by velChange.
float EfctEmitterBirthSpeed(const EfctEmitterFuncParam* param);
// Steps 8 and 9 of every basic shape: world particles into the emitter
// frame's matrix, then the emitter's own velocity added.
int EfctEmitterPlaceParticle(const EfctEmitterFuncParam* param, const zuMat* ltm, zuFVec pos, zuFVec vel,
                             zuFVec* particlePos, zuFVec* particleVel);
