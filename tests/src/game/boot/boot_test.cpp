// The boot sequence, the demo and the title screen end to end on virtual
// time with a scripted controller. The boot flag lives as long as the
// process, as it lives through a soft reset: the first boot is played in a
// process of its own, and the tests after a boot play one first when none
// has been played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gs/gs_draw.h"
#include "platform/pad/libpad.h"
#include "platform/ee/ee_kernel.h"
#include "src/game/g_main.h"
#include "src/game/g_title.h"
#include "tests/src/game/boot/flow_fixture.h"

namespace {

void* fn(int (*f)(void*)) { return reinterpret_cast<void*>(f); }

// Pad lines relative to now, in seconds.
void Press(const std::vector<std::pair<double, const char*>>& presses, double rate) {
    std::string text = "0 0 plug analog\n";
    for (const auto& [sec, button] : presses) {
        long vb = std::lround(sec * rate);
        text += std::to_string(vb) + " 0 hold " + button + "\n";
        text += std::to_string(vb + 4) + " 0 release " + button + "\n";
    }
    PadScript script;
    std::string error;
    ASSERT_TRUE(PadScriptParse(text, script, error)) << error;
    PadHostSetScript(script, EeVblankCount());
}

class Boot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GsDrawSetEnabled(false);
        FlowMakeDisc("boot_disc", 30);
    }
    static void TearDownTestSuite() { GsDrawSetEnabled(true); }
    void SetUp() override { flow = FlowScript{}; }
};

void FirstBoot() {
    ASSERT_EQ(gGameLogoIsBooted(), 0);
    FlowStart(false, "0 0 plug analog\n");
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("add", fn(gScreenModeSelectDraw)) > 0; }, 5.0));
    double page = FlowSeconds();
    // Down to progressive, decide: the confirmation page opens on "no" with
    // the progressive display; nobody answers, so it falls back after 10 s.
    Press({{0.5, "down"}, {1.0, "cross"}}, 59.94);
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("display") >= 2; }, 15.0));
    ASSERT_EQ(flow.events.size() >= 2, true);
    double shown = FlowFirst("display");
    double back = flow.events.back().sec;
    EXPECT_EQ(flow.events.back().value, 0) << "back to the normal display";
    EXPECT_NEAR(back - shown, 10.0, 0.1);
    EXPECT_EQ(gScreenModeSelectGetCursor(0), 0);
    EXPECT_EQ(gScreenModeSelectGetCursor(1), -1);
    EXPECT_EQ(FlowCount("card"), 0);
    // Normal mode chosen: the card check, then the logo, which a decide
    // press 1 s in does not cut short on the first boot.
    Press({{0.2, "cross"}}, 59.94);
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("add", fn(gTolmarLogoDraw)) > 0; }, 3.0));
    EXPECT_GT(FlowFirst("card"), page);
    double logo = FlowSeconds();
    Press({{1.0, "cross"}, {2.0, "cross"}}, 59.94);
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("del", fn(gTolmarLogoDraw)) > 0; }, 6.0));
    EXPECT_GE(FlowSeconds() - logo, 3.9) << "3.5 s shown, then a 0.5 s fade";
    EXPECT_EQ(FlowCount("display"), 2);
    ASSERT_TRUE(FlowRunUntil([] { return gGameLogoIsBooted() != 0; }, 1.0));
    FlowStop();
}

TEST_F(Boot, FirstBootShowsScreenModeCardCheckAndAnUnskippableLogo) {
    // A fresh process runs this test alone up to here and plays the boot.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FirstBoot();
            std::_Exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

class AfterReset : public Boot, public ::testing::WithParamInterface<bool> {};

TEST_P(AfterReset, LogoOnlySkippableAfterHalfASecondThenDemoAndTitle) {
    FlowBootOnce();
    const bool pal = GetParam();
    const double rate = 59.94;   // game seconds
    FlowStart(pal, "0 0 plug analog\n");
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("add", fn(gTolmarLogoDraw)) > 0; }, 5.0));
    double logo = FlowSeconds();
    Press({{0.3, "cross"}, {0.8, "cross"}}, rate);
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("del", fn(gTolmarLogoDraw)) > 0; }, 6.0));
    double shown = FlowSeconds() - logo;
    EXPECT_GT(shown, 0.8) << "the press in the first half second is ignored";
    EXPECT_LT(shown, 1.6) << "the second press skips to the fade";
    EXPECT_EQ(FlowCount("add", fn(gScreenModeSelectDraw)), 0);
    EXPECT_EQ(FlowCount("card"), 0);

    // The demo movie plays with the task layer paused, then the title.
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("add", fn(gGameTitleDrawSub)) > 0; }, 5.0));
    ASSERT_EQ(FlowCount("movie start"), 1);
    EXPECT_EQ(FlowValue("movie start"), 0) << "no game packets while the movie plays";
    double title = FlowSeconds();
    // 30 idle seconds fade the title to the demo (after its 0.5 s fade-in,
    // then a 1 s fade-out).
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("del", fn(gGameTitleDrawSub)) > 0; }, 40.0));
    EXPECT_NEAR(FlowSeconds() - title, 31.5, 0.2);
    EXPECT_EQ(gGameGetWork()->start_mode, START_MODE_NEWGAME);
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("add", fn(gGameTitleDrawSub)) > 1; }, 5.0));
    EXPECT_EQ(FlowCount("movie start"), 2);
    // A cursor movement 20 s in restarts the 30 s; down then up again.
    title = FlowSeconds();
    Press({{20.0, "down"}, {20.5, "up"}}, rate);
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("del", fn(gGameTitleDrawSub)) > 1; }, 60.0));
    EXPECT_NEAR(FlowSeconds() - title, 20.5 + 31.0, 0.3);
    FlowStop();
}

INSTANTIATE_TEST_SUITE_P(Rates, AfterReset, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pal50Hz" : "Ntsc5994Hz"; });

TEST_F(Boot, TitleAsksAgainForItsFileWhileTheLoadQueueRefuses) {
    FlowBootOnce();
    flow.refused_file = 14;   // the title's pictures
    flow.refusals = 3;
    FlowStart(false, "0 0 plug analog\n");
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("add", fn(gGameTitleDrawSub)) > 0; }, 10.0));
    EXPECT_EQ(flow.refusals, 0);
    int loads = 0;
    for (const FlowEvent& e : flow.events) loads += e.what == "load" && e.value == 14;
    EXPECT_EQ(loads, 1) << "queued once it was accepted";
    FlowStop();
}

TEST_F(Boot, PadScriptStartsANewGameAtTheStartEvent) {
    FlowBootOnce();
    FlowStart(false, "0 0 plug analog\n");
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("add", fn(gGameTitleDrawSub)) > 0; }, 10.0));
    EXPECT_EQ(gGameTitleGetCursor(), 0) << "the title starts on new game";
    Press({{1.0, "start"}}, 59.94);
    ASSERT_TRUE(FlowRunUntil([] { return FlowCount("event") > 0; }, 10.0));
    EXPECT_EQ(FlowCount("inherit"), 1);
    EXPECT_EQ(FlowValue("event"), 6) << "the new game starts event 6";
    EXPECT_EQ(gGameGetWork()->start_mode, START_MODE_NEWGAME);
    EXPECT_EQ(gGameModeGetCurrentMode(), GMODE_INIT);
    FlowStop();
}

}  // namespace
