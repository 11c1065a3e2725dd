#include "src/game/efct/efct_e_donuts.h"

// Filled in with the ring and shell emitters.
int EfctDonutsEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctDonutsEmitterFunc2(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctDonutsEmitterFunc3(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctDonutsEmitterFunc4(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctDonutsEmitterFunc5(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctDonutsEmitterFunc6(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctDonutsEmitterFunc7(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctSpecialSphereEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
