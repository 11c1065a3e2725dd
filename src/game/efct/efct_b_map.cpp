#include "src/game/efct/efct_b_map.h"

// Filled in with the effect runtime.
void EfctBMapUpdate(float) {}
