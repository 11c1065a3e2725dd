#include "src/game/efct/efct_p_r_spark2.h"

// Filled in with the second spark particle renderer.
void* EfctSpark2Create(EfctParticleRenderWork*) { return nullptr; }

// Filled in with the second spark particle renderer.
void* EfctSpark2Destroy(EfctParticleRenderWork*) { return nullptr; }

// Filled in with the second spark particle renderer.
char* EfctSpark2Unserialize(u32, char*, int) { return nullptr; }
