#include "src/game/efct/efct_map.h"

// Filled in with the effect runtime.
void EfctMapStart(int) {}
void EfctMapStop(int) {}
