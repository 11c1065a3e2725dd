// The emitter on a character's model nulls.
#pragma once
#include "src/game/efct/efct_bone_info.h"
#include "src/game/efct/efct_emitter.h"

struct SubCharacter;
struct EfctHeader;
struct EfctParticle;

struct EfctNullEmitterKey {
    s32 interType;
    float time;
    float r1, r2;   // inner and outer shell radius
    u32 rand;       // random resolution, interpolated like the radii
    u32 pad;
};
static_assert(sizeof(EfctNullEmitterKey) == 24);

struct EfctNullEmitterWork {
    SubCharacter* subChara;
    EfctBoneInfoHeader* efctBoneInfo;   // not owned; nothing is emitted without it
    int nullNums;
    int count;                          // index in nullNo of the next birth
    short nullNo[EFCT_BONE_INFO_MAX];
    u8 skipNo[EFCT_BONE_INFO_MAX];      // 1: switched off
    int skipNums;
    // 1 once a birth was placed for local particles: gluing then uses the
    // same character-local positions.
    int localParticles;
};

void* EfctNullEmitterInit(EfctEmitterWork* emitterWork);
void EfctNullEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctNullEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void EfctNullEmitterSetChara(EfctEmitterWork* emitterWork, int charaID, SubCharacter* scp);
void EfctNullEmitterSetSCP(EfctEmitterWork* emitterWork, EfctBoneInfoHeader* nullInfo, SubCharacter* scp);
void EfctNullEmitterGetPos(EfctEmitterWork* emitterWork, zuFVec* particlePos, int no);
// Puts each particle back on the null it was born at.
void EfctNullEmitterParticleAttachNull(EfctEmitterWork* emitterWork, EfctParticle* particles, int particleNums);
void EfctNullEmitterSetSkipNullNo(EfctHeader* header, int no, int skip);
int EfctNullEmitterGetNullNo(EfctHeader* header, int no);
void EfctNullEmitterGetCulcMat(zuMat* dest, SubCharacter* scp);
