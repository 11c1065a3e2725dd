// Deflectors: a soft sphere that pushes particles out, a ground (a plane or
// the map's ground) that particles bounce on with friction, a sea height that
// pins them, and the null-position deflector that glues them to the nulls of
// a null emitter. They act on every record of a batch, live or not.
#pragma once
#include "src/game/efct/efct_force.h"

// Key records.
struct EfctSphereDeflector {
    s32 interType;
    float time;
    float r;        // radius
    float bounce;   // push at the centre
};
static_assert(sizeof(EfctSphereDeflector) == 16);

struct EfctGroundDeflector {
    s32 interType;
    float time;
    float hight;     // height offset
    float bounce;    // share of the velocity kept by a bounce
    float friction;
    s32 reserve[3];
};
static_assert(sizeof(EfctGroundDeflector) == 32);

struct EfctSeaHeightDeflector {
    s32 interType;
    float time;
    float offset;   // height
};
static_assert(sizeof(EfctSeaHeightDeflector) == 12);

struct EfctNullPosDeflector {
    s32 interType;
    float time;
    float dummy;
    s32 reserve[5];
};
static_assert(sizeof(EfctNullPosDeflector) == 32);

// Ground height where the probe finds no map under a particle.
constexpr float DEFLECT_NO_GROUND = 50000.0f;

EfctForceField* DeflectSphereInit(EfctForceFieldInitData* initData);
void DeflectSphereParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void DeflectSphereDestroy(EfctForceField* ff);

EfctForceField* DeflectGroundInit(EfctForceFieldInitData* initData);
void DeflectGroundParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void DeflectGroundDestroy(EfctForceField* ff);
void* EfctGroundDeflectorUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);

EfctForceField* DeflectSeaHeightInit(EfctForceFieldInitData* initData);
void DeflectSeaHeightParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void DeflectSeaHeightDestroy(EfctForceField* ff);
void EfctDSeaHeightRender(EfctForceField* ff);
void* EfctSeaHeightDeflectorUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);

EfctForceField* DeflectNullPosInit(EfctForceFieldInitData* initData);
void DeflectNullPosParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void DeflectNullPosDestroy(EfctForceField* ff);
void* EfctNullPosDeflectorUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
