// Ship waves.
#pragma once

struct EfctHeader;

// Gives every ship-wave child of the instance the sea height.
void EfctShipWaveSetSeaHeight(EfctHeader* header, float height);
