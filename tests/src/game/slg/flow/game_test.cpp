// The battle step machine driven end to end: a fresh battle to victory,
// the result skipped by flag 9, retry and defeat with their snapshots, and a
// soft reset in the middle of a turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "src/game/g_flag.h"
#include "src/game/g_main.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/sys/s_reset_func.h"
#include "tests/src/game/slg/flow/flow_fakes.h"
#include "tests/support/battle_fixture.h"

namespace {

constexpr int STAGE = 2000;

class Battle : public ::testing::Test {
protected:
    void SetUp() override {
        flow.Reset();
        flow.units = true;
        flow.unit_type = {{0, 0}, {1, 1}};   // a player unit and a slower enemy
        flow.speed = {{0, 20}, {1, 10}};
        for (u_int f : {2u, 6u, 7u, 9u, 90u}) gFlagSetValue(f, 0);
        gGameSetNeverGiveupMode(0);
        gGameSetNoBSetupMode(0);
        SlgGameWork_NewGameInit();
        fx.Start(STAGE);
    }
    void TearDown() override {
        fx.Stop();
        flow.Reset();
        gGameSetNeverGiveupMode(0);
        gGameSetNoBSetupMode(0);
    }
    // Victory once `turns` turns have been played.
    void WinAfter(int turns) {
        flow.result = [turns] { return static_cast<int>(flow.turns.size()) >= turns ? 1 : 0; };
    }
    BattleFixture fx;
};

TEST_F(Battle, FreshBattleRunsToVictoryAndTearsDown) {
    WinAfter(3);
    int opening_frame = -1, flag2_frame = -1, won_shown = 0;
    for (int f = 1; f < 400; ++f) {
        const int calls = flow.event_calls;
        const int ret = fx.Frame();
        // No opening event: the music request is made in the frame of the check.
        if (opening_frame < 0 && !flow.bgm.empty()) {
            opening_frame = f;
            EXPECT_GT(flow.event_calls, calls);
            EXPECT_EQ(flow.bgm[0], std::make_pair(2, 1436));
        }
        if (flag2_frame < 0 && gFlagGetValue(2)) flag2_frame = f;
        won_shown |= gFlagGetValue(6) && gFlagGetValue(7);
        if (ret) break;
    }
    EXPECT_EQ(fx.modes, (std::vector<int>{-1, 0, 1, 3, -1}));
    EXPECT_GT(flag2_frame, 0);
    EXPECT_TRUE(won_shown);
    EXPECT_EQ(flow.turns, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(std::count(flow.bgm.begin(), flow.bgm.end(), std::make_pair(2, 1417)), 1);
    // Battle end clears its flags and the stage.
    for (u_int f : {2u, 6u, 7u}) EXPECT_EQ(gFlagGetValue(f), 0) << f;
    EXPECT_EQ(SlgGameWork_GetStageID(), 0);
    EXPECT_EQ(SlgMain_IsActive(), 0);
    EXPECT_EQ(fx.Frame(), 0);   // a new battle starts over
}

TEST_F(Battle, FlagNineSkipsTheResultButCommitsTheGains) {
    gFlagSetValue(9, 1);
    WinAfter(1);
    flow.on_turn = [](int) { SlgGameWork_AddStagePotch(300); };
    const int before = SlgGameWork_GetPotch();
    EXPECT_GT(fx.RunUntil([] { return gFlagGetValue(7) != 0; }), 0);
    fx.RunToEnd();
    EXPECT_EQ(SlgGameWork_GetPotch(), before + 300);
    EXPECT_EQ(std::count(flow.bgm.begin(), flow.bgm.end(), std::make_pair(2, 1417)), 0);
    EXPECT_EQ(gFlagGetValue(9), 0);
}

TEST_F(Battle, RetryRestoresThePlacementSnapshot) {
    const int before = SlgGameWork_GetPotch();
    flow.on_turn = [](int) {
        SlgGameWork_AddPotch(500);
        SlgGame_SetRetry();
    };
    fx.RunToEnd();
    EXPECT_EQ(flow.turns.size(), 1u);
    EXPECT_EQ(flow.retry_restores, 1);
    EXPECT_EQ(flow.backup_restores, 0);
    EXPECT_EQ(SlgGameWork_GetPotch(), before);
    EXPECT_TRUE(gGameIsNeverGiveup());
    EXPECT_EQ(SlgGameWork_GetStageID(), 0);
    EXPECT_EQ(fx.modes.back(), -1);
}

TEST_F(Battle, DefeatRestoresTheBackupAndKeepsTheStage) {
    flow.result = [] { return 2; };
    const int before = SlgGameWork_GetPotch();
    fx.RunToEnd();
    EXPECT_EQ(flow.backup_restores, 1);
    EXPECT_EQ(flow.retry_restores, 0);
    EXPECT_EQ(SlgGameWork_GetPotch(), before);
    EXPECT_EQ(SlgGameWork_GetStageID(), STAGE);
    EXPECT_NE(std::find(fx.modes.begin(), fx.modes.end(), 4), fx.modes.end());
}

TEST_F(Battle, BreakEndsAfterTheTurn) {
    flow.on_turn = [](int) { SlgGame_SetBreak(); };
    fx.RunToEnd();
    EXPECT_EQ(flow.turns.size(), 1u);
    EXPECT_NE(std::find(fx.modes.begin(), fx.modes.end(), 5), fx.modes.end());
}

TEST_F(Battle, TutorialStartBuildsTheQueueOneStepLater) {
    for (int tutorial : {0, 1}) {
        if (tutorial) {
            fx.Stop();
            flow.Reset();
            flow.units = true;
            flow.unit_type = {{0, 0}, {1, 1}};
            flow.speed = {{0, 20}, {1, 10}};
            gFlagSetValue(2, 0);
            fx.Start(STAGE);
        }
        flow.tutorial = tutorial;
        fx.RunUntil([] { return gFlagGetValue(2) != 0; });
        // Placement has just ended: without the tutorial the queue is built now.
        EXPECT_EQ(SlgTurn_GetCurrentUnitIndex() >= 0, tutorial == 0) << tutorial;
        fx.Frame();
        EXPECT_GE(SlgTurn_GetCurrentUnitIndex(), 0) << tutorial;
        EXPECT_EQ(SlgGame_GetMode(), 1);
        ResetFuncTini();
    }
}

TEST_F(Battle, ResumeWaitsForTheResumeScreenThenPlaysTheSavedTurn) {
    // Restart as a resumed battle whose suspend data holds the two units,
    // unit 1 to act, and two damaged entries that must not reach the queue.
    fx.Stop();
    SlgTurnSaveData* save = SlgSavedataGetTurn();
    std::memset(save, 0, sizeof(*save));
    for (SLG_TURN_PRIM& p : save->prim) p.unit_index = p.unit_index_pair = -1;
    for (SLG_TURN_PRIM& p : save->sp_prim) p.unit_index = p.unit_index_pair = -1;
    save->prim[0].unit_index = 0;
    save->prim[0].wait_time = 100.0f;
    save->prim[1].unit_index = 1;
    save->prim[2].unit_index = 200;
    save->prim[3].unit_index = 2;
    save->prim[3].wait_type = 9;
    save->current_prim = save->prim[1];
    gGameSetContinueMode(1);
    fx.Start(STAGE);
    WinAfter(1);
    const int waited = fx.RunUntil([] { return SlgGame_IsResumeWait() != 0; });
    EXPECT_GT(waited, 0);
    EXPECT_EQ(SlgTurn_GetSortTurnPrimNum(), 2);
    for (int f = 0; f < 30; ++f) fx.Frame();
    EXPECT_TRUE(flow.turns.empty());   // the resume screen is still up
    SlgGame_SetResumeWait(0);          // as the resume screen does when it has finished
    fx.RunToEnd();
    EXPECT_EQ(flow.turns, std::vector<int>{1});
    EXPECT_EQ(flow.setup_menu, 0);     // no placement in a resumed battle
    EXPECT_FALSE(gGameIsContinue());
}

TEST_F(Battle, SoftResetInATurnRunsEveryRegisteredQuitOnce) {
    bool reset = false;
    flow.on_turn = [&reset](int) {
        if (reset) return;
        reset = true;
        EXPECT_TRUE(ResetFuncIsAttached(SlgMain_Quit));
        EXPECT_TRUE(ResetFuncIsAttached(SlgMain_Quit2));
        ResetFuncTini();
    };
    fx.RunUntil([&reset] { return reset; });
    EXPECT_EQ(ResetFuncNAttached(), 0);
    EXPECT_EQ(SlgGame_GetMode(), -1);
    // Every block the battle took is back (checked as the fixture stops).
}

}  // namespace
