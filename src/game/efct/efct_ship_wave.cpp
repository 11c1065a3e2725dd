#include "src/game/efct/efct_ship_wave.h"

// Filled in with the effect types.
void EfctShipWaveSetSeaHeight(EfctHeader*, float) {}
