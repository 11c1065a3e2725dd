// The grid emitter.
#pragma once
#include "src/game/efct/efct_emitter.h"

void* EfctGridEmitterInit(EfctEmitterWork* emitterWork);
void EfctGridEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctGridEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void EfctGridEEmitterUpdate(EfctEmitterWork* emitterWork, float time);
