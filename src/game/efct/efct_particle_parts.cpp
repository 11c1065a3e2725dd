#include "src/game/efct/efct_particle_parts.h"

// Filled in with the particle-parts effect type.
void EfctParticlePartsSetFadeAlpha(EfctHeader*, float) {}
void EfctParticlePartsSetFadeAlphaAnime(EfctHeader*, float, float) {}
void EfctParticlePartsSetSubChara(EfctHeader*, int, SubCharacter*) {}
