// The emitter on a character's model nulls.
#pragma once
#include "src/game/efct/efct_emitter.h"

struct SubCharacter;
struct EfctParticle;

void* EfctNullEmitterInit(EfctEmitterWork* emitterWork);
void EfctNullEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctNullEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void EfctNullEmitterSetChara(EfctEmitterWork* emitterWork, int charaID, SubCharacter* scp);
// Each of particleNums records from particles to the current position of the
// null its emitterNo names.
void EfctNullEmitterParticleAttachNull(EfctEmitterWork* emitterWork, EfctParticle* particles, int particleNums);
