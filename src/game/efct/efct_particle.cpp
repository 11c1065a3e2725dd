#include "src/game/efct/efct_particle.h"

void EfctParticleWorkSetFlg(EfctParticleWork* work, u32 flag, int mode) {
    if (!work) return;
    if (mode == 1)
        work->flg |= flag;
    else
        work->flg &= ~flag;
}

void EfctParticleWorkSetFadeOut(EfctParticleWork* work, float time) {
    if (!work) return;
    work->flg = (work->flg | 0x20) & ~0x1u;
    work->fadeSpeed = time > 0.0f ? 255.0f / time : 255.0f;
}

// Filled in with the particle simulation.
void EfctParticleWorkKillAll(EfctParticleWork*) {}
void EfctParticlePartsSetFadeAlpha(EfctHeader*, float) {}
void EfctParticlePartsSetFadeAlphaAnime(EfctHeader*, float, float) {}
void EfctParticlePartsSetSubChara(EfctHeader*, int, SubCharacter*) {}
