#include "src/game/efct/efct_flare.h"

void EfctBgFlareInit(EFCT_FLARE_W* flare) { *flare = {1, 0, 0, 0.0f, 0}; }
void EfctBgFlareDestroy(EFCT_FLARE_W* flare) { flare->flag = 0; }
void EfctBgFlareUpdate(EFCT_FLARE_W* flare, int x, int y) {
    flare->x = x;
    flare->y = y;
}
void EfctBgFlareRender(EFCT_FLARE_W* flare, float alpha, int) {
    flare->last_alpha = alpha;
    flare->renders++;
}
