// The turn strip: plates of the queue from the scroll offset, the head pulse
// and its face, scrolling with R2 and L2 and its arrows, the slide, the
// cursor frame and the window switch.
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_menu_turninfo.h"
#include "tests/src/game/slg/windows/win_fakes.h"

namespace {

constexpr u16 L2 = 0x0001, R2 = 0x0002;
constexpr int ARROW_L = 16455, ARROW_R = 16456, FRAME = 16869;

class TurnInfoTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        work_ = static_cast<SLGMENU_WORK*>(zuCalloc(1, sizeof(SLGMENU_WORK)));
        work_->status = SLG_MENU_DO;
        work_->loop = 1;
        SlgMenu_TurnInfoInit(work_);
    }
    void TearDown() override {
        SlgMenu_TurnInfoQuit();
        zuFree(work_);
        WinTest::TearDown();
    }
    void Queue(int n) {
        wf.queue.clear();
        for (int i = 0; i < n; i++) wf.queue.push_back(i);
    }
    // One frame of the step and the strip's draw.
    void Frame(u16 repeat = 0, u16 press = 0) {
        wf.repeat = repeat;
        wf.press = press;
        SlgMenu_TurnInfo(4);
        Draw();
    }
    bool Shown(int tex) const { return !Drawn(tex).empty(); }
    SLGMENU_WORK* work_ = nullptr;
};

TEST_F(TurnInfoTest, ShortQueueShowsNoArrowsAndEveryPlate) {
    Queue(10);
    Frame();
    Frame(R2);
    EXPECT_EQ(work_->select, 0);
    EXPECT_FALSE(Shown(ARROW_L));
    EXPECT_FALSE(Shown(ARROW_R));
    // Slot 0 is the head (its face is the enlarged object), slots 1-9 faces
    // through the face part at 232 + 40 i.
    ASSERT_EQ(wf.faces.size(), 9u);
    EXPECT_EQ(wf.faces[0].x, 272);
    EXPECT_EQ(wf.faces[8].x, 592);
    EXPECT_TRUE(wf.se.empty());
}

TEST_F(TurnInfoTest, FourteenEntriesScrollToFourAndBack) {
    Queue(14);
    Frame();
    for (int i = 0; i < 6; i++) Frame(R2);
    EXPECT_EQ(work_->select, 4);
    EXPECT_EQ(wf.se, (std::vector<int>{148, 148, 148, 148}));
    EXPECT_TRUE(Shown(ARROW_L));
    EXPECT_FALSE(Shown(ARROW_R));
    // Scrolled: slot 0 is a plain face at 232, the head of the list (unit 4).
    ASSERT_FALSE(wf.faces.empty());
    EXPECT_EQ(wf.faces[0].x, 232);
    EXPECT_EQ(wf.faces[0].chara, 5);
    EXPECT_EQ(wf.faces.size(), 10u);
    // Both shoulder buttons: nowhere.
    Frame(R2 | L2, R2 | L2);
    EXPECT_EQ(work_->select, 4);
    for (int i = 0; i < 5; i++) Frame(L2);
    EXPECT_EQ(work_->select, 0);
    EXPECT_FALSE(Shown(ARROW_L));
    EXPECT_TRUE(Shown(ARROW_R));
}

TEST_F(TurnInfoTest, ShrinkingQueueClampsTheOffset) {
    // Scrolled to 4 of 14; the queue shrinks to `left` entries. At ten or
    // fewer the strip goes back to the acting unit.
    struct Case {
        int left, select;
    } cases[] = {{12, 2}, {11, 1}, {10, 0}, {3, 0}};
    for (const Case& c : cases) {
        Queue(14);
        Frame();
        for (int i = 0; i < 4; i++) Frame(R2);
        ASSERT_EQ(work_->select, 4);
        Queue(c.left);
        Frame();
        EXPECT_EQ(work_->select, c.select) << c.left;
        ASSERT_FALSE(wf.faces.empty());
        EXPECT_EQ(wf.faces.back().chara, c.left) << "the last entry shown, unit " << c.left - 1;
    }
}

TEST_F(TurnInfoTest, HeadPulseGrowsOverATenthOfASecond) {
    Queue(3);
    for (int i = 0; i < 4; i++) Frame();
    const std::vector<Obj> plate = Drawn(16702);
    ASSERT_EQ(plate.size(), 3u);
    EXPECT_EQ(plate[0].x, 272);
    EXPECT_NEAR(plate[0].sx, 1.0f + 1.2f * 3.0f / 60.0f, 1e-3);
    // Done after 0.1 s: about 1.12, and no further.
    for (int i = 0; i < 10; i++) Frame();
    EXPECT_NEAR(Drawn(16702)[0].sx, 1.12f, 0.021f);
    // The head changes: a fresh pulse.
    wf.queue = {2, 0, 1};
    Frame();
    EXPECT_NEAR(Drawn(16702)[0].sx, 1.0f + 1.2f / 60.0f, 1e-3);
}

TEST_F(TurnInfoTest, CursorFrameOnlyOnAShownPlate) {
    Queue(14);
    wf.cursor_unit = 3;
    Frame();
    Frame();
    ASSERT_EQ(Drawn(FRAME).size(), 1u);
    EXPECT_EQ(Drawn(FRAME)[0].x, 232 + 40 * 3);
    wf.cursor_unit = 12;
    Frame();
    EXPECT_TRUE(Drawn(FRAME).empty());
}

TEST_F(TurnInfoTest, SlideOutBackAndHome) {
    Queue(3);
    Frame();
    SlgTurnInfo_SetMoveFlag(1, 0, -80, 0.1f);
    for (int i = 0; i < 6; i++) Frame();
    EXPECT_EQ(Drawn(16702)[1].y, 40 - 32 - 80);
    SlgTurnInfo_SetMoveFlag(-1, 0, -80, 0.1f);
    for (int i = 0; i < 3; i++) Frame();
    EXPECT_EQ(Drawn(16702)[1].y, 8 - 40);
    for (int i = 0; i < 4; i++) Frame();
    EXPECT_EQ(Drawn(16702)[1].y, 8);
    SlgTurnInfo_SetMoveFlag(1, 100, 0, 1.0f);
    Frame();
    SlgTurnInfo_SetMoveFlag(0, 0, 0, 1.0f);
    Frame();
    EXPECT_EQ(Drawn(16702)[1].x, 272);
}

TEST_F(TurnInfoTest, WindowSwitchAndUnitCount) {
    Queue(3);
    wf.mode = 2;
    Frame();
    EXPECT_TRUE(wf.objects.empty());
    SlgTrunInfo_SetWindowSwitch(-1);
    Frame();
    Frame();
    EXPECT_FALSE(wf.objects.empty());
    SlgTrunInfo_SetWindowSwitch(0);
    wf.mode = 1;
    Frame();
    EXPECT_TRUE(wf.objects.empty());
    SlgTrunInfo_SetWindowSwitch(1);
    wf.battle_units = 1;
    Frame();
    EXPECT_TRUE(wf.objects.empty());
}

TEST_F(TurnInfoTest, FrozenScrollingAndTheEndOfTheMenu) {
    Queue(14);
    Frame();
    SlgTrunInfo_SetWinCursor(1);
    Frame(R2);
    EXPECT_EQ(work_->select, 0);
    work_->loop = 0;
    Frame();
    Frame();
    EXPECT_EQ(work_->status, SLG_MENU_END);
    EXPECT_EQ(work_->step, 0);
}

}  // namespace
