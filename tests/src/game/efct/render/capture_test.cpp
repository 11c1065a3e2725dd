/*
 * Checks the effects' screen captures: the share of its texture a capture fills, when a temporary
 * texture is taken, kept or freed, and what the copy writes to the GS. A capture has two sets of
 * fields, the frame's own (captured) and the current one. Setting up the frame's capture makes it
 * current as well, and a separate current capture then takes a second texture. Most tests work on
 * the EfctCapTexWork inside the effect control work, which the coordinate conversions use without
 * being handed it. TexTmpCount and sentChains show the textures held and the copies made, so a
 * test that takes textures gives them back before it ends.
 */
#include <gtest/gtest.h>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_cap_tex.h"
#include "src/game/efct/efct_captex.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/efct/render/render_fixture.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"

namespace {

class EfctCapture : public EfctRenderTest {
protected:
    // Points into the effect control work, so the address holds only as long as that work does,
    // and the work must exist before the call.
    static EfctCapTexWork* Cap() { return &EfctControlWorkGetWork()->capTexWork; }
};

TEST_F(EfctCapture, RatesOfThePowerOfTwoTextures) {
    EfctCapTexWork w{};
    // The texture sides are the next powers of two, 256 by 256 for 160 by 224, and a rate is the
    // last captured pixel over the side: (160 - 1) / 256. The current capture below needs a side
    // of 512 for its 320 pixels, hence 319 / 512.
    const u32 frame = EfctCapTexSetUp(&w, 160, 224);
    EXPECT_NE(frame, 0u);
    EXPECT_EQ(w.capturedTexID, frame);
    EXPECT_EQ(w.currentCapTexID, static_cast<int>(frame));
    EXPECT_EQ(w.capturedTexWRate, 159.0f / 256.0f);
    EXPECT_EQ(w.capturedTexHRate, 223.0f / 256.0f);
    const u32 own = EfctCapTexSetUpCurrent(&w, 320, 224);
    EXPECT_NE(own, frame);
    EXPECT_EQ(w.currentCapTexWRate, 319.0f / 512.0f);
    EXPECT_EQ(w.currentCapTexHRate, 223.0f / 256.0f);
    EXPECT_EQ(w.capturedTexID, frame) << "the captured fields stay";
    EXPECT_EQ(w.capturedTexWRate, 159.0f / 256.0f);
    EXPECT_EQ(TexTmpCount(), 2);
    // Neither set-up call freed the texture the other had taken, so both IDs are released by hand
    // here.
    EfctFreeDispTex(frame);
    EfctFreeDispTex(own);
    EXPECT_EQ(TexTmpCount(), 0);
}

TEST_F(EfctCapture, PerFrameCaptureKeepsItsTextureWhileTheSizeStays) {
    const u32 a = EfctCapTexWorkSetCapTex(Cap(), 160, 224);
    ASSERT_NE(a, 0u);
    // A second capture of the same size gets the same texture number and takes nothing new, yet it
    // still sends its own copy, which is why three calls are counted below.
    EXPECT_EQ(EfctCapTexWorkSetCapTex(Cap(), 160, 224), a);
    EXPECT_EQ(TexTmpCount(), 1);
    EfctCapTexWorkSetCapTex(Cap(), 320, 224);
    EXPECT_EQ(TexTmpCount(), 1) << "the old size freed";
    EXPECT_EQ(Cap()->capturedTexW, 320);
    EXPECT_EQ(sentChains.size(), 3u) << "one copy each";
    EfctCapTexWorkReleaseCapturedTex(Cap());
    EXPECT_EQ(TexTmpCount(), 0);
}

TEST_F(EfctCapture, OwnCapturesAndTheReleases) {
    const u32 frame = EfctCapTexWorkSetCapTex(Cap(), 160, 224);
    // The current capture is the frame's: a fresh one takes a second texture.
    const u64 tex0 = EfctCapTexWorkCaptureCurrent(Cap(), 320, 224);
    const u32 own = EfctCapTexWorkGetCurrentTexID(Cap());
    EXPECT_NE(own, frame);
    EXPECT_EQ(tex0, TexRegTEX0(own));
    // The control work's tag follows the current capture, not the frame's, so it changes with each
    // fresh current capture.
    EXPECT_EQ(EfctControlWorkGetCapturedTex0Tag(), tex0);
    EXPECT_EQ(Cap()->capturedTexID, frame);
    EXPECT_EQ(TexTmpCount(), 2);
    // Another replaces its own.
    EfctCapTexWorkCaptureCurrent(Cap(), 320, 224);
    EXPECT_EQ(TexTmpCount(), 2);
    EfctCapTexWorkReleaseCurrentCapTex(Cap());
    EXPECT_EQ(EfctCapTexWorkGetCurrentTexID(Cap()), 0u);
    // With the own capture gone the rates are those of the frame's 160 by 224 capture again, not
    // the 319 / 512 of the released one, although the current ID reads 0.
    EXPECT_EQ(EfctCapTexWorkGetCurrentTexWRate(Cap()), 159.0f / 256.0f);
    EXPECT_EQ(EfctCapTexWorkGetCurrentTexHRate(Cap()), 223.0f / 256.0f);
    EXPECT_EQ(TexTmpCount(), 1);
    EfctCapTexWorkReleaseCapturedTex(Cap());
    EXPECT_EQ(TexTmpCount(), 0);
}

// Releasing the frame's capture while it is the current one forgets it, so
// a release of the current capture cannot free a texture that has since
// been given to someone else under the same number.
TEST_F(EfctCapture, AReleasedTextureIsNeverFreedTwice) {
    const u32 frame = EfctCapTexWorkSetCapTex(Cap(), 160, 224);
    EfctCapTexWorkReleaseCapturedTex(Cap());
    EXPECT_EQ(EfctCapTexWorkGetCurrentTexID(Cap()), 0u);
    const u32 other = TexTmpAlloc(160, 224, TEX_TMP_MODE_FRAME, 0);
    EXPECT_EQ(other, frame) << "the number is handed out again";
    // Both IDs must have been forgotten by now. If either still held the old number, these calls
    // would free the texture that now belongs to other, and the count would drop to 0.
    EfctCapTexWorkReleaseCurrentCapTex(Cap());
    EfctCapTexWorkReleaseCapturedTex(Cap());
    EXPECT_EQ(TexTmpCount(), 1);
    TexTmpFree(other);
}

TEST_F(EfctCapture, ANullWorkTakesNothingAndAnswersNone) {
    const size_t sent = sentChains.size();
    EfctCpatexWorkInit(nullptr);
    EXPECT_EQ(EfctCapTexSetUp(nullptr, 160, 224), 0u);
    EXPECT_EQ(EfctCapTexSetUpCurrent(nullptr, 160, 224), 0u);
    EXPECT_EQ(EfctCapTexWorkSetCapTex(nullptr, 160, 224), 0u);
    EXPECT_EQ(EfctCapTexWorkCaptureCurrent(nullptr, 160, 224), 0u);
    EfctCapTexWorkReleaseCapturedTex(nullptr);
    EfctCapTexWorkReleaseCurrentCapTex(nullptr);
    EXPECT_EQ(EfctCapTexWorkGetCurrentTexID(nullptr), 0u);
    EXPECT_EQ(EfctCapTexWorkGetCurrentTexWRate(nullptr), 0.0f);
    EXPECT_EQ(EfctCapTexWorkGetCurrentTexHRate(nullptr), 0.0f);
    EXPECT_EQ(EfctCapTexWorkGetCurrentCapTex0Tag(nullptr), 0u);
    EXPECT_EQ(TexTmpCount(), 0);
    EXPECT_EQ(sentChains.size(), sent);
}

TEST_F(EfctCapture, NoTextureNoCopy) {
    std::vector<u32> held;
    // Uses up every temporary texture slot, so the captures below get texture number 0.
    for (int i = 0; i < TEX_TMP_MAX; i++) held.push_back(TexTmpAlloc(8, 8, TEX_TMP_MODE_FRAME, 0));
    EePrintfClear();
    EXPECT_EQ(EfctCapTexWorkSetCapTex(Cap(), 160, 224), 0u);
    // A failed capture still answers with a register value, the one built for texture 0, unlike
    // the plain 0 given for a null work.
    EXPECT_EQ(EfctCapTexWorkCaptureCurrent(Cap(), 320, 224), TexRegTEX0(0));
    EXPECT_TRUE(sentChains.empty()) << "texture 0 is never drawn into";
    // One message for each of the two captures that failed; the log was cleared just before them.
    EXPECT_EQ(EePrintfLog().size(), 2u);
    EfctCapTexWorkReleaseCurrentCapTex(Cap());
    EfctCapTexWorkReleaseCapturedTex(Cap());
    EXPECT_EQ(TexTmpCount(), TEX_TMP_MAX);
    for (u32 no : held) TexTmpFree(no);
}

// The copy aims the GS at the texture, draws the frame into it as one
// sprite and puts the effects' state back, the offset last.
TEST_F(EfctCapture, TheCopyAndTheRestore) {
    const u32 tex = EfctCapTexWorkSetCapTex(Cap(), 160, 224);
    ASSERT_EQ(sentChains.size(), 1u);
    const PktChain& ch = sentChains[0].chain;
    EXPECT_EQ(ch.error, "");
    const u64 W = static_cast<u64>(zuGraphicBufferW()), H = static_cast<u64>(zuGraphicBufferH());
    // The list is compared by position, so the order of the writes counts as much as their values.
    // Vertices are in sixteenths of a pixel around 2048, half a pixel early: for a width of 160, x
    // runs from 16 * 1968 - 8 = 31480 to 16 * 2128 - 8 = 34040, while UV spans the whole frame
    // buffer.
    const std::vector<PktWrite> want = {
        {GS_TEXFLUSH, 0},
        {GS_FRAME_1, TexRegFRAME(tex)},
        {GS_ZBUF_1, gGraphicGetZBufferMask(1)},
        {GS_SCISSOR_1, TexRegSCISSOR(tex)},
        {GS_XYOFFSET_1, TexRegXYOFFSET(tex, 0, 0)},
        {GS_FBA_1, 0},
        {GS_TEX0_1, zuGraphicDrawPageTEX0(0, 0)},
        {GS_TEX1_1, 0x61},
        {GS_CLAMP_1, 0xA | (W - 1) << 14 | (H - 1) << 34},
        {GS_TEXA, 0x80 | u64{0x80} << 32},
        {GS_PRIM, 0x116},
        {GS_TEST_1, 0x30003},
        {GS_RGBAQ, 0x80808080},
        {GS_UV, 0},
        {GS_XYZ2, (16 * (2048 - 80) - 8) | u64{16 * (2048 - 112) - 8} << 16},
        {GS_UV, 16 * W | 16 * H << 16},
        {GS_XYZ2, (16 * (2048 + 80) - 8) | u64{16 * (2048 + 112) - 8} << 16},
        {GS_TEXFLUSH, 0},
        {GS_FRAME_1, gGraphicGetFrameBufferMask(0xFF000000u)},
        {GS_SCISSOR_1, gGraphicGetScissor()},
        {GS_ZBUF_1, gGraphicGetZBufferMask(0)},
        {GS_FBA_1, 0},
        {GS_TEST_1, 0x5000D},
        {GS_XYOFFSET_1, gGraphicGetXYOffset()},
    };
    // Must stop the test on a mismatch, since the loop indexes both lists up to the wanted size.
    ASSERT_EQ(ch.writes.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(ch.writes[i].reg, want[i].reg) << i;
        EXPECT_EQ(ch.writes[i].value, want[i].value) << i;
    }
    // The scratchpad packet reaches the GS.
    const std::vector<uint64_t> tests = GsRegWrites(GS_TEST_1);
    ASSERT_FALSE(tests.empty());
    EXPECT_EQ(tests.back(), 0x5000Du);
    EfctCapTexWorkReleaseCapturedTex(Cap());
}

TEST_F(EfctCapture, ScreenPositionsToCaptureCoordinates) {
    EfctCapTexWorkSetCapTex(Cap(), 160, 224);
    const float wr = 159.0f / 256.0f, hr = 223.0f / 256.0f;
    const int x0 = zuGraphicDrawX0(), y0 = zuGraphicDrawY0();
    const float W = static_cast<float>(zuGraphicBufferW()), H = static_cast<float>(zuGraphicBufferH());
    // The first case shows that a position left of the draw area gives a negative s and is not
    // held at 0. The last, four widths and two heights out, is held at the capture's rates.
    const struct {
        int x, y;      // window pixels from the draw area's corner
        float s, t;    // in the texture
    } cases[] = {{-64, 0, -64.0f / W * wr, 0.0f},
                 {static_cast<int>(W) / 2, static_cast<int>(H) / 4, 0.5f * wr, 0.25f * hr},
                 {4 * static_cast<int>(W), 2 * static_cast<int>(H), wr, hr}};
    for (const auto& c : cases) {
        // Positions are in sixteenths of a pixel. The extra 7 is less than one pixel and has to be
        // dropped, or s would come out slightly too large.
        const zuIVec pos = {16 * (x0 + c.x) + 7, 16 * (y0 + c.y), 0, 0};
        // The nines mark all four fields, so the checks on z and w prove that only s and t are
        // written.
        zuFVec st = {9.0f, 9.0f, 9.0f, 9.0f};
        EfctGetDispSTFromDispPos(&st, &pos);
        EXPECT_FLOAT_EQ(st.x, c.s) << c.x;
        EXPECT_FLOAT_EQ(st.y, c.t) << c.y;
        EXPECT_EQ(st.z, 9.0f);
        EXPECT_EQ(st.w, 9.0f);
    }
    // A view point left of and above the screen: held at 0.
    zu_gte = *zuGetViewScreenMatrix();
    const zuFVec far_left = {-100000.0f, -100000.0f, 100.0f, 1.0f};
    zuFVec st = {};
    EfctGetDispSTFromPos(&st, &far_left);
    EXPECT_EQ(st.x, 0.0f);
    EXPECT_EQ(st.y, 0.0f);
    EfctCapTexWorkReleaseCapturedTex(Cap());
}

}  // namespace
