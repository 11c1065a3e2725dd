// Ring and shell emitters.
#pragma once
#include "src/game/efct/efct_emitter.h"

int EfctDonutsEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc2(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc3(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc4(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc5(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc6(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctDonutsEmitterFunc7(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
int EfctSpecialSphereEmitterFunc(EfctEmitterFuncParam* emitterParam, zuFVec* particlePos, zuFVec* particleVel);
