#include "src/game/efct/efct_ambient.h"

// Filled in with the effect types.
void EfctAmbientInit() {}
void EfctAmbientDestroy() {}
void EfctMapLightInit() {}
void EfctMapLightDestroy() {}
void EfctAmbientUpdate(float) {}
void EfctMapLightUpdate(float) {}

// Filled in with the effect types.
void EfctAmbientChangeReset(float) {}
void EfctMapLightChangeReset(float) {}
