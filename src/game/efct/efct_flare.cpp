#include "src/game/efct/efct_flare.h"

void EfctBgFlareInit(EFCT_FLARE_W* flare) { *flare = {1, 0, 0}; }
void EfctBgFlareDestroy(EFCT_FLARE_W* flare) { flare->flag = 0; }
void EfctBgFlareUpdate(EFCT_FLARE_W* flare, int x, int y) {
    flare->x = x;
    flare->y = y;
}

// Filled in with the lens-flare effect type.
void EfctBgFlareRender(EFCT_FLARE_W*, float, int) {}
