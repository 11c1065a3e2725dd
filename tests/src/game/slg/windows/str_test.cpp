// Battle notices: the level-up lettering's wave and fade, a parameter
// notice's rise, the fourteen-notice limit, and the level-up window's steps,
// figures and end check.
#include <algorithm>

#include "src/game/slg/slg_str.h"
#include "src/game/sys/g_graphics.h"
#include "tests/src/game/slg/windows/win_fakes.h"

namespace {

constexpr int LETTERS = 18187, LABEL_5 = 16645, PANEL = 16690;

class StrTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        SlgMenu_StrStatusInit();
    }
    void TearDown() override {
        SlgMenu_StrStatusQuit();
        slgtaskfake::Reset();
        WinTest::TearDown();
    }
    void Frame() {
        slgtaskfake::Frame();
        Draw();
    }
    // The alphas of the eight letters (left to right), 0 for a letter not drawn.
    std::vector<int> Letters() const {
        std::vector<Obj> l = Drawn(LETTERS);
        std::sort(l.begin(), l.end(), [](const Obj& a, const Obj& b) { return a.x < b.x; });
        std::vector<int> a;
        for (const Obj& o : l) a.push_back(o.a);
        return a;
    }
    const Str* TextIs(const std::string& s) const {
        for (const Str& t : wf.texts)
            if (t.s == s) return &t;
        return nullptr;
    }
};

TEST_F(StrTest, LetteringWavesInThenFades) {
    SlgStr_StatusStart(0, 0, 0, 0);
    Frame();   // waits its 0 frames, builds the letters
    Frame();
    std::vector<int> a = Letters();
    ASSERT_EQ(a.size(), 8u);
    // One frame in: only letter 0 has any alpha.
    EXPECT_GT(a[0], 0);
    EXPECT_EQ(a[1], 0);
    // Letter k follows letter 0 by about two frames a letter; 5-7 wait for
    // letter 4 to be opaque.
    int first4 = -1, first5 = -1;
    for (int f = 2; f < 40; f++) {
        Frame();
        a = Letters();
        if (first4 < 0 && a[4] > 0) first4 = f;
        if (first5 < 0 && a[5] > 0) first5 = f;
        if (a[4] < 127) {
            EXPECT_EQ(a[5], 0) << f;
        }
    }
    EXPECT_GE(first4, 7);
    EXPECT_LE(first4, 10);
    EXPECT_GT(first5, first4 + 5);
    EXPECT_EQ(Letters(), std::vector<int>(8, 127));
    // Out over the last 0.2 s of 1.5 s, then the notice ends.
    for (int f = 40; f < 84; f++) Frame();
    a = Letters();
    ASSERT_EQ(a.size(), 8u);
    EXPECT_LT(a[0], 100);
    for (int f = 84; f < 95; f++) Frame();
    EXPECT_TRUE(Drawn(LETTERS).empty());
    EXPECT_EQ(slgtaskfake::Count(), 0);
}

TEST_F(StrTest, ParameterNoticeRisesFortyPixelsWithItsFigure) {
    SlgStr_StatusStart(0, 120, 5, 0);
    Frame();
    Frame();
    ASSERT_EQ(Drawn(LABEL_5).size(), 1u);
    const int y0 = Drawn(LABEL_5)[0].y;
    const Str* t = TextIs("120");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, Drawn(LABEL_5)[0].x + 32);
    for (int f = 0; f < 33; f++) Frame();
    ASSERT_EQ(Drawn(LABEL_5).size(), 1u);
    EXPECT_NEAR(y0 - Drawn(LABEL_5)[0].y, 40 * 34 / 36, 2);
    for (int f = 0; f < 3; f++) Frame();
    EXPECT_TRUE(Drawn(LABEL_5).empty());
}

TEST_F(StrTest, AFifteenthNoticeIsLeftOut) {
    for (int i = 0; i < 15; i++) SlgStr_StatusStart(i, i, 12, 30);
    EXPECT_EQ(slgtaskfake::Count(), 14);
    // The fourteen still run their course and free their slots.
    for (int f = 0; f < 140; f++) Frame();
    EXPECT_EQ(slgtaskfake::Count(), 0);
    SlgStr_StatusStart(0, 0, 12, 0);
    EXPECT_EQ(slgtaskfake::Count(), 1);
}

