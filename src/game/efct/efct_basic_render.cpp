#include "src/game/efct/efct_basic_render.h"

// Filled in with the effect runtime.
void EfctFrameBufferMaskSet(u32) {}
