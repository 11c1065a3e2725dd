/*
 * Turns stored filter and addition values into GS packets that tint the whole display rectangle.
 * The setters convert floats to integers in one shared state, and the packet functions read it
 * later, so a value set once stays in force for every following frame until it is changed. Both
 * passes share the active flag, and each is skipped when its values are all zero. Init must run
 * first, since it raises that flag.
 */
#include "src/sys/s_graph_cfilter.h"

#include <algorithm>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr u_long PRIM_SPRITE_BLEND = 0x46;

struct Work {
    int cfilter_color[4];      // 0..255
    int cfilter_alpha[4];      // 0..128
    int additional_color[4];   // -255..255
    int active_flag;
};

Work d;

u_long rgbaq(int r, int g, int b, int a) {
    return static_cast<u_long>(r & 0xff) | static_cast<u_long>(g & 0xff) << 8 | static_cast<u_long>(b & 0xff) << 16 |
           static_cast<u_long>(a & 0xff) << 24;
}

// Every register write must come between this and `close`, which ends the GIF tag and then the
// DIRECT code in reverse order. The tag also sets PRIM to a blended sprite, so two vertices draw
// one rectangle.
void open(sceVif1Packet* pk) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, PRIM_SPRITE_BLEND, GIF_PACKED, 1), GIF_REG_AD));
}

void close(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

// Coordinates are in sixteenths of a pixel, hence the factor 16. The vertices carry depth 0, so
// the caller must first set a test that lets them pass.
void rectangle(sceVif1Packet* pk) {
    sceVif1PkAddGsAD(pk, GS_XYZF2, static_cast<u_long>(zuGraphicDispX0() * 16) |
                                       static_cast<u_long>(zuGraphicDispY0() * 16) << 16);
    sceVif1PkAddGsAD(pk, GS_XYZF2, static_cast<u_long>(zuGraphicDispX1() * 16) |
                                       static_cast<u_long>(zuGraphicDispY1() * 16) << 16);
}

void ColorFilterMakePacketMain(sceVif1Packet* pk) {
    const int* c = d.cfilter_color;
    const int* a = d.cfilter_alpha;
    open(pk);
    // A nonzero fourth alpha selects one blend of all three channels and overrides the per-channel
    // alphas. Alpha 128 replaces the picture fully, 64 mixes half and half.
    if (a[3] != 0) {
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
        sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
        sceVif1PkAddGsAD(pk, GS_RGBAQ, rgbaq(c[0], c[1], c[2], a[3]));
        rectangle(pk);
        sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_ALWAYS) | GsTestDepth(GS_ZTST_GEQUAL));
    } else if (a[0] || a[1] || a[2]) {
        // One pass per channel, each written only into its own byte.
        static constexpr u_int masks[3] = {0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
        sceVif1PkAddGsAD(pk, GS_TEXA, 0x400080);
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
        sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
        for (int k = 0; k < 3; k++) {
            if (a[k] == 0) continue;
            int rgb[3] = {0, 0, 0};
            rgb[k] = c[k];
            // Set mask bits protect the frame buffer, so 0xFFFFFF00 leaves just the red byte
            // writable.
            sceVif1PkAddGsAD(pk, GS_FRAME_1, zuGraphicFrameBufferMask(masks[k]));
            sceVif1PkAddGsAD(pk, GS_RGBAQ, rgbaq(rgb[0], rgb[1], rgb[2], a[k]));
            rectangle(pk);
        }
        // Without this the last channel's mask would stay in force and later drawing would lose
        // its other channels.
        sceVif1PkAddGsAD(pk, GS_FRAME_1, zuGraphicFrameBufferMask(0));
        sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_ALWAYS) | GsTestDepth(GS_ZTST_GEQUAL));
    }
    close(pk);
}

void ColorAdditionMakePacketMain(sceVif1Packet* pk) {
    const int* c = d.additional_color;
    open(pk);
    sceVif1PkAddGsAD(pk, GS_TEXA, 0x400080);
    sceVif1PkAddGsAD(pk, GS_TEST_1, GS_TEST_PASS_ALL);
    // RGBAQ holds unsigned bytes, so raising and lowering need separate passes. For (51, 0, -102)
    // the first adds (51, 0, 0) and the second subtracts (0, 0, 102). The fixed factor 0x80 means
    // 1.0 in the GS blend.
    if (c[0] > 0 || c[1] > 0 || c[2] > 0) {
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_FIX, GS_BLEND_CD, 0x80));
        sceVif1PkAddGsAD(pk, GS_RGBAQ, rgbaq(std::max(c[0], 0), std::max(c[1], 0), std::max(c[2], 0), 0));
        rectangle(pk);
    }
    if (c[0] < 0 || c[1] < 0 || c[2] < 0) {
        sceVif1PkAddGsAD(pk, GS_ALPHA_1, GsAlphaValue(GS_BLEND_ZERO, GS_BLEND_CS, GS_BLEND_FIX, GS_BLEND_CD, 0x80));
        sceVif1PkAddGsAD(pk, GS_RGBAQ, rgbaq(std::max(-c[0], 0), std::max(-c[1], 0), std::max(-c[2], 0), 0));
        rectangle(pk);
    }
    sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_ALWAYS) | GsTestDepth(GS_ZTST_GEQUAL));
    close(pk);
}

}  // namespace

void zuGraphicColorFilterInit() {
    d = Work{};
    d.active_flag = 1;
}

void zuGraphicColorFilterSetActiveFlag(int flag) { d.active_flag = flag; }

void zuGraphicSetColorFilter(const float color[4], const float alpha[4]) {
    // Keyed values from effect data: held to 0..1 before the conversion, a
    // value that is no number as 0 (std::clamp would pass it through).
    auto unit = [](float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; };
    for (int i = 0; i < 4; i++) {
        // The conversion truncates: 0.5 gives colour 127 and alpha 64, and an alpha below 1/128
        // becomes 0, which draws nothing.
        d.cfilter_color[i] = static_cast<int>(unit(color[i]) * 255.0f);
        d.cfilter_alpha[i] = static_cast<int>(unit(alpha[i]) * 128.0f);
    }
}

void zuGraphicGetColorFilterColor(int dest[4]) { std::copy_n(d.cfilter_color, 4, dest); }
void zuGraphicGetColorFilterAlpha(int dest[4]) { std::copy_n(d.cfilter_alpha, 4, dest); }

void zuGraphicColorFilterMakePacket(sceVif1Packet* pk) {
    const int* a = d.cfilter_alpha;
    // The sum is zero just when all four are, because the setter never stores a negative alpha.
    if (d.active_flag && a[0] + a[1] + a[2] + a[3] != 0) ColorFilterMakePacketMain(pk);
}

void zuGraphicColorAdditionSet(const float color[4]) {
    for (int i = 0; i < 4; i++) d.additional_color[i] = static_cast<int>(std::clamp(color[i], -1.0f, 1.0f) * 255.0f);
}

void zuGraphicColorAdditionReset() {
    // Clearing these three is enough to stop the pass, as the packet test reads no other.
    for (int i = 0; i < 3; i++) d.additional_color[i] = 0;
}

void zuGraphicColorAdditionMakePacket(sceVif1Packet* pk) {
    const int* c = d.additional_color;
    if (d.active_flag && (c[0] || c[1] || c[2])) ColorAdditionMakePacketMain(pk);
}
