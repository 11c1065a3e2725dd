#include "src/game/efct/efct_e_grid.h"

// Filled in with the grid emitter.
void* EfctGridEmitterInit(EfctEmitterWork*) { return nullptr; }
void EfctGridEmitterDestroy(EfctEmitterWork*) {}
int EfctGridEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
void EfctGridEEmitterUpdate(EfctEmitterWork*, float) {}
