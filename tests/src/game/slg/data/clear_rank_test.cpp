// Clear rank: the five checks against their bases, the average and its caps,
// the two stages with rules of their own, the special check and the overall
// rank.
#include "src/game/slg/slg_clear_rank.h"
#include "src/game/slg/slg_game_check.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/slg/data/data_fixture.h"
#include "tests/src/game/slg/data/spine_fakes.h"

namespace {

constexpr u64 DEAD = 0x20000000;

// Fixture in which the battle totals sit exactly on the bases, so a test starts from S in the five
// checks and changes just the figure it is about. The totals come from sfake, which Battle::SetUp
// does not reset; that is why it is cleared here before anything is set.
class ClearRank : public Battle {
protected:
    void SetUp() override {
        Battle::SetUp();
        sfake = SpineFake{};
        Grid(10, 10);
        SlgClearRank_Init();
        SlgGameWork_SetStageID(2000);
        // Bases: 10 turns, 100 damage taken, 4 good turns, 20 per attack;
        // experience 500 per enemy.
        SlgClearRank_SetCheckRankBase(10, 0);
        // The second argument is the index of the check. Check 4, the experience, gets no base
        // here because it follows from the number of enemies.
        SlgClearRank_SetCheckRankBase(100, 1);
        SlgClearRank_SetCheckRankBase(4, 2);
        SlgClearRank_SetCheckRankBase(20, 3);
        // Two enemies at 500 each make the experience base 1000, the figure AllAtS supplies.
        sfake.enemy_num = 2;
        AllAtS();
    }
    void TearDown() override {
        // The stage id lives outside the fixture and would carry over into later tests.
        SlgGameWork_SetStageID(0);
        Battle::TearDown();
    }
    // Puts the totals back on their bases: 200 damage over 10 attacks is the 20 per attack asked
    // for. It leaves friend_num, enemy_num and clear_rank_num alone, so a test that changes those
    // has to set them again itself.
    void AllAtS() {
        sfake.total_turn = 10;
        sfake.friend_damage = 100;
        sfake.good_atr = 4;
        sfake.enemy_damage = 200;
        sfake.attack_num = 10;
        sfake.exp = 1000;
    }
};

TEST_F(ClearRank, EachCheckWidensItsBaseForARankAndBThenC) {
    // Ranks count from 0 for S to 3 for C. Fewer turns are better, so the base 10 stretches to 13
    // for A and 18 for B. For checks 2 and 4 more is better and the limits shrink to 70 and 20
    // percent: 700 and 200 of 1000 experience. With a base of 4 the B limit truncates to 0, so
    // even no good turn at all earns B.
    struct Case {
        int check, point, rank;
    } cases[] = {
        {0, 10, 0}, {0, 11, 1}, {0, 13, 1}, {0, 14, 2}, {0, 18, 2}, {0, 19, 3},
        {2, 4, 0},  {2, 2, 1},  {2, 1, 2},  {2, 0, 2},   // limits 2.8 and 0.8 truncate to 2 and 0
        {4, 1000, 0}, {4, 700, 1}, {4, 699, 2}, {4, 200, 2}, {4, 199, 3},
    };
    for (const Case& c : cases) {
        AllAtS();
        if (c.check == 0) sfake.total_turn = c.point;
        if (c.check == 2) sfake.good_atr = c.point;
        if (c.check == 4) sfake.exp = c.point;
        EXPECT_EQ(SlgClearRank_CalcRankOne(c.check), c.rank) << c.check << " " << c.point;
    }
    // No attack made: the damage itself is the damage per attack.
    sfake.attack_num = 0;
    sfake.enemy_damage = 0;
    EXPECT_EQ(SlgClearRank_GetPoint(3), 0);
    EXPECT_EQ(SlgClearRank_CalcRankOne(3), 3);
    // With no attack counted there is nothing to divide by, so 25 is compared with the base 20 as
    // it stands and reaches S.
    sfake.enemy_damage = 25;
    EXPECT_EQ(SlgClearRank_CalcRankOne(3), 0);
}

TEST_F(ClearRank, TheAverageIsCappedByLostFriendsAndEscorts) {
    // Two living units of type 0 match friend_num, so nobody counts as lost yet.
    Unit(2, 1, 1, 0);
    Unit(3, 1, 2, 0);
    sfake.friend_num = 2;
    EXPECT_EQ(SlgClearRank_CalcRank(), SLG_CLEAR_RANK_S);
    sfake.total_turn = 40;   // one check at C: average 12
    EXPECT_EQ(SlgClearRank_CalcRank(), SLG_CLEAR_RANK_A);
    AllAtS();
    // The five checks are back at S; the drop to B comes from friend_num exceeding the two units
    // on the field.
    sfake.friend_num = 4;   // two friends lost
    EXPECT_EQ(SlgClearRank_CalcRank(), SLG_CLEAR_RANK_B);

    // Escorts: three expected on 125010, two alive: at best A; one
    // expected on 104020 and none alive: C.
    sfake.friend_num = 2;
    // Type 2 marks the escorts, which are counted apart from the friends of type 0.
    Unit(5, 3, 3, 2);
    Unit(6, 3, 4, 2);
    SlgGameWork_SetStageID(125010);
    sfake.exp = 500;   // its experience base is 250 per enemy
    EXPECT_EQ(SlgClearRank_CalcRank(), SLG_CLEAR_RANK_A);
    SlgGameWork_SetStageID(104020);
    EXPECT_EQ(SlgClearRank_CalcRank(), SLG_CLEAR_RANK_S);
    // Nothing but the escorts changes after the S above, so their loss alone forces C. Unit slots
    // without work are skipped.
    for (int u = 0; u < 79; u++)
        if (SlgUnit_GetUnitWork(u) && SlgUnit_GetUnitType(u) == 2) SlgUnit_SetStatus(u, DEAD, 1);
    EXPECT_EQ(SlgClearRank_CalcRank(), SLG_CLEAR_RANK_C);
}

TEST_F(ClearRank, TheAttributeStageRanksByItsCellDifference) {
    SlgGameWork_SetStageID(104000);
    // Clears the conditions, so that a win condition set earlier cannot supply a difference.
    SlgGame_InitCheckWork();
    // No kind-22 win condition: difference 0.
    EXPECT_EQ(SlgClearRank_CalcRank(), SLG_CLEAR_RANK_C);
    EXPECT_EQ(SlgClearRank_CalcRankOneVUDEGame(), SLG_CLEAR_RANK_C);
}

TEST_F(ClearRank, TheEscortMonsterStageIsCWithoutIt) {
    SlgGameWork_SetStageID(125000);
    Unit(2, 1, 1, 0);
    sfake.friend_num = 1;
    // No friend is lost and the totals stand at S; the absent escort monster overrides both.
    EXPECT_EQ(SlgClearRank_CalcRank(), SLG_CLEAR_RANK_C);
}

TEST_F(ClearRank, SpecialChecksItemsAndRates) {
    struct Case {
        int type, param, passes;
    } cases[] = {
        {0, 0, 0}, {2, 10, 1}, {2, 9, 0}, {3, 100, 1}, {4, 201, 0}, {5, 1000, 1}, {7, 20, 1},
        {11, 0, 0}, {-1, 0, 0}, {1, 0, 1},
    };
    // The totals are those of AllAtS. Type 2 is the turn check: 10 turns pass a limit of 10 and
    // fail a limit of 9. Types 11 and -1 fail with a parameter of 0, whereas type 1 passes with
    // it.
    for (const Case& c : cases) {
        SlgClearRank_SetSpRankData(c.type, c.param, 77);
        EXPECT_EQ(SlgClearRank_CheckSp(), c.passes) << c.type << " " << c.param;
    }
    EXPECT_EQ(SlgClearRank_GetSpRankItem(), 77);
    EXPECT_EQ(SlgClearRank_GetRankItem(1), 236);
    EXPECT_EQ(SlgClearRank_GetRankItem(3), 234);
    // Ranks end at 3, so rank 4 gets neither an item nor a bonus rate.
    EXPECT_EQ(SlgClearRank_GetRankItem(4), 0);
    EXPECT_FLOAT_EQ(SlgClearRank_GetBonusPointRate(0), 1.5f);
    EXPECT_FLOAT_EQ(SlgClearRank_GetBonusPointRate(4), 0.0f);
    EXPECT_STREQ(SlgClearRank_GetTypeStrNoPrefix(2), "TURN");
    EXPECT_STREQ(SlgClearRank_GetTypeStr(12), "SLG_CLEAR_RANK_SP_CHECK_NONE");
}

TEST_F(ClearRank, TheOverallRankAveragesTheStagesCleared) {
    // With no stage cleared there is nothing to average, and the answer is the lowest rank.
    EXPECT_EQ(SlgClearRank_CalcTotalRank(), SLG_CLEAR_RANK_C);
    struct Case {
        int s, a, b, c, rank;
    } cases[] = {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 0, 0, 1, 2}, {0, 1, 0, 0, 1},
                 {0, 0, 1, 0, 2}, {0, 0, 1, 1, 3}, {0, 0, 0, 3, 3}};
    // Halfway cases do not round one way: S with A gives S, but S with C gives B and B with C
    // gives C. Averaging the rank numbers and rounding would not reproduce this.
    for (const Case& c : cases) {
        sfake.clear_rank_num[0] = c.s;
        sfake.clear_rank_num[1] = c.a;
        sfake.clear_rank_num[2] = c.b;
        sfake.clear_rank_num[3] = c.c;
        EXPECT_EQ(SlgClearRank_CalcTotalRank(), c.rank) << c.s << c.a << c.b << c.c;
    }
}

}  // namespace
