// The turn queue: order by speed and wait, ties, chants shown twice and kept
// by status, inert previews after a turn end, a full queue, refused indices,
// and a queue whose turns all lie beyond the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "tests/src/game/slg/flow/flow_fakes.h"

namespace {

class Turn : public ::testing::Test {
protected:
    void SetUp() override {
        flow.Reset();
        flow.units = true;
        SlgTask_Init();
        SlgTurn_Init();
        SlgGame_SetMode(SLG_GAME_MODE_BATTLE);
    }
    void TearDown() override {
        SlgTurn_Quit();
        SlgTask_Quit();
        SlgGame_SetMode(SLG_GAME_MODE_NONE);
        flow.Reset();
    }
    static void Add(int unit, int speed, int type = 0, int magic = 0) {
        flow.unit_type[unit] = type;
        flow.speed[unit] = speed;
        flow.magic[unit] = magic;
        SlgTurn_AddUnit(unit);
    }
    // The next turn: advance and make it current; its unit.
    static int Next() {
        SlgTurn_Update(nullptr);
        return SlgTurn_GetCurrentUnitIndex();
    }
    static std::vector<int> Preview() {
        std::vector<int> out;
        for (int i = 0; i < SlgTurn_GetSortTurnPrimNum(); ++i) out.push_back(SlgTurn_GetUnitIndex(i));
        return out;
    }
};

TEST_F(Turn, EqualSpeedAndWaitLowerEntryActsFirstPreviewByUnit) {
    Add(9, 10);
    Add(4, 10);
    EXPECT_EQ(Preview(), (std::vector<int>{4, 9}));
    EXPECT_EQ(Next(), 9);   // entry 0 is met first
}

TEST_F(Turn, FasterUnitsActMoreOftenAndTheClockAdvances) {
    Add(0, 70);
    Add(1, 0);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) {
        order.push_back(Next());
        SlgTurn_SetCurrentTurnEnd(order.back(), -1);
    }
    // Speeds 126.9 and 73.1 (every unit gets half the fastest plus slowest on
    // top): the faster unit takes three of four turns.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(SlgTurn_GetTotalTurn(), 4);
    EXPECT_EQ(SlgTurn_GetUnitTurnNum(0), 3);
}

TEST_F(Turn, ARestoredTurnCountAtTheTopOfItsRangeStaysThere) {
    Add(0, 20);
    SlgTurn_MakeSuspendData();
    SlgSavedataGetTurn()->turn_num = INT_MAX;
    SlgTurn_ResumeData();
    SlgTurn_SetCurrentTurnEnd(Next(), -1);
    EXPECT_EQ(SlgTurn_GetTotalTurn(), INT_MAX);
}

TEST_F(Turn, AddUnitStartsWithOneTurnWaitWithoutAdvancing) {
    Add(0, 20);
    Next();
    SlgTurn_SetCurrentTurnEnd(0, -1);
    Next();
    const SLG_TURN_PRIM before = *SlgTurn_GetCurrentTurn();
    Add(1, 40);
    EXPECT_EQ(SlgTurn_GetUnitTurnSource(1)->wait_time, 100.0f);
    EXPECT_EQ(SlgTurn_GetCurrentUnitIndex(), before.unit_index);
    // The sum of speed parameters changed: unit 0's speed was recomputed.
    EXPECT_NE(SlgTurn_GetUnitTurnSource(0)->speed, before.speed);
}

TEST_F(Turn, ChantLongerThanTheNextTurnShowsTwice) {
    flow.chant[50] = 30;
    Add(0, 40, 0, 0);
    Add(1, 40, 0, 0);
    ASSERT_EQ(Next(), 0);
    SlgTurn_SetCurrentTurnEnd(0, 50);
    SlgTurn_Update(nullptr);
    std::vector<int> p = Preview();
    EXPECT_EQ(std::count(p.begin(), p.end(), 0), 2);
    int last = -1;
    for (int i = 0; i < SlgTurn_GetSortTurnPrimNum(); ++i)
        if (SlgTurn_GetTurn(i)->unit_index == 0) last = i;
    EXPECT_EQ(SlgTurn_GetTurn(last)->wait_type, 3);
    EXPECT_EQ(SlgTurn_GetMagicID(0), 50);
    EXPECT_GT(SlgTurn_GetChantTurn(0), 0.0f);
}

TEST_F(Turn, OrdinaryTurnEndClearsAChantUnlessTheStatusKeepsIt) {
    flow.chant[50] = 30;
    for (bool keep : {false, true}) {
        SlgTurn_Quit();
        SlgTurn_Init();
        flow.keep_chant.clear();
        if (keep) flow.keep_chant.insert(0);
        Add(0, 40);
        Add(1, 40);
        ASSERT_EQ(Next(), 0);
        SlgTurn_SetCurrentTurnEnd(0, 50);
        SlgTurn_SetCurrentTurnEnd(0, -1);
        EXPECT_EQ(SlgTurn_GetUnitTurnSource(0)->wait_type, keep ? 1 : 0) << keep;
    }
}

TEST_F(Turn, PreviewsAreInertWhileTheTurnEndFlagIsSet) {
    Add(0, 40);
    Add(1, 20);
    Next();
    const std::vector<int> before = Preview();
    SlgTurn_SetTurnEndFlag(1);
    SlgTurn_GetAfterOrderPreCheckSort(0, 500.0f);
    EXPECT_EQ(Preview(), before);
    SlgTurn_SetTurnEndFlag(0);
    SlgTurn_GetAfterOrderPreCheckSort(0, 500.0f);
    EXPECT_NE(Preview(), before);   // unit 0 would now stand behind unit 1
    SlgTurn_GetAfterOrderSortReset();
    EXPECT_EQ(Preview(), before);
}

