// Render-context packets: fast-fill columns, blends, strips, the context
// stack and mipmap chains, and the suspend save's screen capture drawn with
// them.
#include <cstring>
#include <vector>

#include "platform/gs/gs_mem.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "zu/graph/zu_graphic.h"

namespace {

using Rc = DrawTest;

// Reads a corner's x in the form the tests compare, 12.4 fixed point with 16 units to a pixel.
int X(const GsPrim& p, int i) { return p.v[i].x; }

// The fill is cut into 32-pixel columns aligned to the target, not to the rectangle. Pixels 10 to
// 109 touch the columns starting at 0, 32, 64 and 96, which makes four sprites. The scissor trims
// the sprites, so their corners need no cutting.
TEST_F(Rc, FastFillSendsOneSpritePerColumnAndRestoresTheScissor) {
    rcRect dst{10, 20, 100, 50}, src{0, 0, 16, 16};
    auto prims = Draw([&](sceVif1Packet* pk) { gRcPkTexDrawRect(pk, &dst, RC_TEX_NONE, &src, 1.0f, 1); });
    ASSERT_EQ(prims.size(), 4u);
    for (int i = 0; i < 4; i++) {
        // Scissor bounds are inclusive, so column 1 is 32 to 63.
        EXPECT_EQ(Reg(prims[i], GS_SCISSOR_1), Scissor(32 * i, 32 * i + 31, 0, 447)) << i;
        // Every column carries the whole sprite; corners at pixel x 16 + 0x8000 - 8.
        EXPECT_EQ(X(prims[i], 0), (10 - 320) * 16 + 0x8000 - 8);
        // The right corner is x plus width, 110: (110 - 320) * 16 + 0x8000 - 8 = 29400. The left
        // one is 27800, and the difference of 1600 is 100 pixels.
        EXPECT_EQ(X(prims[i], 1), (110 - 320) * 16 + 0x8000 - 8);
    }
    // Without this last write, later drawing would stay clipped to column 96 to 127.
    EXPECT_EQ(Writes(GS_SCISSOR_1).back(), Scissor(0, 639, 0, 447));

    // Near the right edge the last column stops at the target's width.
    rcRect edge{600, 0, 40, 10};
    prims = Draw([&](sceVif1Packet* pk) { gRcPkClearRect(pk, &edge, 0x11223344, 1); });
    // Pixels 600 to 639 touch the columns starting at 576 and 608, hence two sprites although the
    // rectangle is 40 wide.
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(Reg(prims[1], GS_SCISSOR_1), Scissor(608, 639, 0, 447));
    // The upper half of RGBAQ holds Q, so the mask keeps the four colour bytes alone.
    EXPECT_EQ(Reg(prims[0], GS_RGBAQ) & 0xffffffffu, 0x11223344u);
}

// A ratio of 1.0 stands for 0x80, the GS's unit for colour and alpha, so 0.5 gives 0x40. The first
// two variants put it into alpha and leave the colour at 0x80; the fixed-alpha one also darkens
// the colour, since it draws without blending.
TEST_F(Rc, BlendRatioGivesTheColourOfEachVariant) {
    rcRect r{0, 0, 8, 8};
    struct Case {
        void (*fn)(sceVif1Packet*, const rcRect*, u_int, const rcRect*, float, int);
        uint32_t rgba;
        bool blended;
    } cases[] = {
        {gRcPkTexDrawRect, 0x40808080u, true},
        {gRcPkTexDrawRectNoBlend, 0x40808080u, false},
        {gRcPkTexDrawRectFixAlpha, 0x40404040u, false},
    };
    for (const Case& c : cases) {
        auto prims = Draw([&](sceVif1Packet* pk) { c.fn(pk, &r, RC_TEX_NONE, &r, 0.5f, 0); });
        ASSERT_EQ(prims.size(), 1u);
        EXPECT_EQ(Reg(prims[0], GS_RGBAQ) & 0xffffffffu, c.rgba);
        // Bit 6 of PRIM switches alpha blending on.
        EXPECT_EQ((prims[0].prim & 0x40) != 0, c.blended);
        // The low 0xA selects region clamp for both u and v. The maxima, at bits 14 and 34, are
        // inclusive: an 8-texel source ends at 7, which keeps filtering from reading its
        // neighbours.
        EXPECT_EQ(Reg(prims[0], GS_CLAMP_1), 0xAul | 7ul << 14 | 7ul << 34) << "region clamp to the source";
    }
    auto prims = Draw([&](sceVif1Packet* pk) { gRcPkDrawRect(pk, &r, 0x00332211, 0.25f, 0); });
    ASSERT_EQ(prims.size(), 1u);
    // The ratio supplies the alpha byte, 0.25 * 0x80 = 0x20, while the three colour bytes pass
    // through unchanged.
    EXPECT_EQ(Reg(prims[0], GS_RGBAQ) & 0xffffffffu, 0x20332211u);
}

TEST_F(Rc, StripPositionsAreFixedPointFromTheTopLeft) {
    // The entries are r, g, b, a, then x, y, u, v. Positions and texel coordinates carry 4
    // fraction bits, so 16 * 64 is pixel 64.
    rcVertex v[3] = {{255, 0, 0, 128, 0, 0, 0, 0}, {0, 255, 0, 128, 16 * 64, 0, 64 * 16, 0},
                     {0, 0, 255, 128, 0, 16 * 32, 0, 32 * 16}};
    auto prims = Draw([&](sceVif1Packet* pk) { gRcPkTexDrawTriangleStrip(pk, RC_TEX_NONE, v, 3); });
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].prim & 7, 4);
    // Vertex 0 lies at the target's top left corner. With 2048 as the centre of the GS's
    // coordinate space and half the 640 width taken off, (2048 - 320) * 16 - 8 = 27640.
    EXPECT_EQ(prims[0].v[0].x, (2048 - 320) * 16 - 8);
    EXPECT_EQ(prims[0].v[1].x, (2048 - 320) * 16 + 1024 - 8);
    EXPECT_EQ(prims[0].v[2].y, (2048 - 224) * 16 + 512 - 8);
    // The largest u and v are taken as they stand, 1024 / 16 = 64 and 512 / 16 = 32, without the
    // minus one that the rectangle calls apply.
    EXPECT_EQ(Reg(prims[0], GS_CLAMP_1), 0xAul | 64ul << 14 | 32ul << 34) << "bounding box of u, v";
    prims = Draw([&](sceVif1Packet* pk) { gRcPkTexDrawTriangleFan(pk, RC_TEX_NONE, v, 3); });
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].prim & 7, 5);
}

