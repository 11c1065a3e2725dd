// Turbulence: each particle gets a force drawn from the shared value noise
// at its position; the force's frame plays no part.
#pragma once
#include "src/game/efct/efct_force.h"

// Key record (20 bytes).
struct EfctTurbulenceField {
    s32 interType;
    float time;
    float amp;
    float frequency;
    float octaves;
};
static_assert(sizeof(EfctTurbulenceField) == 20);

// The most octaves a turbulence sums (each doubles the frequency; past some
// twenty the noise lattice is finer than a float position resolves). A record
// with a key above it is refused; a value interpolated or extrapolated past
// it is cut to it.
constexpr int EFCT_TURBULENCE_OCTAVES_MAX = 64;

EfctForceField* ForceTurbulenceInit(EfctForceFieldInitData* initData);
void ForceTurbulenceParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceTurbulenceDestroy(EfctForceField* ff);
void EfctFTurbulenceRender(EfctForceField* ff);
void* EfctTurbulenceFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceTurbulenceInvalidCheck(void* keys, int keyNums);

void EfctForceTurbulenceParticles(EfctParticle* particles, int particleNums, float octaves, float frequency, float amp);
void EfctForceTurbulenceParticles_plane(EfctParticle* particles, int particleNums, float octaves, float frequency,
                                        float amp);
void EfctForceTurbulenceParticles_2(EfctParticle* particles, int particleNums, float octaves, float frequency,
                                    float amp);
