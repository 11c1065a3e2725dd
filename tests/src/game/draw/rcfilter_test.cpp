// Colour tables of the render filters, the alpha redraw through them and
// depth turned into alpha.
#include <algorithm>
#include <numeric>

#include "platform/gs/gs_mem.h"
#include "src/game/g_rcfilter.h"
#include "src/sys/s_sprpk.h"
#include "tests/src/game/draw/draw_fixture.h"

namespace {

// Entry i of a table as it was before the CSM1 arrangement.
u_int Logical(const u_int* t, int i) {
    const int g = i & ~31, k = i & 31;
    if (k >= 8 && k < 16) return t[g + k + 8];
    if (k >= 16 && k < 24) return t[g + k - 8];
    return t[i];
}

TEST(RcClut, ArrangementSwapsTheMiddleEightsOfEachGroup) {
    std::vector<u_int> t(64);
    std::iota(t.begin(), t.end(), 0u);
    _palette_arrange(t.data(), 64);
    EXPECT_EQ(t[7], 7u);
    EXPECT_EQ(t[8], 16u);
    EXPECT_EQ(t[16], 8u);
    EXPECT_EQ(t[24], 24u);
    EXPECT_EQ(t[40], 48u);
    std::vector<u_int> small = {0, 1, 2, 3, 4, 5, 6, 7};
    _palette_arrange(small.data(), 8);
    EXPECT_EQ(small, (std::vector<u_int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(RcClut, RampAndPiecewiseRamp) {
    gRcFilterMakeClutTable(0, 0xFFFFFFFF, 0);
    EXPECT_EQ(Logical(clut_table, 0), 0u);
    EXPECT_EQ(Logical(clut_table, 128), 0x7F7F7F7Fu);
    EXPECT_EQ(Logical(clut_table, 255), 0xFEFEFEFEu);
    EXPECT_EQ(clut_table[8], Logical(clut_table, 16)) << "stored in CSM1 order";

    // Another depth leaves the table alone.
    const std::vector<u_int> before(clut_table, clut_table + RC_CLUT_NUM);
    gRcFilterMakeClutTable(1, 0x12345678, 0);
    const u_int three[] = {0x00000000, 0x80808080, 0x00FF0000};
    gRcFilterMakeClutTable2(2, three, 3);
    EXPECT_EQ(std::vector<u_int>(clut_table, clut_table + RC_CLUT_NUM), before);

    // Three colours split the table at 128.
    gRcFilterMakeClutTable2(0, three, 3);
    EXPECT_EQ(Logical(clut_table, 0), 0u);
    EXPECT_EQ(Logical(clut_table, 64), 0x40404040u);
    EXPECT_EQ(Logical(clut_table, 127), 0x7F7F7F7Fu);
    EXPECT_EQ(Logical(clut_table, 128), 0x80808080u);
    EXPECT_EQ(Logical(clut_table, 192), 0x40BF4040u);
    EXPECT_EQ(Logical(clut_table, 255), 0x01FE0101u);
}

TEST(RcClut, AlphaRangeTables) {
    ClearAlphaData d = {16, 32, 300};
    u_int t[RC_CLUT_NUM];
    make_clut_table_for_clear_alpha_other(t, &d);
    for (int i : {0, 15, 33, 255}) EXPECT_EQ(t[i], 255u << 24) << i;
    for (int i : {16, 20, 32}) EXPECT_EQ(t[i], static_cast<u_int>(i) << 24) << i;
    d.clear_alpha = 7;
    make_clut_table_for_clear_alpha_between(t, &d);
    for (int i : {16, 20, 32}) EXPECT_EQ(t[i], 7u << 24) << i;
    for (int i : {0, 15, 33, 255}) EXPECT_EQ(t[i], static_cast<u_int>(i) << 24) << i;
}

using RcFilter = DrawTest;

TEST_F(RcFilter, AlphaClearRedrawsTheFrameThroughItsUploadedTable) {
    const int temps = TexTmpCount();
    GsRecordClear();
    gRcClearAlphaMinMaxOther(16, 32, 300);
    PrimsNow();
    // The frame's alpha byte, read as an 8-bit index, looks up the CLUT.
    const std::vector<uint64_t> tex0 = Writes(GS_TEX0_1);
    ASSERT_FALSE(tex0.empty());
    const uint64_t t = tex0.front();
    EXPECT_EQ((t >> 20) & 0x3F, 0x1Bu) << "PSMT8H";
    EXPECT_EQ((t >> 61) & 7, 1u) << "CLUT loaded";
    EXPECT_EQ((t >> 34) & 1, 1u);
    // Only alpha is written, and the frame goes back unmasked afterwards.
    const std::vector<uint64_t> frame = Writes(GS_FRAME_1);
    ASSERT_GE(frame.size(), 2u);
    EXPECT_EQ(frame.front() >> 32, 0x00FFFFFFu);
    EXPECT_EQ(frame.back() >> 32, 0u);
    EXPECT_EQ(Writes(GS_ALPHA_1).back(), 0x44u);
    EXPECT_EQ(Writes(GS_TEST_1).back(), 0x5000Du);

    // The table that arrived in GS memory, in CSM1 order.
    const uint32_t cbp = static_cast<uint32_t>((t >> 37) & 0x3FFF);
    std::vector<uint32_t> clut(RC_CLUT_NUM);
    GsMemReadRect(TEX_PSMCT32, cbp, 1, 0, 0, 16, 16, clut.data());
    for (int i : {0, 15, 33, 255}) EXPECT_EQ(Logical(clut.data(), i), 255u << 24) << i;
    for (int i : {16, 20, 32}) EXPECT_EQ(Logical(clut.data(), i), static_cast<u_int>(i) << 24) << i;
    EXPECT_EQ(clut[16], 255u << 24) << "entry 8 stored at 16";
    EXPECT_EQ(TexTmpCount(), temps) << "the temporary texture is freed";
}

}  // namespace

namespace {

TEST_F(RcFilter, BlurTextureIsTheLastCopyStillLocked) {
    const int temps = TexTmpCount();
    const rcRect src = {8, 8, 64, 32};
    for (int n : {0, 1, 2, 3}) {
        GsRecordClear();
        const u_int tex = gRcMakeBlurTexture(64, 32, 0, n, &src, RC_TEX_DRAW_PAGE);
        const std::vector<GsPrim> prims = PrimsNow();
        ASSERT_NE(tex, 0u) << n;
        EXPECT_EQ(prims.size(), static_cast<size_t>(2 * (n + 1))) << "each copy in two 32-pixel columns";
        // The first copy reads `rect`; the result is the last target drawn.
        EXPECT_EQ(Reg(prims[0], GS_CLAMP_1) >> 14 & 0x3FF, 71u);
        const std::vector<uint64_t> frames = Writes(GS_FRAME_1);
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[frames.size() - 2], TexRegFRAME(tex)) << n;
        EXPECT_EQ(TexTmpCount(), temps + 1);
        TexTmpUnlock(tex);
        TexTmpFree(tex);
    }
}

}  // namespace

namespace {

TEST_F(RcFilter, DepthFogCopiesDepthIntoAlphaThenBlendsThroughTheTable) {
    const int temps = TexTmpCount();
    gRcFilterMakeClutTable(0, 0x80FFFFFF, 0x00000000);
    GsRecordClear();
    gRcFilterDepthFogging(0);
    const std::vector<GsPrim> prims = PrimsNow();
    // 640 wide: 40 depth strips 16 pixels apart, then the redraw in 20 columns.
    ASSERT_EQ(prims.size(), 60u);
    EXPECT_EQ(prims[1].v[0].x - prims[0].v[0].x, 16 * 16);
    EXPECT_EQ((Reg(prims[0], GS_TEX0_1) >> 20) & 0x3F, 0x32u) << "the Z buffer read as 16-bit Z";
    EXPECT_EQ((Reg(prims[40], GS_TEX0_1) >> 20) & 0x3F, 0x1Bu);
    const std::vector<uint64_t> frames = Writes(GS_FRAME_1);
    EXPECT_EQ((frames.front() >> 24) & 0x3F, 2u) << "the frame seen as 16-bit";
    EXPECT_EQ(frames.front() >> 32, 0x3FFFu);
    const uint32_t cbp = static_cast<uint32_t>((Reg(prims[40], GS_TEX0_1) >> 37) & 0x3FFF);
    std::vector<uint32_t> clut(RC_CLUT_NUM);
    GsMemReadRect(TEX_PSMCT32, cbp, 1, 0, 0, 16, 16, clut.data());
    EXPECT_EQ(std::vector<uint32_t>(clut_table, clut_table + RC_CLUT_NUM), clut) << "the table as it was made";
    EXPECT_EQ(TexTmpCount(), temps);
}

}  // namespace

namespace {

TEST_F(RcFilter, GlowSubtractsTheThresholdThenAddsFiveShiftedCopies) {
    const int temps = TexTmpCount();
    GsRecordClear();
    gRcFilterEmphasisIntensity(0x00404040);
    const std::vector<GsPrim> prims = PrimsNow();
    ASSERT_EQ(prims.size(), 2u + 5u * 20u) << "copy, threshold, five copies in 20 columns";
    EXPECT_EQ(Reg(prims[1], GS_RGBAQ) & 0xFFFFFFFFu, 0x80404040u);
    EXPECT_EQ(Writes(GS_ALPHA_1), (std::vector<uint64_t>{0x42, 0x48, 0x44}));
    // The copies stand one pixel apart around the original.
    EXPECT_EQ(prims[2 + 20].v[0].x - prims[2].v[0].x, -16);
    EXPECT_EQ(prims[2 + 20].v[0].y - prims[2].v[0].y, -16);
    EXPECT_EQ(TexTmpCount(), temps);
}

}  // namespace

namespace {

// A 16-bit depth buffer of 2 x 2 pages (PSMZ16S, the system's 16-bit Z
// format, whose block order the sprite lists follow) turned into the alpha
// of a 32-bit frame, drawn for real: every pixel's alpha is its depth's high
// and low byte put together by the two tables, colour untouched.
TEST_F(RcFilter, SixteenBitDepthBecomesAlphaOnEveryPixel) {
    GsDrawSetEnabled(true);
    const int sw = 128, sh = 128;
    const int zba = 0xE0000, sfba = 0xF0000, clutlow = 0xF8000, cluthigh = 0xF8400;   // word addresses
    std::vector<uint16_t> z(sw * sh);
    std::vector<uint32_t> frame(sw * sh);
    for (int y = 0; y < sh; y++)
        for (int x = 0; x < sw; x++) {
            z[y * sw + x] = static_cast<uint16_t>(x * 509 + y * 1021 + x * y * 7);
            frame[y * sw + x] = 0x55000000u | static_cast<uint32_t>(x << 16 | y << 8 | (x ^ y));
        }
    GsMemWriteRect(TEX_PSMZ16S, zba / 64, sw / 64, 0, 0, sw, sh, z.data());
    for (int bitshift : {0, 3}) {
        GsMemWriteRect(TEX_PSMCT32, sfba / 64, sw / 64, 0, 0, sw, sh, frame.data());
        GsRecordClear();
        sceVif1Packet pk;
        SprPkInit(1, 1, &pk, reinterpret_cast<u_long128*>(0x70000000), 0x4000, nullptr, 0x4000);
        // The caller's environment gives the scissor.
        gRcPkBeginAD(&pk);
        sceVif1PkAddGsAD(&pk, GS_SCISSOR_1, Scissor(0, sw - 1, 0, sh - 1));
        gRcPkEndAD(&pk);
        loadZ16toAlphaClut(&pk, bitshift, clutlow, cluthigh);
        gRcPkZ16toAlpha(&pk, sfba, zba, sw, sh, bitshift, clutlow, cluthigh);
        SprPkExec();
        const std::vector<GsPrim> prims = PrimsNow();
        EXPECT_EQ(prims.size(), 2u * 4 * 32 * 6) << "two passes, four pages, six sprites a block";
        std::vector<uint32_t> got(sw * sh);
        GsMemReadRect(TEX_PSMCT32, sfba / 64, sw / 64, 0, 0, sw, sh, got.data());
        int wrong = 0;
        for (int i = 0; i < sw * sh; i++) {
            const u_int hi = z[i] >> 8, lo = z[i] & 0xFF;
            const u_int want = (std::min(hi, 255u >> bitshift) << bitshift) | lo >> (8 - bitshift);
            if (got[i] != ((frame[i] & 0xFFFFFF) | want << 24) && wrong++ < 5)
                ADD_FAILURE() << "bitshift " << bitshift << " pixel (" << i % sw << ", " << i / sw << ") depth "
                              << z[i] << ": " << std::hex << got[i] << " want alpha " << want;
        }
        EXPECT_EQ(wrong, 0) << bitshift;
        // The frame, test and offset go back to ordinary drawing.
        EXPECT_EQ(Writes(GS_FRAME_1).back() >> 32, 0u);
        EXPECT_EQ(Writes(GS_TEST_1).back(), 0x5000Cu);
        EXPECT_EQ(Writes(GS_XYOFFSET_1).back(), static_cast<uint64_t>((2048 - 64) * 16) | uint64_t{(2048 - 64) * 16} << 32);
    }
}

}  // namespace
