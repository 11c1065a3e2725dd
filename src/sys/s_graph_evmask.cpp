/*
 * Slides black bars in and out at the top and bottom of the display area. The setter picks a
 * direction, and building the packet both advances the height and draws it, so it belongs once in
 * a frame.
 */
#include "src/sys/s_graph_evmask.h"

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "zu/graph/zu_graphic.h"

namespace {

struct Work {
    u_int event_mask_flag;
    int event_mask_value;
};

Work d;

u_long xyz(int x, int y, u_int z) {
    return static_cast<u_long>(x & 0xffff) | static_cast<u_long>(y & 0xffff) << 16 | static_cast<u_long>(z) << 32;
}

}  // namespace

void zuGraphicEventMaskInit() { d = Work{}; }

void zuGraphicSetEventMask(int flag) {
    d.event_mask_flag = static_cast<u_int>(flag & 1);
    // Bit 0 chooses shown or hidden, bit 1 skips the slide: 3 jumps to 16, 2 jumps to 0, while 1
    // and 0 move there step by step.
    if (flag & 2) d.event_mask_value = EVENT_MASK_HEIGHT * (flag & 1);
}

int zuGraphicEventMaskStatus() { return 0; }
int zuGraphicGetEventMaskStatus() { return 0; }
int zuGraphicEventMaskValue() { return d.event_mask_value; }

void zuGraphicEventMaskMakePacket(sceVif1Packet* pk) {
    // The bars move one pixel per vertical blank of the frame.
    for (int i = 0; i < zuGraphicIPF(); i++) d.event_mask_value += d.event_mask_flag ? 1 : -1;
    // The steps keep running after the bars arrive, so the limits hold them: 15 plus two steps is
    // 17, cut to 16.
    if (d.event_mask_value < 0) d.event_mask_value = 0;
    if (d.event_mask_value > EVENT_MASK_HEIGHT) d.event_mask_value = EVENT_MASK_HEIGHT;
    int value = d.event_mask_value;
    if (value == 0) return;
    // The greatest depth passes the GEQUAL test over anything already drawn.
    u_int z = zuGraphicBufferZmax();
    int x0 = zuGraphicDispX0() * 16 - 8, x1 = zuGraphicDispX1() * 16 - 8;
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, GS_PRIM_SPRITE, GIF_PACKED, 1), GIF_REG_AD));
    sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_ALWAYS) | GsTestDepth(GS_ZTST_GEQUAL));
    sceVif1PkAddGsAD(pk, GS_RGBAQ, 0);
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz(x0, zuGraphicDispY0() * 16 - 8, z));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz(x1, (zuGraphicDispY0() + value) * 16 - 8, z));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz(x0, (zuGraphicDispY1() - value) * 16 - 8, z));
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz(x1, zuGraphicDispY1() * 16, z));
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}
