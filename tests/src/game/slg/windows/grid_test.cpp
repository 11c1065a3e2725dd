// Grid notice banners: the slide in, the hold and the fade, a newer icon
// fading the older one, the six-slot limit and the battle modes.
#include "src/game/slg/slg_menu_grid.h"
#include "tests/src/game/slg/windows/win_fakes.h"

namespace {

class GridTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        SlgMenu_GridInit();
    }
    void TearDown() override {
        SlgMenu_GridQuit();
        WinTest::TearDown();
    }
    void Frames(int n) {
        for (int f = 0; f < n; f++) {
            wf.objects.clear();
            SlgMenu_GridMain();
        }
    }
};

TEST_F(GridTest, IconSlidesInHoldsAndFades) {
    wf.mode = 0;
    SlgMenu_GridSet(2);
    Frames(6);   // 0.1 s: half way
    ASSERT_EQ(wf.objects.size(), 1u);
    EXPECT_EQ(wf.objects[0].tex, 17358);
    EXPECT_NEAR(wf.objects[0].x, 620, 1);
    EXPECT_EQ(wf.objects[0].sx, 9.0f);
    Frames(7);
    EXPECT_EQ(wf.objects[0].x, 600);
    EXPECT_EQ(wf.objects[0].sx, 8.0f);
    Frames(62);   // 1 s shown, then the fade
    ASSERT_EQ(wf.objects.size(), 1u);
    EXPECT_LT(wf.objects[0].a, 128);
    Frames(13);
    EXPECT_TRUE(wf.objects.empty());
}

TEST_F(GridTest, ANewerIconFadesTheOlderOne) {
    SlgMenu_GridSet(0);
    Frames(30);
    SlgMenu_GridSet(1);
    Frames(2);
    ASSERT_EQ(wf.objects.size(), 2u);
    EXPECT_LT(wf.objects[0].a, 128);   // the first fades
    EXPECT_EQ(wf.objects[1].a, 128);   // while the second slides in
    EXPECT_GT(wf.objects[1].x, 600);
}

TEST_F(GridTest, SeventhChangeWithinFourTenthsShowsNothing) {
    for (int i = 0; i < 7; i++) {
        SlgMenu_GridSet(i % 4);
        Frames(3);
    }
    Frames(1);
    EXPECT_EQ(wf.objects.size(), 6u);
    // The replaced icons have faded 0.5 s later (the newest stays its
    // second): a change shows again.
    Frames(30);
    EXPECT_EQ(wf.objects.size(), 1u);
    SlgMenu_GridSet(3);
    Frames(1);
    EXPECT_EQ(wf.objects.size(), 2u);
}

TEST_F(GridTest, NothingDuringAMapEvent) {
    wf.mode = 2;
    SlgMenu_GridSet(1);
    Frames(2);
    EXPECT_TRUE(wf.objects.empty());
}

}  // namespace
