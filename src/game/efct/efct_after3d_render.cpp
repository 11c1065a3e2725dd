#include "src/game/efct/efct_after3d_render.h"

// Filled in with the effect render lists.
void EfctAfter3DRender() {}
