// Lens flares. Only the sky's background flare entry points are here until
// the lens-flare effect type is built: they keep the flare's last sun
// position and draw nothing.
#pragma once
#include "zu/zu_types.h"

struct EFCT_FLARE_W {
    u32 flag;          // 0x1 active
    int x, y;          // source on the screen, pixels
};

void EfctBgFlareInit(EFCT_FLARE_W* flare);
void EfctBgFlareDestroy(EFCT_FLARE_W* flare);
void EfctBgFlareUpdate(EFCT_FLARE_W* flare, int x, int y);
void EfctBgFlareRender(EFCT_FLARE_W* flare, float alpha, int z_mode);
