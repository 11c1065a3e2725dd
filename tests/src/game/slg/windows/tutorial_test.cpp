// The battle tutorial: when the question is asked and what its answers set,
// the event checks against their flags, the stage routines and their aids,
// and the pointer animations' records given back.
#include "src/game/slg/slg_tutorial.h"
#include "src/sys/s_reset_func.h"
#include "tests/src/game/slg/windows/win_fakes.h"

namespace {

class TutorialTest : public WinTest {
protected:
    int Flag(int id) { return wf.flags.count(id) ? wf.flags[id] : 0; }
};

TEST_F(TutorialTest, QuestionOnlyOnItsStagesAndNeverAfterFlag85) {
    wf.flags[85] = 1;
    EXPECT_EQ(SlgTutorial_CheckStart(), 0);
    wf.flags[85] = 0;
    wf.flags[10] = 1;
    EXPECT_EQ(SlgTutorial_CheckStart(), 1);   // stage 2000
    EXPECT_EQ(Flag(10), 0);                    // every tutorial flag cleared
    EXPECT_EQ(wf.cursor_lock, 1);
    // Opening, then cancel keeps the window; the first choice turns stage
    // 01's tutorial on.
    int f = 0;
    while (SlgTutorial_CheckMain() == 0 && f < 40) {
        wf.sub = f > 20 ? -1 : 0;
        f++;
    }
    EXPECT_EQ(f, 40);
    EXPECT_TRUE(wf.se.empty());
    wf.sub = 1;
    EXPECT_EQ(SlgTutorial_CheckMain(), 1);
    EXPECT_EQ(wf.se, std::vector<int>{8});
    EXPECT_EQ(Flag(10), 1);
    EXPECT_EQ(Flag(6498), 1);
    EXPECT_EQ(SlgTutorial_CheckMain(), 1);   // already closed
}

TEST_F(TutorialTest, ChecksRequestTheirEventOnlyWhileTheirFlagsAreClear) {
    EXPECT_EQ(SlgTutorial_CheckFirstMoveEvent(), 0);   // tutorial off
    wf.flags[10] = 1;
    EXPECT_EQ(SlgTutorial_CheckFirstMoveEvent(), 1);
    EXPECT_EQ(Flag(6504), 1);
    EXPECT_EQ(Flag(2049), 2);
    wf.flags[6503] = 1;   // done (set by the event's script)
    EXPECT_EQ(SlgTutorial_CheckFirstMoveEvent(), 0);
    // The first action of the battle: the first rule that applies.
    wf.flags = {{13, 1}};
    EXPECT_EQ(SlgTutorial_CheckActionEventAll(), 1);
    EXPECT_EQ(Flag(2049), 12);
    wf.flags = {};
    EXPECT_EQ(SlgTutorial_CheckActionEventAll(), 0);
}

TEST_F(TutorialTest, TalkCheckByTheCharacterUnderTheCursor) {
    struct Case {
        int chara;
        std::map<int, int> flags;
        int event;
    } cases[] = {
        {3, {{12, 1}}, 9}, {2, {{12, 1}}, 11}, {4, {{12, 1}}, 0}, {3, {{12, 1}, {6551, 1}}, 0},
        {2, {{12, 1}, {6524, 1}}, 0}, {3, {}, 0},
    };
    for (const Case& c : cases) {
        wf.flags = c.flags;
        wf.cursor_unit = 6;
        wf.chara[6] = c.chara;
        EXPECT_EQ(SlgTutorial_CheckTalkActionEventStage03(), c.event ? 1 : 0) << c.chara;
        EXPECT_EQ(Flag(2049), c.event) << c.chara;
    }
}

TEST_F(TutorialTest, OnlyTheFirstStageWithItsFlagRunsItsRoutine) {
    wf.flags = {{10, 1}, {11, 1}, {2049, 1}};
    wf.page = 2;
    SlgTutorial_Main();
    EXPECT_EQ(wf.strip, (std::vector<std::string>{"switch -1", "alpha 1 -360 -120", "move 1 -100 50", "cursor 1"}));
    // The aids change only when the page does: page 2 again, then 3 twice.
    wf.strip.clear();
    SlgTutorial_Main();
    wf.page = 3;
    SlgTutorial_Main();
    SlgTutorial_Main();
    EXPECT_EQ(wf.strip, (std::vector<std::string>{"switch -1", "switch -1", "alpha 2 264 100", "move 0 0 0",
                                                  "switch -1"}));
    wf.strip.clear();
    SlgTutorial_End();
    EXPECT_EQ(wf.strip, (std::vector<std::string>{"alpha 0 0 0", "cursor 0", "switch 1"}));
}

TEST_F(TutorialTest, MarkersGoOnTheFirstTenAttributeCellsInRowOrder) {
    const int blocks = zuMemBlockCount();
    for (int v = 0; v < 8; v++)
        for (int h = 0; h < 8; h += 3) wf.attr_cells.insert(v * 256 + h);   // 3 a row, 24 in all
    wf.flags = {{11, 1}};
    EXPECT_EQ(SlgTutorial_CheckFirstActionEventStage02(), 1);
    ASSERT_EQ(wf.cursor_set.size(), 1u);
    EXPECT_EQ(wf.cursor_set[0], std::make_pair(0, 0));
    wf.current = 4;
    SlgTutorial_Main();
    // The event ends: markers freed, the event marked done, the cursor back.
    SlgTutorial_End();
    EXPECT_EQ(Flag(2049), 15);
    EXPECT_EQ(wf.cursor_set.size(), 2u);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST_F(TutorialTest, BalloonsAreGivenBackOnEndAndOnSoftReset) {
    const int blocks = zuMemBlockCount();
    wf.balloon_units = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    wf.flags = {{10, 1}};
    EXPECT_EQ(SlgTutorial_GetFirstFukidashiEvent(), 1);
    EXPECT_EQ(Flag(2049), 5);
    EXPECT_EQ(ResetFuncNAttached(), 2);   // the menu system's and the balloons'
    SlgTutorial_End();
    EXPECT_EQ(Flag(2049), 15);
    EXPECT_EQ(zuMemBlockCount(), blocks);
    EXPECT_EQ(ResetFuncNAttached(), 1);
    // Again, ended by a soft reset this time.
    wf.flags = {{10, 1}};
    EXPECT_EQ(SlgTutorial_GetFirstFukidashiEvent(), 1);
    EXPECT_EQ(ResetFuncNAttached(), 2);
    ResetFuncTini();
    EXPECT_EQ(zuMemBlockCount(), blocks);
    // No balloons while no unit may have one.
    wf.exist_tutorial = 0;
    wf.flags = {{10, 1}};
    EXPECT_EQ(SlgTutorial_GetFirstFukidashiEvent(), 0);
}

}  // namespace
