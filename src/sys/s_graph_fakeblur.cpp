/*
 * Keeps one blur rate and can turn it into a blended full-screen sprite. The setter stores the
 * rate as given, the getter serves the graphics layer through the function table in s_main.cpp,
 * and the packet builder scales it to a GS blend factor. Init puts the rate back to 0, which means
 * no blur.
 */
#include "src/sys/s_graph_fakeblur.h"

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "zu/graph/zu_graphic.h"

namespace {

struct Work {
    float fake_blur_rate;
};

Work d;

}  // namespace

void zuGraphicFakeBlurInit() { d = Work{}; }

void zuGraphicSetFakeBlur(float fake_blur_rate) { d.fake_blur_rate = fake_blur_rate; }

float zuGraphicFakeBlurRate() { return d.fake_blur_rate; }

// The blend as a pass of its own; the display layer's copy applies the rate
// instead, so nothing calls this in a frame.
void zuGraphicFakeBlurMakePacket(sceVif1Packet* pk) {
    // The GS counts 128 as full weight, so a rate of 0.5 becomes 64 and mixes both pictures
    // equally. Rates below 1/128 truncate to 0 and add nothing to the packet.
    u_int fix = static_cast<u_int>(d.fake_blur_rate * 128.0f);
    if (fix == 0) return;
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, 0x156, GIF_PACKED, 1), GIF_REG_AD));
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    sceVif1PkAddGsAD(pk, GS_TEX0_1, zuGraphicDispPageTEX0(0, 0));
    sceVif1PkAddGsAD(pk, GS_TEX1_1, 0x65);
    sceVif1PkAddGsAD(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_FIX, GS_BLEND_CD, fix));
    sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
    sceVif1PkAddGsAD(pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    sceVif1PkAddGsAD(pk, GS_UV, 0);
    // Positions are in sixteenths of a pixel, so taking off 8 shifts the sprite by half a pixel.
    sceVif1PkAddGsAD(pk, GS_XYZ2, static_cast<u_long>(zuGraphicDrawX0() * 16 - 8) |
                                      static_cast<u_long>(zuGraphicDrawY0() * 16 - 8) << 16);
    sceVif1PkAddGsAD(pk, GS_UV, static_cast<u_long>(zuGraphicDispBufferW() * 16) |
                                    static_cast<u_long>(zuGraphicDispBufferH() * 16) << 16);
    sceVif1PkAddGsAD(pk, GS_XYZ2, static_cast<u_long>(zuGraphicDrawX1() * 16 - 8) |
                                      static_cast<u_long>(zuGraphicDrawY1() * 16 - 8) << 16);
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}
