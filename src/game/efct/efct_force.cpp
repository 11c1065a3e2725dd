#include "src/game/efct/efct_force.h"

// Filled in with the force fields.
EfctForceFieldWork* EfctFFWorkCreateFromData(EfctInitData**, EfctFrame*) { return nullptr; }
void EfctFFWorkDestroy(EfctForceFieldWork*) {}
void EfctForceGetParticles(EfctForceFieldWork*, EfctParticleWork*, float) {}
void EfctForceGetLocalParticles(EfctForceFieldWork*, EfctParticleWork*, float) {}
