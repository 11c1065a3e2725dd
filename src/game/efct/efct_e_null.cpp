#include "src/game/efct/efct_e_null.h"

// Filled in with the null emitter.
void* EfctNullEmitterInit(EfctEmitterWork*) { return nullptr; }
void EfctNullEmitterDestroy(EfctEmitterWork*) {}
int EfctNullEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
void EfctNullEmitterSetChara(EfctEmitterWork*, int, SubCharacter*) {}

// Filled in with the null emitter.
void EfctNullEmitterSetSkipNullNo(EfctHeader*, int, int) {}
int EfctNullEmitterGetNullNo(EfctHeader*, int null) { return null; }