TEST_F(Rc, PushPopRestoresTheTargetAndTheStackIsBounded) {
    u_long frame = gGraphicGetFrameBufferMask(0);
    // Set before the first push, so 3 is the value that record must hold.
    gRcSetPixelOffset(3);
    Draw([&](sceVif1Packet* pk) {
        EXPECT_EQ(gRcPkPush(pk), 0);
        gRcSetPixelOffset(12);
        gGraphicSetFrameBuffer(0x123);
        zuSetCrtSize(128, 64);
        // This push and the next save the changed state, so the first two pops bring back the
        // small target and only the third restores the screen.
        EXPECT_EQ(gRcPkPush(pk), 0);
        EXPECT_EQ(gRcPkPush(pk), 0);
        EXPECT_EQ(gRcPkPush(pk), -1) << "a fourth push has no record";
        EXPECT_EQ(gRcGetDepth(), 3);
        gRcPkPop(pk);
        gRcPkPop(pk);
        gRcPkPop(pk);
    });
    EXPECT_EQ(gRcGetDepth(), 0);
    EXPECT_EQ(gRcGetPixelOffset(), 3);
    EXPECT_EQ(gGraphicGetFrameBufferMask(0), frame);
    EXPECT_EQ(zu_scene_global_work.current->width, 640);
    // Pop must write the registers into the packet as well as reset the variables; otherwise the
    // drawing that follows would still go to the old target.
    EXPECT_EQ(Writes(GS_FRAME_1).back(), frame);
    EXPECT_EQ(Writes(GS_TEST_1).back(), 0x5000Du);

    size_t before = GsRecordCurrent().writes.size();
    Draw([&](sceVif1Packet* pk) { gRcPkPop(pk); });
    EXPECT_EQ(gRcGetDepth(), 0) << "pop on an empty stack";
    // The earlier drawing did write FRAME_1, so the list can be empty only because it covers the
    // latest Draw. An unmatched pop thus leaves the registers alone.
    EXPECT_TRUE(Writes(GS_FRAME_1).empty()) << before;
}

