#include "src/game/efct/efct_control.h"

void EfctControlWorkEarlyUpdate() {}
void EfctControlWorkUpdate() {}

void EfctControlWorkCreate() {}
void EfctControlWorkDestroy() {}
void EfctControlWorkRender() {}
void EfctControlWorkStartSlgCharaSpecificEfct(int, int) {}

// The type registry comes with the effect runtime: no type is registered.
const EfctBasicFunc* EfctControlWorkGetFuncTable(int) { return nullptr; }
