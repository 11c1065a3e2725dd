// The result screen: the sums and the S-rank flag at initialisation, the
// hold cut short by confirm, the reward dialogs, and what a soft reset
// gives back.
#include <functional>

#include "src/game/slg/slg_result.h"
#include "src/sys/s_reset_func.h"
#include "tests/src/game/slg/windows/win_fakes.h"

namespace {

class ResultTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        wf.potch = 500;
        wf.skill = 40;
        wf.base_potch[1] = 1000;
        wf.base_skill[1] = 7;
        wf.rank = 1;
    }
    // Frames until the screen ends (the count), or -1 at `cap`; confirm is
    // pressed on the frames `press` holds.
    int Run(int cap, const std::function<bool(int)>& press = [](int) { return false; }) {
        for (int f = 1; f <= cap; f++) {
            wf.push.clear();
            if (press(f)) wf.push = {0};
            const int r = SlgResultMain();
            Draw();
            if (r) return f;
        }
        return -1;
    }
};

TEST_F(ResultTest, SumsAreEarningsPlusTheRanksBase) {
    SlgResultInit();
    int f = 0;
    for (; f < 200 && !TextAt(393, 249); f++) {
        SlgResultMain();
        Draw();
    }
    ASSERT_NE(TextAt(393, 249), nullptr);
    EXPECT_EQ(TextAt(393, 249)->s, "1500");
    EXPECT_EQ(TextAt(372, 321)->s, "47");
    EXPECT_EQ(wf.loads, std::vector<int>{310});   // English
    SlgResultQuit();
    EXPECT_EQ(wf.frees, std::vector<int>{310});
}

TEST_F(ResultTest, RankZeroWithAnSRankItemSetsTheFlagAtOnce) {
    wf.rank = 0;
    wf.rank_item = 77;
    wf.s_rank_item = 77;
    SlgResultInit();
    EXPECT_EQ(wf.flags[162], 1);
    SlgResultQuit();
    wf.flags.clear();
    wf.s_rank_item = 0;
    SlgResultInit();
    EXPECT_EQ(wf.flags.count(162), 0u);
    SlgResultQuit();
}

TEST_F(ResultTest, ConfirmCutsOnlyTheHoldAndEachRewardHasItsDialog) {
    wf.rank_item = 31;
    wf.sp_pass = 1;
    wf.sp_item = 32;
    wf.found = {{5, 2}};
    SlgResultInit();
    // Confirm held through every frame: only the 3 s hold is cut (and the
    // final wait).
    const int frames = Run(2000, [](int) { return true; });
    EXPECT_GT(frames, 60 * 6);
    EXPECT_LT(frames, 60 * 7 + 20);
    EXPECT_EQ(wf.dialogs, (std::vector<int>{31, 32}));
    EXPECT_EQ(wf.sack, (std::vector<int>{31, 32}));
    SlgResultQuit();
}

TEST_F(ResultTest, SpecialItemAloneGivesOneDialogAndItemsAreListed) {
    wf.sp_pass = 1;
    wf.sp_item = 32;
    wf.found = {{5, 2}, {9, 11}};
    SlgResultInit();
    // Through the item panel, then wait at the final confirm.
    EXPECT_EQ(Run(60 * 10), -1);
    EXPECT_EQ(wf.dialogs, std::vector<int>{32});
    ASSERT_NE(TextAt(456, 156), nullptr);
    EXPECT_EQ(TextAt(456, 156)->s, "11");
    EXPECT_EQ(TextAt(408, 132)->s, "X");
    EXPECT_GT(Run(100, [](int f) { return f == 1; }), 0);
    SlgResultQuit();
}

TEST_F(ResultTest, SoftResetFreesOnlyWhatWasLoaded) {
    const int blocks = zuMemBlockCount();
    SlgResultInit();
    // The reset hook (SlgResultQuit) runs before step 0 queued the file.
    EXPECT_TRUE(ResetFuncIsAttached(SlgResultQuit));
    SlgResultQuit();
    EXPECT_TRUE(wf.frees.empty());
    EXPECT_FALSE(ResetFuncIsAttached(SlgResultQuit));
    SlgResultInit();
    Run(30);
    SlgResultQuit();
    EXPECT_EQ(wf.frees, std::vector<int>{310});
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

}  // namespace
