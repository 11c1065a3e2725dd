// The stage opening and the condition panels: the card only for maps with
// one, a press that counts only once the card is fully shown, placement mode
// only after the fade to black, and the two ways the panels close.
#include "src/game/slg/slg_stage_title.h"
#include "tests/src/game/slg/windows/win_fakes.h"

namespace {

constexpr int CARD_324 = 18088 + 2, PANEL_WIN = 18121;

class StageTitleTest : public WinTest {
protected:
    int Frame(std::set<int> push = {}) {
        wf.push = std::move(push);
        const int r = SlgStage_TitleStartMain();
        Draw();
        wf.push.clear();
        return r;
    }
};

TEST_F(StageTitleTest, OpeningRunsThroughTheConditions) {
    wf.map_id = 324;
    wf.camera_frames = 1000;
    SlgStage_TitleStartInit();
    EXPECT_EQ(wf.loads, std::vector<int>{376 + 2});
    Frame();   // camera set up
    Frame({0});   // too early: the card is still fading in
    EXPECT_EQ(wf.fade_out, 0);
    for (int f = 0; f < 60; f++) Frame();
    ASSERT_FALSE(Drawn(CARD_324).empty());
    EXPECT_EQ(Drawn(CARD_324)[0].a, 128);
    Frame({1});   // cancel also ends the flight once the card is shown
    EXPECT_EQ(wf.fade_out, 1);
    for (int f = 0; f < 70; f++) Frame();
    EXPECT_EQ(wf.game_mode, -1);   // not before the fade has ended
    EXPECT_TRUE(Drawn(PANEL_WIN).empty());
    wf.fade_done = 1;
    Frame();
    EXPECT_EQ(wf.game_mode, 0);
    Frame();
    EXPECT_FALSE(Drawn(PANEL_WIN).empty());
    ASSERT_EQ(wf.msgs.size(), 2u);
    EXPECT_EQ(wf.msgs[0].id, 7);
    EXPECT_EQ(wf.msgs[1].y, 324);
    Frame({0});
    int f = 0;
    while (!Frame() && f < 100) f++;
    EXPECT_NEAR(f, 59, 2);   // 1 s
    EXPECT_EQ(wf.frees, std::vector<int>{376 + 2});
    SlgStage_TitleStartQuit();
}

TEST_F(StageTitleTest, CameraEndStartsTheFadeAndMapsWithoutACardLoadNothing) {
    for (int map : {313, 314, 320, 362}) {
        wf.map_id = map;
        wf.loads.clear();
        wf.fade_out = 0;
        wf.camera_frames = 5;
        SlgStage_TitleStartInit();
        EXPECT_TRUE(wf.loads.empty()) << map;
        for (int f = 0; f < 8; f++) Frame();
        EXPECT_EQ(wf.fade_out, 1) << map;
        EXPECT_TRUE(wf.objects.empty() || Drawn(CARD_324).empty()) << map;
        SlgStage_TitleStartQuit();
    }
    EXPECT_TRUE(wf.frees.empty());
}

TEST_F(StageTitleTest, StageCommandPanelsCloseOnCancelOnly) {
    SlgStage_OptionTermsInit();
    for (int f = 0; f < 5; f++) {
        wf.push = {0};
        EXPECT_EQ(SlgStage_OptionTermsMain(), 0);
    }
    wf.push = {1};
    EXPECT_EQ(SlgStage_OptionTermsMain(), 0);
    wf.push.clear();
    EXPECT_EQ(wf.se, std::vector<int>{14});
    int f = 0;
    while (!SlgStage_OptionTermsMain() && f < 100) f++;
    EXPECT_NEAR(f, 21, 2);   // 1/3 s, then one more call
    SlgStage_OptionTermsQuit();
}

}  // namespace