// A page source has to be resolved from the video mode and not from the current frame buffer,
// which at this point is the temporary texture.
TEST_F(Rc, PageSourcesAreTheVideoModesPagesInsideARedirectedTarget) {
    const u_int tmp = TexTmpAlloc(128, 128, 1, 0);
    ASSERT_NE(tmp, 0u);
    ASSERT_EQ(TexTmpLock(tmp), 0);
    rcRect r{0, 0, 128, 128};
    Draw([&](sceVif1Packet* pk) {
        gRcPkPush(pk);
        gRcPkChangeTarget(pk, tmp, 0);
        gRcPkTexDrawRect(pk, &r, RC_TEX_DRAW_PAGE, &r, 1.0f, 0);
        gRcPkTexDrawRect(pk, &r, RC_TEX_DISP_PAGE, &r, 1.0f, 0);
        gRcPkPop(pk);
    });
    const std::vector<uint64_t> tex0 = Writes(GS_TEX0_1);
    ASSERT_EQ(tex0.size(), 2u);
    EXPECT_EQ(tex0[0], zuGraphicDrawPageTEX0(1, 0)) << "the screen, not the temporary it is copied into";
    // The low 14 bits of TEX0 are the texture base pointer. Equal bases would mean that the
    // texture is being copied onto itself.
    EXPECT_NE(tex0[0] & 0x3FFF, TexRegTEX0(tmp) & 0x3FFF);
    EXPECT_EQ(tex0[1], zuGraphicDispPageTEX0(1, 0));
    TexTmpFree(tmp);
}

TEST_F(Rc, AlignValue) {
    // Rounds up to a power of two: 5 gives 8, 129 gives 256, exact powers stay, and 0 gives 1 so
    // that a size is never zero.
    const int cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {5, 8}, {8, 8}, {129, 256}};
    for (const auto& c : cases) EXPECT_EQ(align_value(c[0]), c[1]) << c[0];
}

TEST_F(Rc, MipmapChainHalvesEachLevelAndReleasesThem) {
    Make({0x500, 256, 128, 0});
    int before = TexTmpCount();
    // Starts at 1 so that the 0 expected below has to come from the call.
    u_int r = 1;
    Draw([&](sceVif1Packet* pk) { r = gRcPkGenerateMipmapTexture(pk, 0x500, 1, 0, 3, 1, 0x20, 0, 0); });
    EXPECT_EQ(r, 0u) << "same format: no conversion texture";
    const RcWork* w = gRcGetWork();
    ASSERT_EQ(w->mipmap_level, 3);
    // The levels of the 256 x 128 source are 128, 64 and 32 wide. Buffer width counts in units of
    // 64 and is rounded up, so the last one is 1 and not 0.
    const int widths[] = {2, 1, 1};
    for (int i = 0; i < 3; i++) EXPECT_EQ(w->Mipmap[i].w_div_64, widths[i]) << i;
    EXPECT_EQ(TexTmpCount(), before + 3);
    uint64_t tex1 = Writes(GS_TEX1_1).back();
    // Bits 2 to 4 of TEX1 hold the highest mipmap level, bits 6 to 8 the minifying filter and bits
    // 32 to 43 the K bias, here the 0x20 passed in.
    EXPECT_EQ(Field(tex1, 2, 3), 3u);
    EXPECT_EQ(Field(tex1, 6, 3), 5u);
    EXPECT_EQ(Field(tex1, 32, 12), 0x20u);
    uint64_t mip1 = Writes(GS_MIPTBP1_1).back();
    // MIPTBP1 packs a base of 14 bits and a width of 6 bits for each level, so level 1's width
    // sits at bit 14 and level 2's at bit 34.
    EXPECT_EQ(Field(mip1, 0, 14), static_cast<uint64_t>(w->Mipmap[0].tbp));
    EXPECT_EQ(Field(mip1, 14, 6), 2u);
    EXPECT_EQ(Field(mip1, 34, 6), 1u);
    // The levels stay allocated after the drawing that uses them, so the caller has to release
    // them; w points to the live work and shows the level count going back to 0.
    gRcPkReleaseMipmapTexture();
    EXPECT_EQ(w->mipmap_level, 0);
    EXPECT_EQ(TexTmpCount(), before);
}

