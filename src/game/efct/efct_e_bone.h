// Emitters on a character's bones and on its weapon.
#pragma once
#include "src/game/efct/efct_emitter.h"

struct SubCharacter;

void* EfctBoneEmitterInit(EfctEmitterWork* emitterWork);
void EfctBoneEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctBoneEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void EfctBoneEmitterRestart(EfctEmitterWork* emitterWork);
void EfctBoneEmitterSetChara(EfctEmitterWork* emitterWork, int charaID, SubCharacter* scp);
void* EfctArmsEmitterInit(EfctEmitterWork* emitterWork);
void EfctArmsEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctArmsEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