TEST_F(StrTest, LevelUpWindowShowsRisesThenNewValues) {
    wf.param = {{0, 90}, {1, 20}, {2, 30}};
    wf.rise = {{0, 0}, {1, 2}};
    wf.level = 5;
    wf.up_level = 1;
    EXPECT_EQ(SlgMenu_StrLevelUpEndCheck(3), 1);
    SlgMenu_StrLevelUpStart(3, 0);
    EXPECT_EQ(wf.balloons, std::vector<int>{3});
    EXPECT_EQ(SlgMenu_StrLevelUpEndCheck(3), 0);
    EXPECT_EQ(SlgMenu_StrLevelUpEndCheck(4), 1);
    Frame();
    Frame();
    EXPECT_FALSE(Drawn(PANEL).empty());
    // Old values with their rises; no +n beside an HP without a rise; the
    // level's +n always.
    EXPECT_NE(TextIs("90"), nullptr);
    EXPECT_EQ(TextIs("+0"), nullptr);
    ASSERT_NE(TextIs("4"), nullptr);
    EXPECT_EQ(TextIs("4")->x, 512);
    ASSERT_NE(TextIs("+1"), nullptr);
    EXPECT_EQ(TextIs("+1")->x, 448);
    ASSERT_NE(TextIs("18"), nullptr);
    EXPECT_NE(TextIs("+2"), nullptr);
    EXPECT_NE(TextIs("30"), nullptr);
    // Confirm does nothing before the new values are held.
    wf.push = {0};
    for (int f = 0; f < 60; f++) Frame();
    wf.push.clear();
    EXPECT_NE(TextIs("18"), nullptr);
    for (int f = 0; f < 100; f++) Frame();   // 2.5 s: new values held
    EXPECT_NE(TextIs("20"), nullptr);
    EXPECT_NE(TextIs("5"), nullptr);
    ASSERT_NE(TextIs("+2"), nullptr);
    EXPECT_EQ(TextIs("+2")->a, 0);   // the rises are hidden once added
    wf.push = {0};
    Frame();   // cuts the hold short
    wf.push.clear();
    for (int f = 0; f < 31; f++) Frame();
    EXPECT_TRUE(Drawn(PANEL).empty());
    EXPECT_EQ(SlgMenu_StrLevelUpEndCheck(3), 1);
    EXPECT_EQ(slgtaskfake::Count(), 0);
}

TEST_F(StrTest, HoldTimesOutAndReleasesTheTurnAQuarterSecondIntoTheFade) {
    SlgMenu_StrLevelUpStart(3, 0);
    int fade = -1, released = -1;
    for (int f = 0; f < 400 && released < 0; f++) {
        Frame();
        const std::vector<Obj> p = Drawn(PANEL);
        if (fade < 0 && f > 60 && !p.empty() && p[0].a < 128) fade = f;
        if (SlgMenu_StrLevelUpEndCheck(3)) released = f;
    }
    // 0.5 s in, 2 s of rises, 3 s held: about 330 frames to the fade.
    EXPECT_NEAR(fade, 332, 3);
    EXPECT_NEAR(released - fade, 15, 1);
}

TEST_F(StrTest, QuitEndsEverythingMidWay) {
    SlgMenu_StrLevelUpStart(1, 0);
    SlgMenu_StrLevelUpStart(2, 0);
    SlgMenu_StrLevelUpStart(3, 0);   // both slots busy: ignored
    EXPECT_EQ(wf.balloons, (std::vector<int>{1, 2}));
    for (int f = 0; f < 5; f++) Frame();
    SlgMenu_StrStatusQuit();
    // Tasks still in the list end at their next call without building anything.
    Frame();
    EXPECT_EQ(slgtaskfake::Count(), 0);
    EXPECT_TRUE(wf.objects.empty());
}

}  // namespace
