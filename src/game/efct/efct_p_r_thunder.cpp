#include "src/game/efct/efct_p_r_thunder.h"

// Filled in with the lightning particle renderer.
void* EfctPThunderCreate(EfctParticleRenderWork*) { return nullptr; }

// Filled in with the lightning particle renderer.
void* EfctPThunderDestroy(EfctParticleRenderWork*) { return nullptr; }

// Filled in with the lightning particle renderer.
void EfctPThunderWorkInitParticle(EfctParticleRenderWork*, EfctParticle*) {}

// Filled in with the lightning particle renderer.
char* EfctPThunderUnserialize(u32, char*, int) { return nullptr; }
