#include "src/game/efct/efct_e_bone.h"

// Filled in with the bone and weapon emitters.
void* EfctBoneEmitterInit(EfctEmitterWork*) { return nullptr; }
void EfctBoneEmitterDestroy(EfctEmitterWork*) {}
int EfctBoneEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
void EfctBoneEmitterRestart(EfctEmitterWork*) {}
void EfctBoneEmitterSetChara(EfctEmitterWork*, int, SubCharacter*) {}
void* EfctArmsEmitterInit(EfctEmitterWork*) { return nullptr; }
void EfctArmsEmitterDestroy(EfctEmitterWork*) {}
int EfctArmsEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
