#include "src/game/efct/efct_spad.h"

// Filled in with the effect runtime.
void EfctSpadStackInit() {}
