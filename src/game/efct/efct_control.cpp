#include "src/game/efct/efct_control.h"

// Filled in with the effect runtime.
void EfctControlWorkEarlyUpdate() {}
void EfctControlWorkUpdate() {}

void EfctControlWorkCreate() {}
void EfctControlWorkDestroy() {}
void EfctControlWorkRender() {}
void EfctControlWorkStartSlgCharaSpecificEfct(int, int) {}

// Filled in with the effect runtime: no type is registered until then.
const EfctBasicFunc* EfctControlWorkGetFuncTable(int) { return nullptr; }
int EfctControlWorkAddSlgCharaSpecificEfct(SubCharacter*) { return -1; }
void EfctControlWorkSlgCharaSpecificEfctDelEfct(int) {}
void EfctControlWorkStartCharaSPEfctByDirectID(int, int) {}
int EfctControlWorkCheckCharaSPEfctEndByDirectID(int, int) { return 1; }

// Filled in with the effect types: no weapon-trail work exists until then.
EfctHeader* EfctBasicControlWorkGetSwordImageWork() { return nullptr; }
void EfctControlWorkInitSwordImage() {}
int EfctControlWorkAddCharaSwordImage(void*) { return -1; }
int EfctControlWorkStartSwordImage(int, EfctSwordImageAType) { return 0; }
int EfctControlWorkStartArrow(int, zuFVec*, EfctSwordImageAType, float) { return 0; }
int EfctControlWorkFadeOutSwordImage(int) { return 0; }
int EfctControlWorkDelSwordImage(int) { return 0; }
int EfctControlWorkDestroySwordImage() { return -1; }
