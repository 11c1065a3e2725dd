// The emitter on a character's model nulls.
#pragma once
#include "src/game/efct/efct_emitter.h"

struct EfctHeader;
struct SubCharacter;

void* EfctNullEmitterInit(EfctEmitterWork* emitterWork);
void EfctNullEmitterDestroy(EfctEmitterWork* emitterWork);
int EfctNullEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
void EfctNullEmitterSetChara(EfctEmitterWork* emitterWork, int charaID, SubCharacter* scp);
// Switches null `null` of a null-emitter effect off (skip 1) or on (0); the
// model null the emitter's null number `null` stands for.
void EfctNullEmitterSetSkipNullNo(EfctHeader* effect, int null, int skip);
int EfctNullEmitterGetNullNo(EfctHeader* effect, int null);
