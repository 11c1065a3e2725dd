#include "src/game/efct/efct_after3d_render.h"

void EfctAfter3DRender() {}
