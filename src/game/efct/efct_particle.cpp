#include "src/game/efct/efct_particle.h"

#include "src/game/efct/efct_loading_data.h"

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

void* EfctParticleDataUnserializeBPerKey(void* source, void* dest, int allocFlg) {
    if (!source || !dest) return nullptr;
    const auto* s = static_cast<const EfctParticleData*>(source);
    auto* d = static_cast<EfctParticleData*>(dest);
    int size = 0;
    if (s->pType == PARTICLE_TYPE_NORMAL || s->pType == PARTICLE_TYPE_LOCAL) size = 16;
    if (s->pType == PARTICLE_TYPE_NORMAL_INTERVAL_EMIT || s->pType == PARTICLE_TYPE_LOCAL_INTERVAL_EMIT) size = 24;
    const int offset = static_cast<int>(s->bPerKey.addr);
    d->bPerKey.set(EfctBasicUnserializeKeyFunc(source, allocFlg, s->bPerKeysNum, offset, size));
    return d->bPerKey.get();
}

// Filled in with the particle simulation.
void EfctParticleWorkKillAll(EfctParticleWork*) {}
void EfctParticlePartsSetFadeAlpha(EfctHeader*, float) {}
void EfctParticlePartsSetFadeAlphaAnime(EfctHeader*, float, float) {}
void EfctParticlePartsSetSubChara(EfctHeader*, int, SubCharacter*) {}
