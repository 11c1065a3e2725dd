// Particle works of particle-parts effects, as far as the map effects use
// them. The work follows its instance's head.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "zu/zu_types.h"

struct EfctParticleData {
    int pNumMax;   // full particle count
};

struct EfctParticleWork {
    u32 flg;                  // 0x200: emission limited to particleEmitMax
    int particleEmitMax;
    float fadeSpeed;
    EfctParticleData* particleData;
};

constexpr u32 EFCT_PARTICLE_FLG_EMIT_LIMIT = 0x200;

// The particle work of a particle-parts instance.
inline EfctParticleWork* EfctParticlePartsWork(EfctHeader* header) {
    return reinterpret_cast<EfctParticleWork*>(header + 1);
}

// Sets (mode 1) or clears the bits flag.
void EfctParticleWorkSetFlg(EfctParticleWork* work, u32 flag, int mode);
// Fades the emitter out over time seconds.
void EfctParticleWorkSetFadeOut(EfctParticleWork* work, float time);
