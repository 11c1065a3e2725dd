#include "src/game/efct/efct_ship_wave.h"

// Ship waves come with the effect types.
void EfctShipWaveSetSeaHeight(EfctHeader*, float) {}