TEST_F(Turn, RefusedUnitsAndIndices) {
    for (int u = 0; u < 47; ++u) Add(u, 10);
    Add(47, 10);
    EXPECT_EQ(SlgTurn_GetUnitTurnSource(47), nullptr);
    SlgTurn_AddUnit(3);   // already queued
    EXPECT_EQ(SlgTurn_GetSortTurnPrimNum(), 47);
    flow.unit_type[60] = 3;   // an object that is no special object
    SlgTurn_AddUnit(60);
    EXPECT_EQ(SlgTurn_GetUnitTurnSource(60), nullptr);
    EXPECT_EQ(SlgTurn_GetTurn(-1), nullptr);
    EXPECT_EQ(SlgTurn_GetUnitIndex(-1), -1);
    EXPECT_EQ(SlgTurn_GetTurn(124), nullptr);
    EXPECT_EQ(SlgTurn_GetUnitTurn(-1, nullptr), nullptr);
    EXPECT_EQ(SlgTurn_GetUnitTurn(79, nullptr), nullptr);
    SlgTurn_DeleteUnit(-1);
    EXPECT_EQ(SlgTurn_GetSortTurnPrimNum(), 47);
}

TEST_F(Turn, AFullQueueEnteredOutOfOrderPreviewsByTurnThenUnit) {
    // Entries in scrambled unit order with few distinct speeds and waits:
    // many ties in turn, which the unit index breaks.
    for (int i = 0; i < 47; ++i) {
        const int u = (i * 17) % 47;
        Add(u, 10 * (i % 5));
        SlgTurn_GetUnitTurnSource(u)->wait_time = 100.0f + 25.0f * static_cast<float>((i * 7) % 4);
    }
    for (int t = 0; t < 3; ++t) {
        Next();
        SlgTurn_SetCurrentTurnEnd(SlgTurn_GetCurrentUnitIndex(), -1);
        SlgTurn_SetTurnEndFlag(0);
    }
    Next();
    const std::vector<int> units = Preview();
    ASSERT_EQ(units.size(), 47u);
    std::vector<int> sorted = units;
    std::sort(sorted.begin(), sorted.end());
    for (int u = 0; u < 47; ++u) EXPECT_EQ(sorted[static_cast<size_t>(u)], u) << "each unit once";
    int ties = 0;
    for (int i = 1; i < 47; ++i) {
        const SLG_TURN_PRIM* a = SlgTurn_GetTurn(i - 1);
        const SLG_TURN_PRIM* b = SlgTurn_GetTurn(i);
        EXPECT_LE(a->turn, b->turn) << "place " << i;
        if (a->turn == b->turn) {
            ++ties;
            EXPECT_LT(a->unit_index, b->unit_index) << "place " << i;
        }
    }
    EXPECT_GT(ties, 10);
}

// Where a unit would stand in the preview after waiting one turn and `add`
// more: behind every entry due no later (among equal turns, behind lower
// units), before the first entry due later or the first free one.
TEST_F(Turn, TheOrderAfterATurnPlacesTheUnitByItsNextTurn) {
    // Speed parameters 40, 70, 100: speeds 110, 140, 170 times 100 / 210, so
    // the entries are due at 100 / 170, 100 / 140 and 100 / 110 of that.
    Add(0, 10);
    Add(1, 40);
    Add(2, 70);
    ASSERT_EQ(Preview(), (std::vector<int>{2, 1, 0}));
    struct Case {
        int unit;
        float add;
        int place;
    } cases[] = {
        {2, 0.0f, 1},      // its own entry counts as due no later
        {2, 25.0f, 2},     // 125 / 170: after unit 1 (100 / 140), before unit 0
        {2, 60.0f, 3},     // after every entry: the first free one
        {2, -100.0f, 0},   // due at once: before the first entry
        {1, 0.0f, 2},
        {0, 0.0f, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlgTurn_GetAfterOrder_Main(c.unit, 0, c.add), c.place) << c.unit << " " << c.add;
    EXPECT_EQ(SlgTurn_GetAfterOrder_Main(5, 0, 0.0f), 0) << "a unit not in the queue";

    // Equal turns: behind the lower unit, before the higher.
    SlgTurn_Quit();
    SlgTurn_Init();
    Add(9, 10);
    Add(4, 10);
    EXPECT_EQ(SlgTurn_GetAfterOrder_Main(4, 0, 0.0f), 1);
    EXPECT_EQ(SlgTurn_GetAfterOrder_Main(9, 0, 0.0f), 2);
}

TEST_F(Turn, NothingBelowTheLimitTakesTheNearestTurn) {
    Add(0, 10);
    Add(1, 10);
    SlgTurn_GetUnitTurnSource(0)->wait_time = 5.0e6f;
    SlgTurn_GetUnitTurnSource(1)->wait_time = 4.0e6f;
    EXPECT_EQ(Next(), 1);
}

TEST_F(Turn, OutsideBattleModeNothingMoves) {
    Add(0, 10);
    SlgGame_SetMode(SLG_GAME_MODE_SETUP);
    EXPECT_EQ(Next(), -1);
}

}  // namespace
