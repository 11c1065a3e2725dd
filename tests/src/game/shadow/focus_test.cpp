// The focus filter: blur counts and thresholds, the levels that draw, the
// skipped modes and the temporaries.
#include <cstdlib>

#include "src/game/g_focus.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/shadow/shadow_fixture.h"

namespace {

class Focus : public ShadowTest {
protected:
    void SetUp() override {
        ShadowTest::SetUp();
        // Without this the filter is skipped in no-wait mode, and the tests that expect 0
        // primitives would pass for the wrong reason.
        SetNoWaitDisableBy(0, 1);
    }
    void TearDown() override {
        SetNoWaitDisableBy(0, 0);
        ShadowTest::TearDown();
    }
    static std::vector<int> Swaps() {
        const FOCUS_WORK* w = gFocusGetWork();
        return {w->swaps[0], w->swaps[1], w->swaps[2], w->swaps[3]};
    }
    static std::vector<float> Views() {
        const FOCUS_WORK* w = gFocusGetWork();
        return {w->view[0], w->view[1], w->view[2], w->view[3]};
    }
    // Primitives drawn by one run of the filter.
    static size_t Run() {
        // Anything drawn earlier, such as a wall, is taken out of the record first, so the size
        // returned counts gFocusExec alone.
        PrimsNow();
        GsRecordClear();
        gFocusExec();
        return PrimsNow().size();
    }
};

TEST_F(Focus, BlurCountsKeepTheirOrder) {
    EXPECT_EQ(Swaps(), (std::vector<int>{2, 1, 1, 2}));
    // Level 0 must blur more often than level 1, and level 3 more often than level 2. Raising
    // level 1 to 5 therefore lifts level 0 to 6, and raising level 2 to 4 further down lifts level
    // 3 to 5.
    gSetFocusSwaps(1, 5);
    EXPECT_EQ(Swaps(), (std::vector<int>{6, 5, 1, 2}));
    gFocusReset();
    gSetFocusSwaps(3, 0);
    EXPECT_EQ(Swaps()[3], 2) << "the least count of level 3";
    gSetFocusSwaps(2, 4);
    EXPECT_EQ(Swaps(), (std::vector<int>{2, 1, 4, 5}));
    gSetFocusSwaps(7, 9);   // outside the table: nothing
    EXPECT_EQ(Swaps(), (std::vector<int>{2, 1, 4, 5}));
}

TEST_F(Focus, ThresholdsPushTheirNeighbours) {
    gFocusSetByView(2, 100.0f);
    EXPECT_EQ(Views(), (std::vector<float>{500000.0f, 500000.0f, 100.0f, 0.4999999f}));
    // View thresholds may not grow with the level, so 200 at level 3 pulls level 2 up from 100.
    gFocusSetByView(3, 200.0f);
    EXPECT_EQ(Views(), (std::vector<float>{500000.0f, 500000.0f, 200.0f, 200.0f}));
    // Screen z falls as the distance grows, so the order is reversed here: a higher level may not
    // have a smaller z than a lower one.
    gFocusSetByZ(1, 5000);
    const FOCUS_WORK* w = gFocusGetWork();
    EXPECT_EQ(w->zbuf[0], 1);
    EXPECT_EQ(w->zbuf[1], 5000);
    gFocusSetByZ(0, 6000);
    EXPECT_EQ(w->zbuf[1], 6000) << "a higher level is raised";
    for (int level : {4, -1}) {
        gFocusSetByZ(level, 1);
        gFocusSetByView(level, 1.0f);
    }
    EXPECT_EQ(w->zbuf[0], 6000);
    EXPECT_EQ(Views()[0], 500000.0f);
}

TEST_F(Focus, OnlyActiveLevelsDraw) {
    gSetFocusMode(G_FOCUS_BY_Z);
    int before = TexTmpCount();
    EXPECT_EQ(Run(), 0u) << "after a reset no level is active";
    EXPECT_EQ(lock_calls, 0) << "and nothing is allocated";

    gFocusSetByZ(1, 3000);
    size_t one = Run();
    EXPECT_GT(one, 0u);
    EXPECT_EQ(TexTmpCount(), before);
    SetNoWaitDisableBy(0, 0);
    EXPECT_EQ(Run(), 0u) << "no-wait mode skips the filter";
    SetNoWaitDisableBy(0, 1);

    // A view distance whose screen z is below 9 leaves the level inactive.
    gSetFocusMode(G_FOCUS_BY_VIEW);
    gFocusReset();
    // Set again after the reset, so the test does not depend on whether gFocusReset keeps the
    // mode.
    gSetFocusMode(G_FOCUS_BY_VIEW);
    gFocusSetByView(1, 1.0e9f);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(gFocusGetWork()->zbuf[1], 1);
}

TEST_F(Focus, AFailedLockDrawsNothingAndReturnsTheTemporaries) {
    gSetFocusMode(G_FOCUS_BY_Z);
    gFocusSetByZ(0, 2000);
    gFocusSetByZ(1, 3000);
    gSetFocusSwaps(0, 6);   // a third image
    // With fail at 1 or 2 some images are already locked when the next lock fails. Nothing may be
    // drawn with them, and they must go back to the pool. lock_calls restarts because the wrapper
    // counts across runs.
    for (int fail = 0; fail < 3; fail++) {
        SCOPED_TRACE(fail);
        int before = TexTmpCount();
        lock_calls = 0;
        lock_fail_from = fail;
        EXPECT_EQ(Run(), 0u);
        EXPECT_EQ(TexTmpCount(), before);
    }
}

TEST_F(Focus, TheFarZoneIsBlurredTheFocusedZoneKept) {
    GsDrawSetEnabled(true);
    gSetFocusMode(G_FOCUS_BY_VIEW);
    gFocusSetByView(0, 800.0f);   // beyond 800: the strongest blur
    // One-pixel stripes: far on the left half (z 1200), in focus on the
    // right half (z 100).
    int w = gGraphicDrawBufferW(), h = gGraphicDrawBufferH();
    Wall(1200, 0, 0, 0);
    Fill(w / 2, 0, w, h, 100, 0, 0, 0);
    for (int x = 0; x < w; x += 2) Fill(x, 0, x + 1, h, x < w / 2 ? 1200 : 100, 240, 240, 240);
    PrimsNow();
    EXPECT_GT(Run(), 0u);
    auto red = [](uint32_t p) { return static_cast<int>(p & 0xff); };
    int y = h / 2;
    // Neighbouring columns are 240 and 0 before the filter. A gap below 120 means at least half
    // the contrast is gone, and one above 200 means the stripes are nearly untouched.
    int far_a = red(Pixel(100, y)), far_b = red(Pixel(101, y));
    int near_a = red(Pixel(w - 100, y)), near_b = red(Pixel(w - 99, y));
    EXPECT_LT(std::abs(far_a - far_b), 120) << "the far stripes are smoothed";
    EXPECT_GT(std::abs(near_a - near_b), 200) << "the stripes in focus are kept";
}

}  // namespace
