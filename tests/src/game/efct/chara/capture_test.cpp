// The character capture: when it is refused, the box and texture sizes, the
// stamps and their column replay, and what a failed texture lock leaves.
#include "platform/gs/gs_regs.h"
#include "src/game/g_draw.h"
#include "src/game/g_effect.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/efct/chara/chara_fixture.h"

namespace {

using GEffectCapture = CharaEfctTest;

// Captures a character into a temporary texture, stamps it back at chosen places and checks the
// packets sent and the textures still locked. The calls share one current capture and take no
// handle, so their order matters: gEffectBlurBegin, then any size or buffer settings,
// gEffectBlurMakeTexture, the stamps and gEffectBlurEnd. A refused or failed capture must turn the
// remaining calls into no-ops. TexTmpCount shows whether the colour and Z textures were given
// back, and sentChains shows what was sent.
const zuIVec WHITE{128, 128, 128, 128};

// Begin, MakeTexture, stamps at the given places, End.
void Capture(SubCharacter* scp, const std::vector<zuFVec>& at) {
    gEffectBlurBegin(scp);
    gEffectBlurMakeTexture();
    for (const zuFVec& p : at) gEffectBlurDraw(&p, &WHITE);
    gEffectBlurEnd();
}

TEST_F(GEffectCapture, RefusedCapturesSendAndHoldNothing) {
    SubCharacter* hidden = Chara(0, 0, 500);
    SCDisplaySwitch(hidden, 0);
    struct Case {
        const char* what;
        SubCharacter* scp;
    } cases[] = {
        {"null", nullptr},
        {"hidden", hidden},
        {"no model", NoModelChara()},
        {"too near", Chara(0, 0, 4.0f)},
        {"behind", Chara(0, 0, -300)},
    };
    // The whole sequence runs for each case, because the later calls must also cope with a capture
    // that never began.
    for (const Case& c : cases) {
        sentChains.clear();
        Capture(c.scp, {zuFVec{0, 0, 500, 1}});
        EXPECT_TRUE(sentChains.empty()) << c.what;
        EXPECT_EQ(TexTmpCount(), 0) << c.what;
    }
}

TEST_F(GEffectCapture, EndWithoutMakeTextureSendsAndFreesNothing) {
    gEffectBlurBegin(Chara(0, 0, 500));
    const zuFVec p{0, 0, 500, 1};
    // No texture exists yet, so the stamp has nothing to show and the end has nothing to release.
    gEffectBlurDraw(&p, &WHITE);
    gEffectBlurEnd();
    EXPECT_TRUE(sentChains.empty());
    EXPECT_EQ(TexTmpCount(), 0);
}

TEST_F(GEffectCapture, CaptureSetUpMaskAndColumnReplay) {
    SubCharacter* sc = Chara(0, 0, 500);
    gEffectBlurBegin(sc);
    gEffectBlurMakeTexture();
    EXPECT_EQ(TexTmpCount(), 2) << "colour and Z locked while stamps are added";
    const zuFVec p{0, 0, 500, 1};
    gEffectBlurDraw(&p, &WHITE);
    gEffectBlurEnd();
    EXPECT_EQ(TexTmpCount(), 0);
    ASSERT_NE(MainChain(), nullptr);
    ASSERT_GE(sentChains.size(), 2u) << "set-up, the character, then the mask with the stamps";
    const PktChain& setup = sentChains[0];
    EXPECT_TRUE(setup.error.empty()) << setup.error;
    // One clear sprite over the whole 256 x 256 texture at Z 0.
    const std::vector<uint64_t> xyz = setup.Values(GS_XYZ2);
    // A sprite takes two vertices, so two values mean exactly one sprite.
    ASSERT_EQ(xyz.size(), 2u);
    // Coordinates are in sixteenths of a pixel around the centre 2048, less half a pixel. The
    // corners are 1920 * 16 - 8 = 30712 and 2176 * 16 - 8 = 34808, which are 4096 sixteenths or
    // 256 pixels apart.
    EXPECT_EQ(xyz[0], gDrawRegXYZ((2048 - 128) * 16 - 8, (2048 - 128) * 16 - 8));
    EXPECT_EQ(xyz[1], gDrawRegXYZ((2048 + 128) * 16 - 8, (2048 + 128) * 16 - 8));
    const PktChain& main = *MainChain();
    EXPECT_TRUE(main.error.empty()) << main.error;
    EXPECT_TRUE(main.ended);
    // Alpha mask: 128 everywhere, then 0 where the character left Z at 1.
    const std::vector<uint64_t> rgba = main.Values(GS_RGBAQ);
    ASSERT_GE(rgba.size(), 2u);
    // The two mask colours come ahead of the stamps' own, so indexes 0 and 1 pick them out.
    EXPECT_EQ(rgba[0] >> 24 & 0xFF, 128u);
    EXPECT_EQ(rgba[1] >> 24 & 0xFF, 0u);
    int refs = 0;
    // Id 3 marks a reference block, and each match adds one. A buffer 640 pixels wide, for
    // example, would need 20.
    for (const PktBlock& b : main.blocks) refs += b.id == 3;
    EXPECT_EQ(refs, gGraphicBufferW() / 32) << "one reference per 32-pixel column";
    EXPECT_EQ(Stamps(main).size(), 1u);
}

TEST_F(GEffectCapture, TextureSizesAreClamped) {
    struct Case {
        // Sizes are held between 64 and 512, and 200 lies inside and passes unchanged.
        int set, want;
    } cases[] = {{1000, 512}, {10, 64}, {200, 200}};
    for (const Case& c : cases) {
        sentChains.clear();
        gEffectBlurBegin(Chara(0, 0, 500));
        // Set between the begin and the making of the texture, while the size can still take
        // effect.
        gEffectBlurSetTextureSize(c.set);
        gEffectBlurSetBufferMode(0x02, 0x32);   // 16-bit: two 512 x 512 fit
        gEffectBlurMakeTexture();
        gEffectBlurEnd();
        ASSERT_NE(MainChain(), nullptr) << c.set;
        const std::vector<uint64_t> clamp = MainChain()->Values(GS_CLAMP_1);
        ASSERT_FALSE(clamp.empty());
        // The clamp range includes its last texel, so a size of 512 gives 0 to 511.
        EXPECT_EQ(clamp[0], gDrawRegClampTo(0, c.want - 1, 0, c.want - 1)) << c.set;
    }
}

TEST_F(GEffectCapture, FarCharacterGetsASixteenPixelBox) {
    // At this distance the projected character is tiny, which brings the smallest box into play.
    gEffectBlurBegin(Chara(0, 0, 20000));
    gEffectBlurSetSize(1.0f);
    gEffectBlurMakeTexture();
    // A stamp by screen position is the captured box's own size.
    const zuFVec at{2048, 2048, 100, 1};
    gEffectBlurDrawByScreenPos(&at, &WHITE);
    gEffectBlurEnd();
    ASSERT_NE(MainChain(), nullptr);
    const std::vector<CharaEfctTest::Stamp> s = Stamps(*MainChain());
    ASSERT_EQ(s.size(), 1u);
    // Eight pixels either side of the centre give 2040 * 16 - 8 = 32632 and 2056 * 16 - 8 = 32888,
    // a width of 256 sixteenths or 16 pixels.
    EXPECT_EQ(s[0].x0, (2048 - 8) * 16 - 8);
    EXPECT_EQ(s[0].x1, (2048 + 8) * 16 - 8);
    EXPECT_EQ(s[0].y1 - s[0].y0, 16 * 16);
}

TEST_F(GEffectCapture, StampBehindTheCameraIsSkipped) {
    // The bad position stands between two good ones, so the count of 2 also shows that skipping it
    // does not stop the later stamp.
    Capture(Chara(0, 0, 500), {zuFVec{0, 0, 500, 1}, zuFVec{0, 0, -500, 1}, zuFVec{20, 0, 600, 1}});
    ASSERT_NE(MainChain(), nullptr);
    EXPECT_EQ(Stamps(*MainChain()).size(), 2u);
}

TEST_F(GEffectCapture, StampColoursAreClampedAndTheBufferStopsWhenFull) {
    gEffectBlurBegin(Chara(0, 0, 500));
    gEffectBlurMakeTexture();
    const zuIVec odd{-5, 300, 10, 128};
    const zuFVec p{0, 0, 500, 1};
    // More stamps than fit, so that the buffer runs full.
    for (int i = 0; i < 400; i++) gEffectBlurDraw(&p, &odd);
    gEffectBlurEnd();
    ASSERT_NE(MainChain(), nullptr);
    const std::vector<CharaEfctTest::Stamp> s = Stamps(*MainChain());
    // The buffer has 0x5000 / 16 = 1280 units of 16 bytes. One is set aside and a stamp takes six,
    // so 1279 / 6 leaves room for 213 whole stamps.
    EXPECT_EQ(s.size(), static_cast<size_t>((0x5000 / 16 - 1) / 6)) << "as many as the stamp buffer holds";
    ASSERT_FALSE(s.empty());
    // Red is the lowest byte and alpha the highest. Here -5 becomes 0 and 300 becomes 255, while
    // 10 and 128 stay. The mask drops the upper half of the register value, which is not colour.
    EXPECT_EQ(s[0].rgba & 0xFFFFFFFF, 0u | 255u << 8 | 10u << 16 | 128u << 24);
}

TEST_F(GEffectCapture, FailedLockTakesNothing) {
    // A capture locks two textures. Failing from 0 stops the first lock; failing from 1 lets the
    // first succeed, so that one must be given back.
    for (int from : {0, 1}) {
        sentChains.clear();
        // Restarts the count, so that the failing position refers to this capture's own locks.
        lock_calls = 0;
        lock_fail_from = from;
        Capture(Chara(0, 0, 500), {zuFVec{0, 0, 500, 1}});
        EXPECT_TRUE(sentChains.empty()) << from;
        EXPECT_EQ(TexTmpCount(), 0) << from;
    }
    // Turns the forced failure off again, so that later locks can succeed.
    lock_fail_from = -1;
}

TEST_F(GEffectCapture, BeginEndsACaptureLeftOpen) {
    SubCharacter* sc = Chara(0, 0, 500);
    gEffectBlurBegin(sc);
    gEffectBlurMakeTexture();
    gEffectBlurBegin(sc);
    EXPECT_NE(MainChain(), nullptr) << "the open capture was sent";
    // The second capture has not made its texture yet, so a count of 0 means the first one's locks
    // were released.
    EXPECT_EQ(TexTmpCount(), 0);
    gEffectBlurEnd();
}

}  // namespace
