// The epilogue: its five presentations play out whatever is pressed, with
// the voices of a first or a cleared game, and the staff roll keeps its time
// at either refresh rate.
#include <gtest/gtest.h>

#include "src/game/g_epilogue.h"
#include "src/game/g_flag.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/story/story_fixture.h"

namespace {

struct Rate {
    bool pal;
    int cleared;
};

class Epilogue : public ::testing::TestWithParam<Rate> {
protected:
    void SetUp() override {
        story = StoryRecord{};
        StoryBoot(GetParam().pal);
    }
    void TearDown() override { StoryShutdown(); }
};

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; i++) v.push_back(i);
    return v;
}

TEST_P(Epilogue, PlaysOutUnskippedWithItsVoicesAndAStaffRollOfFixedLength) {
    const Rate r = GetParam();
    ASSERT_FLOAT_EQ(gGetRefreshRate(), r.pal ? 50.0f : 59.94f);
    gFlagSetValue(GFLAG_GAME_CLEARED, static_cast<u_char>(r.cleared));
    // Every button a player would try, every few seconds.
    std::vector<std::pair<double, const char*>> presses;
    for (double s = 3.0; s < 600.0; s += 2.5) presses.push_back({s, s - static_cast<int>(s) > 0.1 ? "start" : "cross"});
    ASSERT_EQ(StoryRun(gEpilogueNarration, 700.0, presses), 1);

    // The first and second pages take their second voices once the game has
    // been cleared; the letters always speak the same.
    std::vector<int> voices = r.cleared ? range(2302, 2309) : range(2294, 2301);
    for (int v : range(2310, 2313)) voices.push_back(v);
    for (int v : r.cleared ? range(2317, 2319) : range(2314, 2316)) voices.push_back(v);
    EXPECT_EQ(StoryStreams(0), voices);
    EXPECT_EQ(StoryStreams(1), (std::vector<int>{2322, 2320, 2321}));
    EXPECT_EQ(StoryStreams(2), std::vector<int>{2323});

    // The staff roll: from its music's start, 2.0 s, then 31 pictures of
    // 1.5 + 5.2258 + 1.5 s, then 1.0 s to black. Each of the 93 fades and
    // holds ends on the frame that passes its time.
    const StoryEvent* music = nullptr;
    for (const StoryEvent& e : story.events)
        if (e.what == "start" && e.a == 2) music = &e;
    const StoryEvent* gone = StoryLast("del", StoryFn(gEpilogueStaffrollDraw));
    ASSERT_TRUE(music && gone);
    const double frame = 2.0 / (r.pal ? 50.0 : 59.94);
    const double expected = 2.0 + 31 * 8.2258 + 1.0;
    EXPECT_GE(gone->sec - music->sec, expected - frame);
    EXPECT_LE(gone->sec - music->sec, expected + 95 * frame);
    StoryExpectReleased();
}

INSTANTIATE_TEST_SUITE_P(Rates, Epilogue, ::testing::Values(Rate{false, 0}, Rate{true, 1}),
                         [](const auto& info) { return std::string(info.param.pal ? "Pal50Hz" : "Ntsc") +
                                                       (info.param.cleared ? "Cleared" : "FirstGame"); });

}  // namespace
