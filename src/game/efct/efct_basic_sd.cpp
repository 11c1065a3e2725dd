#include "src/game/efct/efct_basic_sd.h"

// Filled in with the effect runtime.
void EfctBasicSDInit() {}
void EfctBasicSDClear() {}
void EfctBasicSDUpdate(float) {}