TEST_F(Rc, EmbossLeavesAdditiveBlendAndMovesTheCopies) {
    rcRect dst{100, 100, 16, 16}, src{0, 0, 16, 16};
    auto prims = Draw([&](sceVif1Packet* pk) { gRcPkTexEmbossRect(pk, &dst, RC_TEX_NONE, &src, 2, 3, 0.5f); });
    ASSERT_EQ(prims.size(), 3u);
    // The offsets 2 and 3 are in pixels: the second sprite moves left by 2 * 16 and the third
    // moves down by 3 * 16.
    EXPECT_EQ(prims[1].v[0].x - prims[0].v[0].x, -32);
    EXPECT_EQ(prims[2].v[0].y - prims[0].v[0].y, 48);
    // In order these are the normal source-over blend, the source subtracted from the target, and
    // the source added to it. Nothing sets the first one again, so whoever draws next must choose
    // its own blend.
    EXPECT_EQ(Writes(GS_ALPHA_1), (std::vector<uint64_t>{0x44, 0x42, 0x48}));
}

}  // namespace

// The suspend save's picture is the screen on show when the battle was
// suspended, in grey at half size: drawn into a temporary texture, copied
// into main memory by a task, then turned into luminance.
int _capture_screen_shot_start(void*);
void _capture_screnn_shot_end();

namespace {

TEST_F(Rc, TheSuspendPictureIsTheScreenOnShowInGrey) {
    GsDrawSetEnabled(true);   // reads drawn pixels
    const uint64_t disp = zuGraphicDispPageTEX0(1, 0);
    // TEX0 holds the base pointer in bits 0 to 13, the buffer width in bits 14 to 19 and the pixel
    // format in bits 20 to 25.
    const uint32_t bp = disp & 0x3FFF, bw = (disp >> 14) & 0x3F;
    ASSERT_EQ((disp >> 20) & 0x3F, static_cast<uint64_t>(TEX_PSMCT16S)) << "the screen's pixels are 16-bit";
    // White left of x 320, full red right of it (5 bits a channel: 248).
    std::vector<uint16_t> screen(640 * 448);
    // 0x801F has the five red bits and the alpha bit set; 31 widened by three bits is 248.
    for (int y = 0; y < 448; y++)
        for (int x = 0; x < 640; x++) screen[y * 640 + x] = x < 320 ? 0xFFFF : 0x801F;
    GsMemWriteRect(TEX_PSMCT16S, bp, bw, 0, 0, 640, 448, screen.data());
    unsigned char* image = SlgMcSuspendDataGet()->image;
    // Fills the picture with a value that neither expectation matches, so an image left unwritten
    // fails.
    std::memset(image, 0x5A, sizeof SlgMcSuspendDataGet()->image);
    _capture_screen_shot_start(nullptr);
    PrimsNow();
    _capture_screnn_shot_end();
    // Half size puts picture column 40 at screen x 80, in the white part, and column 280 at 560,
    // in the red. White gives 248 * 255 / 256 = 247 and red 248 * 76 / 256 = 73, both truncated.
    EXPECT_EQ(image[100 * 320 + 40], (248 * (76 + 150 + 29)) / 256) << "white";
    EXPECT_EQ(image[100 * 320 + 280], (248 * 76) / 256) << "red";
    EXPECT_EQ(TexTmpCount(), 0);
}

}  // namespace
