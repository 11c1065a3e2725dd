// Wind and gravity: a keyed strength along the frame's axis, away from or
// toward its centre, or away from or toward its Y axis, falling off
// exponentially with the distance.
#pragma once
#include "src/game/efct/efct_force.h"

// These values index the shape tables in efct_f_normal.cpp, so a new shape needs an entry in both
// tables and a higher limit in particles().
enum { FORCE_PLANAR = 0, FORCE_SPHERICAL = 1, FORCE_PILLAR = 2 };

// Key record (16 bytes).
struct EfctNormalField {
    s32 interType;
    float time;
    // Negative values reverse the force; magnitudes up to 0.001 have no effect.
    float strength;
    // Exponential rate per unit of distance; 0 or less means no falloff.
    float decay;
};
// The record size is handed to the key reader and the sampler as the stride, so it has to match
// the stored keys.
static_assert(sizeof(EfctNormalField) == 16);

// Serves gravity as well as wind.
EfctForceField* ForceWindInit(EfctForceFieldInitData* initData);
void ForceWindParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceGravityParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceNormalDestroy(EfctForceField* ff);
void EfctFNormalRender(EfctForceField* ff);
void* EfctNormalFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceNormalInvalidCheck(void* keys, int keyNums);

void EfctForceWindPlanarParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength, float decay);
void EfctForceWindSphericalParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength, float decay);
void EfctForceWindPillarParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength, float decay);
void EfctForceGravityPlanarParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength, float decay);
void EfctForceGravitySphericalParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength,
                                        float decay);
void EfctForceGravityPillarParticles(EfctParticle* particles, int particleNums, zuMat* tm, float strength, float decay);

// eAt must have unit length, and row 3 of fMat supplies the plane's origin. vel is not used.
void EfctForcePlanarCulcFuncCore(zuFVec* pos, zuFVec* vel, zuFVec* force, zuFVec* eAt, zuMat* fMat, float strength,
                                 float decay);
void EfctForceSphericalCulcFunc(zuFVec* pos, zuFVec* vel, zuFVec* force, zuFVec* fPos, float strength, float decay);
// invMat must be the inverse of tm; the caller computes it once per batch.
void EfctForcePillarCulcFunc(zuFVec* pos, zuFVec* vel, zuFVec* force, zuMat* tm, zuMat* invMat, float strength,
                             float decay);
