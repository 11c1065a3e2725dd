#include "src/game/efct/efct_ambient.h"

// The ambient and map-light effects come with the effect types.
void EfctAmbientInit() {}
void EfctAmbientDestroy() {}
void EfctMapLightInit() {}
void EfctMapLightDestroy() {}
