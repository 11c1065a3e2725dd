// Forces that brake, spin or swirl particles: air resistance, the two
// rotaters (sprite angle toward a target), twist (a force around the
// frame's Y axis) and spiral (positions turned about and drawn toward it).
#pragma once
#include "src/game/efct/efct_force.h"

// Key records.
struct EfctAirResistField {
    // In the two record types whose code reads them here, twist and spiral, values are taken by
    // position after interType and time.
    s32 interType;
    float time;
    float c;          // drag coefficient
    float minVel;     // speed threshold
    float change;     // random spread of c
};
// Two 4-byte head fields and three floats: 4 + 4 + 3 * 4 = 20 bytes, with no padding.
static_assert(sizeof(EfctAirResistField) == 20);

struct EfctRotaterField {
    s32 interType;
    float time;
    float targetRot;  // degrees
    float power;
    float resist;
    float range;      // degrees
    u8 type;
    // Fills the three bytes after type so that pad starts on a 4-byte boundary, at offset 28.
    u8 cPad[3];
    s32 pad;
};
// 8 bytes of head, 16 of floats, 4 for type with its filler and 4 for pad make 32.
static_assert(sizeof(EfctRotaterField) == 32);

struct EfctRotater2Field {
    s32 interType;
    float time;
    float targetRot;       // degrees
    float targetRotRange;  // degrees
    float nextDRot;        // degrees per second
    s32 pad[3];
};
static_assert(sizeof(EfctRotater2Field) == 32);

struct EfctTwistField {
    s32 interType;
    float time;
    // A positive value turns from the frame's X axis toward its Z axis. A magnitude of 0.001 or
    // less gives no force.
    float vel;        // radians per second
};
// The size is also the key stride passed to the unserializer, the sampler and the all-small check,
// so a change of layout changes how stored keys are read.
static_assert(sizeof(EfctTwistField) == 12);

struct EfctSpiralField {
    s32 interType;
    float time;
    // With field type 0 the turn is full up to r1 and fades linearly to none at r2; other types
    // turn at full speed at any distance.
    float radian;     // radians per second
    // Positive draws inward, negative pushes outward. It moves x and z alone, so the height in the
    // frame stays.
    float to_center;  // units per second
    // r1 bounds both effects: the pull acts beyond it, and the turn starts to fade there. r2
    // limits the turn but not the pull.
    float r1, r2;     // inner and outer radius
};
static_assert(sizeof(EfctSpiralField) == 24);

struct FFSpiralWork {
    s16 initialized;
};

EfctForceField* ForceAirResistInit(EfctForceFieldInitData* initData);
void ForceAirResistParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceAirResistDestroy(EfctForceField* ff);
void EfctFAirResistRender(EfctForceField* ff);
void* EfctAirResistFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceAirResistInvalidCheck(void* keys, int keyNums);
void EfctForceAirResistParticles(EfctParticle* particles, int particleNums, float c, float minVel);

EfctForceField* ForceRotaterInit(EfctForceFieldInitData* initData);
void ForceRotaterParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceRotaterDestroy(EfctForceField* ff);
void EfctFRotaterRender(EfctForceField* ff);
void* EfctRotaterFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceRotaterInvalidCheck(void* keys, int keyNums);
void EfctForceRotaterParticles(EfctParticle* particles, int particleNums, float power, float targetRot, float resist,
                               float range);
void EfctForceResistRotaterParticles(EfctParticle* particles, int particleNums, float power, float targetRot,
                                     float resist, float range);

EfctForceField* ForceRotater2Init(EfctForceFieldInitData* initData);
void ForceRotater2Particles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceRotater2Destroy(EfctForceField* ff);
void EfctFRotater2Render(EfctForceField* ff);
void* EfctRotater2FieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
void EfctForceRotater2Particles(EfctParticle* particles, int particleNums, zuMat* tm, float targetRot,
                                float targetRotRange, float nextDRot);

EfctForceField* ForceTwistInit(EfctForceFieldInitData* initData);
void ForceTwistParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceTwistDestroy(EfctForceField* ff);
void EfctFTwistRender(EfctForceField* ff);
void* EfctTwistFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceTwistInvalidCheck(void* keys, int keyNums);
// tm takes the field's frame to the world and is inverted inside. A null tm or a vel of 0 leaves
// the particles untouched.
void EfctForceTwistParticles(EfctParticle* particles, int particleNums, zuMat* tm, float vel);

EfctForceField* ForceSpiralInit(EfctForceFieldInitData* initData);
// Writes positions directly instead of adding forces, so mass and velocity play no part. The step
// comes from the first particle, not from dt.
void ForceSpiralParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float dt);
void ForceSpiralDestroy(EfctForceField* ff);
void EfctFSpiralRender(EfctForceField* ff);
void* EfctSpiralFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg);
int ForceSpiralInvalidCheck(void* keys, int keyNums);
