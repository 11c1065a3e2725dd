// The battle game work: money and skill points at their limits, the party
// table's forced and ordinary members, found items, status parameters, and
// what a retry gives back.
#include <gtest/gtest.h>

#include <cstddef>

#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_gamework.h"
#include "tests/src/game/slg/flow/flow_fakes.h"

namespace {

class GameWork : public ::testing::Test {
protected:
    void SetUp() override {
        flow.Reset();
        SlgGameWork_Init();
        SlgGameWork_NewGameInit();
    }
};

TEST_F(GameWork, NewGameValues) {
    EXPECT_EQ(SlgGameWork_GetPotch(), 200);
    EXPECT_EQ(SlgGameWork_GetSkillPoint(), 500);
    const int party[] = {75, 76, 85, 2, 3, 5, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(SlgGameWork_GetUnitCharaID(i, 0), party[i]);
}

TEST_F(GameWork, MoneyAndSkillPointsClampOnlyInTheAdds) {
    SlgGameWork_AddPotch(50000000);
    EXPECT_EQ(SlgGameWork_AddPotch(50000000), 99999999);
    EXPECT_EQ(SlgGameWork_SubPotch(200000000), 0);
    EXPECT_EQ(SlgGameWork_SetPotch(123456789), 123456789);
    EXPECT_EQ(SlgGameWork_GetPotch(), 123456789);
    SlgGameWork_AddSkillPoint(99999999);
    EXPECT_EQ(SlgGameWork_AddSkillPoint(1), 99999999);
    SlgGameWork_SetStagePotch(-5);
    EXPECT_EQ(SlgGameWork_GetStagePotch(), 0);
}

TEST_F(GameWork, ThirteenthForcedMemberReplacesTheFirstUnforcedSlot) {
    for (int c = 10; c < 16; ++c) SlgGameWork_AddUnitCharaID(c, 0);   // slots 6..11
    EXPECT_EQ(SlgGameWork_AddUnitCharaID(75, 1), 0);   // already there: forced in place
    EXPECT_EQ(SlgGameWork_AddUnitCharaID(99, 0), -1);
    EXPECT_EQ(SlgGameWork_AddUnitCharaID(98, 1), 1);   // slot 0 is forced now
    EXPECT_EQ(SlgGameWork_GetUnitCharaID(1, 0), 98);
    EXPECT_TRUE(SlgSetUp_CheckCharaFlag(1, SLG_SETUP_FLAG_FORCE));
    SlgSetUp_SetCharaFlag(2, SLG_SETUP_FLAG_OUT, 1);
    EXPECT_EQ(SlgGameWork_GetUnitCharaID(2, 0), 0);   // left out of this battle
    EXPECT_EQ(SlgGameWork_GetUnitCharaID(12, 0), 0);
    EXPECT_EQ(SlgGameWork_GetUnitDir(-1), -1);
}

TEST_F(GameWork, FoundItemsToppedUpToTheirLimitAndTenKindsAtMost) {
    flow.item_max[7] = 5;
    EXPECT_EQ(SlgGameWork_AddStageItem(7, 3), 3);
    EXPECT_EQ(SlgGameWork_AddStageItem(7, 3), 2);
    EXPECT_EQ(SlgGameWork_AddStageItem(7, 1), 0);
    for (int id = 100; id < 109; ++id) EXPECT_EQ(SlgGameWork_AddStageItem(id, 1), 1);
    EXPECT_EQ(SlgGameWork_AddStageItem(200, 1), 0);
    EXPECT_EQ(SlgGameWork_GetStageItemStackNums(), 10);
    EXPECT_EQ(SlgGameWork_GetStageItemNums(0), 5);
    EXPECT_EQ(SlgGameWork_GetStageItemID(10), 0);
}

TEST_F(GameWork, StatusParametersExistForBitsZeroToFourOnly) {
    SlgGameWork_SetStatusParam(0x10, 3);
    EXPECT_EQ(SlgGameWork_GetStatusParam(0x10), 3);
    // Bit 5 and "no bit" (32) are ignored: nothing is written past the table.
    const auto* raw = reinterpret_cast<const unsigned char*>(SlgSavedataGetGameWorkSuspendData());
    SlgGameWork_SetStatusParam(0x20, 9);
    SlgGameWork_SetStatusParam(0, 9);
    EXPECT_EQ(SlgGameWork_GetStatusParam(0x20), 0);
    EXPECT_EQ(raw[offsetof(SlgGameWorkSuspendData, status_param) + 5], 0);
    EXPECT_EQ(SlgGameWork_GetStageItemStackNums(), 0);
    // Status 16 counts its parameter down at each turn end, then clears.
    SlgGameWork_SetStatus(0x10, 1);
    SlgGameWork_SetStatusParam(0x10, 1);
    SlgGameWork_UpdateStatus_TurnEnd();
    EXPECT_TRUE(SlgGameWork_CheckStatus(0x10));
    SlgGameWork_UpdateStatus_TurnEnd();
    EXPECT_FALSE(SlgGameWork_CheckStatus(0x10));
}

// Magic status 35 gives a battle-wide status with a time in turns; the rune
// sets both as below, and only status 16 has a time, counts down and stops
// runes on cells of attribute 5.
TEST_F(GameWork, MagicStatus35IsTheCountdownStatus) {
    const int status = static_cast<int>(_change_magicstatus2gamestatus(35));
    SlgGameWork_SetStatus(status, 1);
    SlgGameWork_SetStatusParam(status, 2);
    EXPECT_TRUE(SlgGameWork_CheckStatus(16)) << "what the rune usability step reads";
    EXPECT_EQ(SlgGameWork_GetStatusParam(16), 2) << "its time kept";
    for (int turn = 0; turn < 2; ++turn) SlgGameWork_UpdateStatus_TurnEnd();
    EXPECT_TRUE(SlgGameWork_CheckStatus(status));
    SlgGameWork_UpdateStatus_TurnEnd();
    EXPECT_FALSE(SlgGameWork_CheckStatus(status)) << "ended after its time";
}

TEST_F(GameWork, RetryGivesBackThePlacementSnapshotAndClearsTheStage) {
    SlgGameWork_SetStageID(2000);
    SlgGameWork_SetMapID(314);
    *SlgGameWork_GetUniteLearnFlagPointer() = 0x5;
    SlgGameWork_SaveStartData();
    SlgGameWork_AddPotch(1000);
    *SlgGameWork_GetUniteLearnFlagPointer() = 0xFF;
    SlgGameWork_AddTotalEnemyNum(3);
    SlgGameWork_AddTotalEnemyLevel(20);
    EXPECT_EQ(SlgGameWork_GetAverageEnemyLevel(), 6);
    SlgGameWork_SetGroupCreateFlag(15);
    SlgGameWork_SetGroupCreateFlag(16);
    EXPECT_TRUE(SlgGameWork_CheckGroupCreateFlag(15));
    EXPECT_FALSE(SlgGameWork_CheckGroupCreateFlag(16));
    SlgGameWork_ReturnStartData();
    EXPECT_EQ(SlgGameWork_GetPotch(), 200);
    EXPECT_EQ(*SlgGameWork_GetUniteLearnFlagPointer(), 0x5u);
    EXPECT_EQ(SlgGameWork_GetTotalEnemyNum(), 0);
    EXPECT_EQ(SlgGameWork_GetAverageEnemyLevel(), 1);
    EXPECT_FALSE(SlgGameWork_CheckGroupCreateFlag(15));
    EXPECT_EQ(SlgGameWork_GetStageID(), 2000);
    EXPECT_EQ(SlgGameWork_GetMapID(), 314);
}

}  // namespace
