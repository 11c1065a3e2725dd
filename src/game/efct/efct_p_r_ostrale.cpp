#include "src/game/efct/efct_p_r_ostrale.h"

// Filled in with the ribbon particle renderer.
void* EfctPOstraleCreate(EfctParticleRenderWork*) { return nullptr; }

// Filled in with the ribbon particle renderer.
void* EfctPOstraleDestroy(EfctParticleRenderWork*) { return nullptr; }

// Filled in with the ribbon particle renderer.
int EfctPOstraleUpdate(void*, EfctParticle*, float) { return 0; }

// Filled in with the ribbon particle renderer.
void EfctPOStraleWorkInitParticle(EfctParticleRenderWork*, EfctParticle*) {}

// Filled in with the ribbon particle renderer.
char* EfctPOstraleUnserialize(u32, char*, int) { return nullptr; }
