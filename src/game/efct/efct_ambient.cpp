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

// Filled in with the effect types.
void EfctAmbientChangeSet(const zuFVec*, float) {}
void EfctMapLightChangeSet(float, float) {}
void EfctMapLightChangeSetMinLight(const zuFVec*) {}
