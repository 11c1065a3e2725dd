// The game-over screen: the pen writing the two options, the choice and its
// timings, the game-over picture, and what the screen leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "src/game/g_gameover.h"
#include "tests/src/game/story/story_fixture.h"

namespace {

class GameOver : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StoryBoot(false); }
    static void TearDownTestSuite() { StoryShutdown(); }
    void SetUp() override { story = StoryRecord{}; }

    // When the pen has written both options and the choice begins.
    static double ChoiceStart() {
        const StoryEvent* e = StoryFirst("del", StoryFn(gGameOverSelectDraw2D_0));
        return e ? e->sec : -1.0;
    }
};

// The pen has written both panels in 0.5 + 1.1 + 0.5 + 0.5 + 1.1 seconds.
constexpr double WRITE = 3.7;

TEST_F(GameOver, CursorStartsOnFightOnAndTheChoiceEndsAfterItsWaits) {
    // Decide at once: 2.0 seconds of wait, 1.0 of panel fade, 0.5 to black.
    ASSERT_EQ(StoryRun(gGameOver, 20.0, {{WRITE + 1.0, "cross"}}), 2);
    const double choice = ChoiceStart();
    ASSERT_GT(choice, WRITE - 0.1);
    EXPECT_LT(choice, WRITE + 0.3);
    // During the choice the pen points at the second item, fight on.
    bool pointed = false;
    for (const StoryEvent& e : story.events)
        if (e.what == "pen" && e.sec > choice && e.sec < WRITE + 0.9) pointed = e.a == 472 && e.b == 210;
    EXPECT_TRUE(pointed);
    EXPECT_NEAR(StorySeconds() - (WRITE + 1.0), 2.0 + 1.0 + 0.5, 0.15);
    EXPECT_TRUE(StoryStreams(1).empty()) << "fighting on plays no game-over music";
    StoryExpectReleased();
}

TEST_F(GameOver, DecideOrCancelShortensTheWaitOnlyAfterItsFirstSecond) {
    struct Case {
        double after;   // seconds after the choice
        const char* button;
        double wait;    // until the panels fade
    };
    const Case cases[] = {{0.5, "cross", 2.0}, {0.5, "triangle", 2.0}, {1.5, "cross", 1.5}, {1.5, "triangle", 1.5}};
    for (const Case& c : cases) {
        const double decide = WRITE + 1.0;
        ASSERT_EQ(StoryRun(gGameOver, 20.0, {{decide, "cross"}, {decide + c.after, c.button}}), 2);
        EXPECT_NEAR(StorySeconds() - decide, c.wait + 1.0 + 0.5, 0.15) << c.button << " after " << c.after;
    }
}

TEST_F(GameOver, GivingUpShowsThePictureThatWaitsASecondBeforeItCanBeDismissed) {
    // Up moves to give up. The picture fades in over 4 seconds and then
    // ignores buttons for one more.
    const double decide = WRITE + 1.0;
    const double shown = decide + 2.0 + 1.0;   // the picture's task is added
    ASSERT_EQ(StoryRun(gGameOver, 40.0,
                       {{WRITE + 0.5, "up"}, {decide, "cross"}, {shown + 3.0, "cross"}, {shown + 4.6, "cross"},
                        {shown + 6.0, "triangle"}}),
              1);
    const StoryEvent* picture = StoryFirst("add", StoryFn(gGameOverGOverDraw2D_0));
    ASSERT_TRUE(picture);
    EXPECT_NEAR(picture->sec, shown, 0.15);
    EXPECT_EQ(StoryStreams(1), std::vector<int>{1439});
    // Dismissed by the press at 6.0 s (the two before came too early), then
    // one second of fade.
    EXPECT_NEAR(StorySeconds() - picture->sec, 6.0 + 1.0, 0.25);
    StoryExpectReleased();
}

TEST_F(GameOver, PenStrokesFollowTheirCurve) {
    // A frame time of 0.055 s puts frames on t = 0, 0.55 and 1.1 of the strokes.
    story.dt = 0.055f;
    StoryRun(gGameOver, 3.0);
    // The first stroke starts when the pen leaves 144, 84 after its half-second fade.
    std::vector<std::pair<int, int>> pos;
    for (const StoryEvent& e : story.events)
        if (e.what == "pen") pos.emplace_back(e.a, e.b);
    const double pi = std::numbers::pi;
    auto wrap = [&](double a) { return std::remainder(a, 2.0 * pi); };
    auto ref = [&](float t) {
        return std::pair<int, int>(
            144 + static_cast<int>(std::lround(328.0 * std::sin(wrap(t * pi / 2.0 / 1.1)) +
                                               10.0 * std::sin(wrap(t * 2.0 * pi / 1.1)))),
            84 - static_cast<int>(std::lround(10.0 * std::sin(wrap(t * 10.0 * pi / 1.1)))));
    };
    // Frames of the pen standing at its start: 0.5 s of fade at 0.055 s a frame.
    size_t first = 0;
    while (first < pos.size() && pos[first] == std::pair<int, int>(144, 84)) first++;
    ASSERT_GT(first, 0u);
    first--;   // t = 0 is the stroke's first frame, still at 144, 84
    float t = 0.0f;
    for (size_t k = first; k < pos.size() && t <= 1.1f; k++, t += 0.055f)
        EXPECT_EQ(pos[k], ref(t)) << "t = " << t;
    EXPECT_EQ(ref(0.0f), (std::pair<int, int>(144, 84)));
    EXPECT_EQ(pos[first + 10], (std::pair<int, int>(376, 84)));   // t = 0.55
    EXPECT_EQ(pos[first + 20], (std::pair<int, int>(472, 84)));   // t = 1.1
}

}  // namespace
