// The three screen filter works and the background tint's easing.
#include "src/game/efct/efct_filter.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_graph_cfilter.h"
#include "src/sys/s_graph_fakeblur.h"
#include "tests/src/game/efct/filter/filter_fixture.h"

using filtertest::rec;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

class ScreenFilter : public filtertest::HeapTest {
protected:
    // The base goes first so that its heap count is taken before EfctFilterInit can allocate.
    // TearDown mirrors this and destroys the filters before the count is compared.
    void SetUp() override {
        HeapTest::SetUp();
        gInitRefreshRate();
        gSetIPF(2);
        EfctFilterInit();
        // The blur rate and colour filter are not part of rec, so a value left by an earlier test
        // has to be cleared here.
        zuGraphicSetFakeBlur(0.0f);
        const float zero[4] = {};
        zuGraphicSetColorFilter(zero, zero);
    }
    void TearDown() override {
        EfctFilterDestroy();
        EfctBGFilterClear();
        HeapTest::TearDown();
    }
    static void Frames(int n, float dt = FRAME) {
        for (int i = 0; i < n; i++) EfctFilterUpdate(dt);
    }
};

TEST_F(ScreenFilter, FakeBlurRateIsKeptWithinItsRange) {
    const struct {
        float rate, expected;
    } cases[] = {{1.5f, 0.9f}, {-0.5f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& c : cases) {
        // A time of 0 applies the rate at once, so it can be read back without an update.
        EfctFilterSetFakeBlur(c.rate, 0.0f);
        EXPECT_FLOAT_EQ(zuGraphicFakeBlurRate(), c.expected) << c.rate;
    }
    // An eased setting ends on the clamped rate too.
    EfctFilterSetFakeBlur(0.0f, 0.0f);
    EfctFilterSetFakeBlur(3.0f, 0.5f);
    // 15 frames are 0.25 s, half of the easing. The open bounds show that the rate is on its way
    // without fixing the curve.
    Frames(15);
    EXPECT_GT(zuGraphicFakeBlurRate(), 0.0f);
    EXPECT_LT(zuGraphicFakeBlurRate(), 0.9f);
    // This makes 35 frames, about 0.58 s, which is past the 0.5 s end.
    Frames(20);
    EXPECT_FLOAT_EQ(zuGraphicFakeBlurRate(), 0.9f);
    // The work has ended: it no longer drives the rate.
    zuGraphicSetFakeBlur(0.2f);
    Frames(1);
    EXPECT_FLOAT_EQ(zuGraphicFakeBlurRate(), 0.2f);
}

TEST_F(ScreenFilter, FlashesComeTwoFramesApartAfterEachFadedFlash) {
    // The step comes from gGetFtoT rather than FRAME, so the counts below are in the engine's own
    // frames.
    const float frame = gGetFtoT(1);
    EfctFilterSetScreenFlashDirect(10, 20, 30, 3, 0.0f);
    ASSERT_EQ(rec.flashes.size(), 1u) << "the first flash starts at once";
    EXPECT_EQ(rec.flashes[0], (std::array<int, 3>{10, 20, 30}));
    // While the flash in progress has not faded, no interval runs.
    rec.fadeinEnd = 0;
    Frames(10, frame);
    EXPECT_EQ(rec.flashes.size(), 1u);
    rec.fadeinEnd = 1;
    // Now that the fade is reported as ended, the first update only starts using up the interval
    // and the second brings the next flash.
    Frames(1, frame);
    EXPECT_EQ(rec.flashes.size(), 1u);
    Frames(1, frame);
    EXPECT_EQ(rec.flashes.size(), 2u) << "two frames after the first";
    Frames(2, frame);
    EXPECT_EQ(rec.flashes.size(), 3u);
    // All three requested flashes have come, so ten more frames add none.
    Frames(10, frame);
    EXPECT_EQ(rec.flashes.size(), 3u);
}

TEST_F(ScreenFilter, FlashRequestsOutsideTheirRangeDoNothing) {
    // The index is refused at 6 and at -1, and a count of 0 is refused in both forms of the call.
    EfctFilterSetScreenFlash(6, 1, 0.1f);
    EfctFilterSetScreenFlash(-1, 1, 0.1f);
    EfctFilterSetScreenFlash(2, 0, 0.1f);
    EfctFilterSetScreenFlashDirect(1, 2, 3, 0, 0.1f);
    EXPECT_TRUE(rec.flashes.empty());
    EfctFilterSetScreenFlash(2, 1, 5.0f);
    ASSERT_EQ(rec.flashes.size(), 1u);
    EXPECT_EQ(rec.flashes[0], (std::array<int, 3>{255, 64, 32}));
    // A single flash waits for no interval, and its work ends after it.
    Frames(300);
    EXPECT_EQ(rec.flashes.size(), 1u);
}

TEST_F(ScreenFilter, ColourFilterSetAtOnceDuringAnEasingIsOverriddenNextFrame) {
    const float red[4] = {1, 0, 0, 0}, half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float blue[4] = {0, 0, 1, 0}, full[4] = {1, 1, 1, 1};
    EfctFilterSetColorFilter(red, half, 1.0f);
    // Half of the 1 s easing, so it is still running when the immediate setting arrives.
    Frames(30);
    EfctFilterSetColorFilter(blue, full, 0.0f);
    int c[4], a[4];
    zuGraphicGetColorFilterColor(c);
    EXPECT_EQ(c[2], 255) << "set at once";
    Frames(1);
    zuGraphicGetColorFilterColor(c);
    EXPECT_EQ(c[2], 0) << "the easing on work 1 wins";
    // 30 + 1 + 40 = 71 frames, past the 60 that the easing takes.
    Frames(40);
    zuGraphicGetColorFilterColor(c);
    zuGraphicGetColorFilterAlpha(a);
    EXPECT_EQ(c[0], 255);
    // Alpha is scaled to 128, not 255: 0.5 * 128 = 64.
    EXPECT_EQ(a[3], 64);
}

TEST_F(ScreenFilter, DestroyRestoresTheNeutralFilters) {
    EfctFilterSetFakeBlur(0.8f, 2.0f);
    Frames(60);
    ASSERT_GT(zuGraphicFakeBlurRate(), 0.0f);
    // The easing is only 1 s into its 2 s here. TearDown destroys the filters again, so a second
    // destroy has to be harmless.
    EfctFilterDestroy();
    EXPECT_EQ(zuGraphicFakeBlurRate(), 0.0f);
}

TEST_F(ScreenFilter, BackgroundTintEasesOverItsTimeWithTheMapEffects) {
    EfctBGFilterInit();
    EfctBGFilterSet(0.0f, 0.0f, 0.0f, 0.7f, 1.0f);
    // 60 steps make up the 1 s easing; the two extra ones absorb rounding in the summed time.
    for (int i = 0; i < 62; i++) EfctBGFilterUpdate(FRAME);
    ASSERT_FALSE(rec.mapEffectAlpha.empty());
    EXPECT_FLOAT_EQ(rec.mapEffectAlpha.front(), 1.0f) << "from no tint";
    // Map effects get one minus the tint's alpha. Halfway that is 1 - 0.35 = 0.65, with a wide
    // tolerance that leaves the curve open, and at the end 1 - 0.7 = 0.3.
    EXPECT_NEAR(rec.mapEffectAlpha[30], 0.65f, 0.2f);
    EXPECT_NEAR(rec.mapEffectAlpha.back(), 0.3f, 1e-5f);
    // The key goes one update after the end: nothing more is set.
    const size_t n = rec.mapEffectAlpha.size();
    EfctBGFilterUpdate(FRAME);
    EfctBGFilterUpdate(FRAME);
    EXPECT_LE(rec.mapEffectAlpha.size(), n + 1);

    // An eased reset returns through the tint, one at once snaps back.
    EfctBGFilterReset(0.0f);
    // No update runs between the reset and this check, so the reset itself has to make the call.
    EXPECT_FLOAT_EQ(rec.mapEffectAlpha.back(), 1.0f);
}

TEST_F(ScreenFilter, SecondEasedTintStartsFromTheCurrentOne) {
    EfctBGFilterInit();
    EfctBGFilterSet(0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    for (int i = 0; i < 30; i++) EfctBGFilterUpdate(FRAME);
    const float mid = rec.mapEffectAlpha.back();
    ASSERT_GT(mid, 0.05f);
    ASSERT_LT(mid, 0.95f);
    EfctBGFilterSet(0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // One update in, the tint should still be near its start. The tolerance is one and a half
    // integer steps, 1.5 / 128, or about 0.012.
    EfctBGFilterUpdate(FRAME);
    // The tint went through its 0..128 integer form on the way.
    EXPECT_NEAR(rec.mapEffectAlpha.back(), mid, 1.5f / 128.0f);
    for (int i = 0; i < 70; i++) EfctBGFilterUpdate(FRAME);
    EXPECT_NEAR(rec.mapEffectAlpha.back(), 1.0f, 1e-5f);
}

}  // namespace
