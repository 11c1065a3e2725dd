// The particle-parts effect type: an effect instance that drives one
// particle work.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_particle.h"

struct SubCharacter;

struct EfctParticleParts {
    EfctHeader header;
    EfctParticleWork* particleWork;
};

// The particle work of a particle-parts instance (null while it has none).
inline EfctParticleWork* EfctParticlePartsWork(EfctHeader* header) {
    return reinterpret_cast<EfctParticleParts*>(header)->particleWork;
}

// The alpha rate of the whole emitter, at once or over time seconds; emission
// from the bones of a character.
void EfctParticlePartsSetFadeAlpha(EfctHeader* header, float alphaRate);
void EfctParticlePartsSetFadeAlphaAnime(EfctHeader* header, float alphaRate, float time);
void EfctParticlePartsSetSubChara(EfctHeader* header, int charaID, SubCharacter* sbp);
