#include "src/game/efct/efct_filter.h"

#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"

void EfctFilterSetFrameBufferAlpha(unsigned char, unsigned char alpha) {
    sceVif1Packet pk;
    gDrawPacketOpen(&pk, 256, GS_PRIM_SPRITE);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0x00FFFFFF));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, GsTestDepth(GS_ZTST_ALWAYS));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(&pk, GS_RGBAQ, static_cast<u_long>(alpha) << 24);
    sceVif1PkAddGsAD(&pk, GS_XYZ2, gGraphicDrawXYZ0() & 0xffffffffu);
    sceVif1PkAddGsAD(&pk, GS_XYZ2, gGraphicDrawXYZ1() & 0xffffffffu);
    sceVif1PkAddGsAD(&pk, GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    sceVif1PkAddGsAD(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    gDrawPacketSend(&pk);
}

// Filled in with the effect types.
void EfctFilterInit() {}
void EfctFilterDestroy() {}
void EfctFilterUpdate(float) {}

// Filled in with the effect types: no background filter runs until then.
void EfctBGFilterInit() {}
void EfctBGFilterClear() {}
void EfctBGFilterUpdate(float) {}
void EfctBGFilterRender() {}
void EfctBGFilterReset(float) {}

// Filled in with the effect types.
void EfctFilterSetFakeBlur(float, float) {}

// Filled in with the effect types.
void EfctBGFilterSet(float, float, float, float, float) {}
void EfctFilterSetScreenFlash(int, int, float) {}
void EfctFilterSetScreenFlashDirect(int, int, int, int, float) {}
