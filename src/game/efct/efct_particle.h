// Particle works of particle-parts effects, as far as the map effects use
// them. The work follows its instance's head.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_particle_epu.h"
#include "zu/zu_types.h"


struct EfctParticleWork {
    u32 flg;                  // 0x200: emission limited to particleEmitMax
    int particleEmitMax;
    float fadeSpeed;
    EfctParticleData* particleData;
    float transparency_start;   // view depths of the fade by distance
    float transparency_end;
};

constexpr u32 EFCT_PARTICLE_FLG_EMIT_LIMIT = 0x200;
constexpr u32 EFCT_PARTICLE_FLG_TRANSPARENCY_FORCE = 0x800;

// The particle work of a particle-parts instance.
inline EfctParticleWork* EfctParticlePartsWork(EfctHeader* header) {
    return reinterpret_cast<EfctParticleWork*>(header + 1);
}

// Sets (mode 1) or clears the bits flag.
void EfctParticleWorkSetFlg(EfctParticleWork* work, u32 flag, int mode);
// Fades the emitter out over time seconds.
void EfctParticleWorkSetFadeOut(EfctParticleWork* work, float time);

struct SubCharacter;
// Kills every particle of the work.
void EfctParticleWorkKillAll(EfctParticleWork* work);
// On particle parts only: the alpha rate of the whole emitter, at once or
// over time seconds; emission from the bones of a character.
void EfctParticlePartsSetFadeAlpha(EfctHeader* header, float alphaRate);
void EfctParticlePartsSetFadeAlphaAnime(EfctHeader* header, float alphaRate, float time);
void EfctParticlePartsSetSubChara(EfctHeader* header, int charaID, SubCharacter* sbp);


// The birth-rate keys of a stored particle record: 16-byte rate keys for
// pType 0 and 1, 24-byte interval keys for 128 and 129, none for others.
void* EfctParticleDataUnserializeBPerKey(void* source, void* dest, int allocFlg);
