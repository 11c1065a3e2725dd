// Ring and shell emitters; the speed and direction rules the other
// character, camera and grid shapes share with them.
#pragma once
#include "src/game/efct/efct_emitter.h"

// Keys of the ring shapes 3, 4, 5, 7 and 26.
struct EfctDonutsEmitterKey {
    s32 interType;
    float time;
    float r1, r2;   // radii of circles 1 and 2
    float h1, h2;   // their heights on the emitter's Y axis
    u32 rand;       // random resolution
};
static_assert(sizeof(EfctDonutsEmitterKey) == 28);

// Keys of the ring shape 8: speed factors at the two circles.
struct EfctDonuts5EmitterKey {
    s32 interType;
    float time;
    float r1, r2, h1, h2;
    float vRate1, vRate2;
    u32 rand;
};
static_assert(sizeof(EfctDonuts5EmitterKey) == 36);

// Keys of the ring shape 24: an elliptical band.
struct EfctDonuts6EmitterKey {
    s32 interType;
    float time;
    float r1, r2, h1, h2;
    float vRate1, vRate2;
    float xRate, zRate;
    u32 rand;
};
static_assert(sizeof(EfctDonuts6EmitterKey) == 44);

// Keys of the shell shape 13; only r1, r2, yRate and rand are read.
struct EfctSpecialSphereEmitterKey {
    s32 interType;
    float time;
    float r1, r2;
    float xRate, yRate, zRate;
    float sheeta1, sheeta2, dsheeta1, dsheeta2;
    u32 rand;
};
static_assert(sizeof(EfctSpecialSphereEmitterKey) == 48);

int EfctDonutsEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc2(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc3(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc4(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc5(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc6(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc7(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctSpecialSphereEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);

// The birth speed: birthVel, negated first when asked, then spread by up to
// birthVelChange either way.
float EfctEmitterShapeSpeed(const EfctEmitterFuncParam* param, bool negate);
// The xyz of v scaled to length 1 (w 0); the zero vector stays zero.
zuFVec EfctEmitterNormalize(const zuFVec& v);
// A stored random resolution as the draw takes it.
int EfctEmitterResolution(u32 rand);
// A stored u32 at `offset` bytes into key `index` of keys of `keyBytes` bytes.
u32 EfctEmitterKeyWord(const void* keys, int keyBytes, int index, int offset);
