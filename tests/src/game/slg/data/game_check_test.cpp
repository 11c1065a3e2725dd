// Battle conditions: the default win and lose checks, relation masks, event
// checks with their groups and flags, the death-event pass, each kind of
// condition, and the areas shown for goals of reaching a place.
#include <chrono>
#include <climits>
#include <vector>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_ai_state.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_game_check.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/slg/data/data_fixture.h"
#include "tests/src/game/slg/data/spine_fakes.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/slgtable_builder.h"

namespace {

constexpr u64 DEAD = 0x20000000;
constexpr u_int FLAG_A = 3010, FLAG_B = 3011, FLAG_C = 3012, FLAG_D = 3013;   // byte flags

class Conditions : public Battle {
protected:
    void SetUp() override {
        Battle::SetUp();
        sfake = SpineFake{};
        Grid(10, 10);
        SlgGame_InitCheckWork();
        for (u_int f : {FLAG_A, FLAG_B, FLAG_C, FLAG_D}) gFlagSetValue(f, 0);
    }
};

TEST_F(Conditions, DefaultsWinWithoutEnemiesAndLoseWithoutPlayersLoseFirst) {
    const int player = Unit(2, 1, 1, 0);
    const int guest = Unit(3, 1, 2, 0);
    const int enemy = Unit(5, 5, 5, 1);
    EXPECT_EQ(SlgGame_CheckResult(), 0);
    SlgUnit_SetStatus(enemy, DEAD, 1);
    EXPECT_EQ(SlgGame_CheckResult(), 1);
    // Status 0x40000 units do not keep the player side alive.
    SlgUnit_SetStatus(player, DEAD, 1);
    SlgUnit_SetStatus(guest, 0x40000, 1);
    EXPECT_EQ(SlgGame_CheckResult(), 2);
    SlgUnit_SetStatus(guest, 0x40000, 0);
    EXPECT_EQ(SlgGame_CheckResult(), 1);
    SlgUnit_SetStatus(guest, DEAD, 1);
    EXPECT_EQ(SlgGame_CheckResult(), 2);
}

TEST_F(Conditions, ARelationHoldsWhenEveryConditionOfItsMaskHolds) {
    const u_int flags[4] = {FLAG_A, FLAG_B, FLAG_C, FLAG_D};
    for (int k = 0; k < 4; k++) SlgGame_SetCheckType(0, k, 23, static_cast<int>(flags[k]), 1, 0);
    SlgGame_SetCheckRelation(0, 0, 0b0101);
    SlgGame_SetCheckRelation(0, 1, 0);
    SlgGame_SetCheckRelation(1, 0, 0);   // no lose check
    struct Case {
        int set;   // bit k: flag k is 1
        int wins;
    } cases[] = {{0b0101, 1}, {0b1111, 1}, {0b0001, 0}, {0b1010, 0}, {0b0111, 1}, {0b0100, 0}};
    for (const Case& c : cases) {
        for (int k = 0; k < 4; k++) gFlagSetValue(flags[k], static_cast<u_char>(c.set >> k & 1));
        EXPECT_EQ(SlgGame_CheckResult(), c.wins) << c.set;
        EXPECT_EQ(SlgGame_CheckRelationOne(0, 0), c.wins) << c.set;
    }
    // A second relation of condition 1 alone.
    SlgGame_SetCheckRelation(0, 3, 0b0010);
    gFlagSetValue(FLAG_A, 0);
    gFlagSetValue(FLAG_B, 1);
    EXPECT_EQ(SlgGame_CheckResult(), 1);
    EXPECT_EQ(SlgGame_CheckRelationOne(0, 1), 0);   // unused
}

TEST_F(Conditions, AnEventWhoseGroupWasCreatedDoesNotFireAgainUnlessItRepeats) {
    SlgUnit_ClearReserveUnitCreateGroup();
    SlgGame_SetEventCheckType(0, 0, 17, 99, 0, 0);   // turn 99 or before: holds
    SlgGame_SetEventCheckRelation(0, 0, 1);
    SlgGame_SetFlagOp(0, 2, FLAG_A, 3);
    SlgGame_SetGroup(0, 4, 1);
    EXPECT_EQ(SlgGame_EventCheck(0, 1, 1), 1);
    EXPECT_EQ(SlgGame_EventCheck(0, 1, 1), 1);
    EXPECT_EQ(gFlagGetValue(FLAG_A), 6);
    // Asked twice while waiting, the group is reserved once.
    EXPECT_EQ(SlgUnit_GetReserveUnitCreateGroupNum(), 1);
    EXPECT_EQ(SlgGame_EventCheck(0, 1, 0), 1);
    EXPECT_EQ(SlgUnit_GetReserveUnitCreateGroupNum(), 1);
    sfake.created_groups.insert(4);
    EXPECT_EQ(SlgGame_EventCheck(0, 1, 1), 0);
    EXPECT_EQ(gFlagGetValue(FLAG_A), 9);   // the third call, without creation, still counted
    SlgGame_SetEventCheckType(0, 1, 1, 0, 0, 0);   // repeat the group
    EXPECT_EQ(SlgGame_EventCheck(0, 0, 0), 1);
    // Decrease and set operations; out-of-range events neither hold nor act.
    SlgGame_SetFlagOp(0, 3, FLAG_A, 4);
    SlgGame_EventCheck(0, 1, 0);
    EXPECT_EQ(gFlagGetValue(FLAG_A), 5);
    SlgGame_SetFlagOp(0, 1, FLAG_A, 0x1ff);
    SlgGame_EventCheck(0, 1, 0);
    EXPECT_EQ(gFlagGetValue(FLAG_A), 255);
    EXPECT_EQ(SlgGame_EventCheck(64, 1, 1), 0);
    EXPECT_EQ(SlgGame_EventCheck(-1, 1, 1), 0);
    SlgUnit_ClearReserveUnitCreateGroup();
}

TEST_F(Conditions, DeathEventConditionsHoldOnlyInTheDeathPass) {
    SlgGame_SetEventCheckType(5, 0, 32, 0, 0, 0);
    SlgGame_SetEventCheckRelation(5, 0, 1);
    SlgGame_SetFlagOp(5, 1, FLAG_B, 7);
    SlgGame_SetGroup(5, 3, 1);
    SlgUnit_ClearReserveUnitCreateGroup();
    EXPECT_EQ(SlgGame_EventCheck(5, 1, 1), 0);
    EXPECT_EQ(gFlagGetValue(FLAG_B), 0);
    SlgGame_DeadEventCheck();
    EXPECT_EQ(gFlagGetValue(FLAG_B), 7);
    EXPECT_EQ(gFlagGetValue(SLG_GAME_DEAD_EVENT_FLAG), 0);
    EXPECT_EQ(SlgUnit_GetReserveUnitCreateGroupNum(), 0);   // the pass creates no group
}

TEST_F(Conditions, PlacesAndCharacters) {
    const int hero = Unit(2, 3, 5, 0);   // on the rectangle's top border
    const int inner = Unit(Monster(40, 3), 4, 4, 1);   // strictly inside
    constexpr int KIND40 = 0x10000028;
    SlgUnit_SetGroupIndex(inner, 3);
    const int rect0 = 3 * 256 + 3, rect1 = 6 * 256 + 6;
    struct Case {
        int type, p0, p1, p2, holds;
    } cases[] = {
        {12, 2, rect0, rect1, 1},   // border cell: In
        {13, 2, rect0, rect1, 1},   // and Out
        {12, KIND40, rect0, rect1, 1},
        {13, KIND40, rect0, rect1, 0},
        {14, 1, rect1, rect0, 1},   // corners in either order
        {15, 1, rect0, rect1, 0},
        {8, 2, 3 * 256 + 7, 2, 1},
        {8, 2, 3 * 256 + 8, 2, 0},
        {9, 2, 3 * 256 + 8, 3, 1},
        {10, 0, 0, 6, 0},
        {10, 0, 0, 8, 1},
        {11, 1, 0, 9, 0},
        {2, 77, 50, 0, 1},   // a character not on the field counts as low
        {3, KIND40, 100, 0, 1},
        {2, KIND40, 99, 0, 0},
        {4, 1, 0, 0, 0},
        {5, 2, 2, 0, 1},     // side 2: player or enemy
        {6, 3, 0, 0, 0},     // one unit in group 3
        {6, 3, 1, 0, 1},
        {7, 3, 2, 0, 0},
        {43, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlgGame_CheckDirect(c.type, c.p0, c.p1, c.p2), c.holds)
            << c.type << " " << c.p0 << " " << c.p1 << " " << c.p2;
    // A removed unit is not on the field.
    SlgUnit_SetStatus(hero, DEAD, 1);
    EXPECT_EQ(SlgGame_CheckDirect(12, 2, rect0, rect1), 0);
    EXPECT_EQ(SlgGame_CheckDirect(2, 2, 0, 0), 1);
}

struct KindCase {
    int type, p0, p1, p2, holds;
};
void ExpectKinds(const std::vector<KindCase>& cases) {
    for (const KindCase& c : cases)
        EXPECT_EQ(SlgGame_CheckDirect(c.type, c.p0, c.p1, c.p2), c.holds)
            << c.type << " " << c.p0 << " " << c.p1 << " " << c.p2;
}

TEST_F(Conditions, TurnsItemsFlagsAndGridCounts) {
    void* items = DarFixtureAdd({{SLG_ITEM_DATA_ID, 0, mk::ItemTable(mk::SampleItems())}});
    SlgItem_InitItemSack();
    SlgGameWork_SetStageID(2000);   // nothing found yet
    sfake.total_turn = 7;
    SlgGameWork_AddStageItem(12, 3);
    SlgItem_AddItemSack(13, 2);
    gFlagSetValue(FLAG_A, 5);
    // Attribute 2 on three cells, 3 on two, 4 on two.
    Grid(4, 4, {2, 2, 2, 3, 3, 4, 4});
    ExpectKinds({
        {16, 7, 0, 0, 1},  {16, 8, 0, 0, 0},     // turn 7 or after
        {18, 12, 3, 0, 1}, {18, 12, 4, 0, 0},    // found 3 of item 12
        {19, 12, 3, 0, 1}, {19, 12, 2, 0, 0},
        {18, 14, 0, 0, 1}, {18, 14, 1, 0, 0},    // item 14 not found: "many" only up to 0
        {19, 14, 0, 0, 1}, {19, 14, -1, 0, 0},   // and "few" from 0
        {20, 13, 2, 0, 1}, {20, 13, 3, 0, 0},    // 2 of item 13 in the sack
        {21, 13, 2, 0, 1}, {21, 13, 1, 0, 0},
        {20, 14, 0, 0, 1}, {21, 14, 0, 0, 1},
        {22, 2, 3, 0, 1},  {22, 3, 4, 0, 0},     // more cells of the first attribute
        {34, 3, 4, 0, 1},  {34, 2, 3, 0, 0},     // as many cells
        {24, static_cast<int>(FLAG_A), 4, 0, 1}, {24, static_cast<int>(FLAG_A), 5, 0, 0},
        {25, static_cast<int>(FLAG_A), 6, 0, 1}, {25, static_cast<int>(FLAG_A), 5, 0, 0},
        {33, 0, 0, 0, 1},                        // a mark for the event's group
    });
    SlgGameWork_SetStageID(0);
    SlgItem_InitItemSack();
    DarFixtureRelease(items);
}

TEST_F(Conditions, TurnKindsHoldOnlyWhileUnitsTakeTurns) {
    const int hero = Unit(2, 1, 1, 0);
    const int enemy = Unit(5, 5, 5, 1);
    sfake.current_unit = hero;
    sfake.unit_turns = {{hero, 3}, {enemy, 9}};
    const std::vector<KindCase> in_turns = {
        {26, 2, 0, 0, 1}, {26, 5, 0, 0, 0},   // the acting unit's character
        {27, 0, 0, 0, 1}, {27, 1, 0, 0, 0},   // and side
        {28, 2, 3, 0, 1}, {28, 2, 4, 0, 0},   // 3 turns taken
        {29, 2, 3, 0, 1}, {29, 2, 2, 0, 0},
        {28, 5, 9, 0, 1}, {29, 5, 8, 0, 0},
    };
    const int mode = SlgGame_GetMode();
    SlgGame_SetMode(SLG_GAME_MODE_BATTLE);
    ExpectKinds(in_turns);
    // A unit no longer on the field has taken no turn that counts.
    SlgUnit_SetStatus(enemy, DEAD, 1);
    ExpectKinds({{28, 5, 9, 0, 0}, {29, 5, 9, 0, 0}});
    SlgUnit_SetStatus(enemy, DEAD, 0);
    sfake.current_unit = -1;
    ExpectKinds({{26, 2, 0, 0, 0}, {27, 0, 0, 0, 0}});
    sfake.current_unit = hero;
    SlgGame_SetMode(SLG_GAME_MODE_NONE);
    for (const KindCase& c : in_turns) EXPECT_EQ(SlgGame_CheckDirect(c.type, c.p0, c.p1, c.p2), 0) << c.type;
    SlgGame_SetMode(mode);
}

TEST_F(Conditions, AttacksThisTurnAndCreatedGroups) {
    constexpr int KIND40 = 0x10000028;
    const int hero = Unit(2, 1, 1, 0);
    Unit(3, 1, 2, 0);
    const int enemy = Unit(Monster(40, 3), 5, 5, 1);
    SlgUnit_SetGroupIndex(enemy, 4);
    SlgUnit_SetTurnAttackedUnit(hero, enemy);
    // Character 2 attacked by a monster of kind 40 (side 1), character 3 by nobody.
    const std::vector<KindCase> cases = {
        {30, 2, KIND40, 0, 1}, {30, 2, 3, 0, 0}, {30, 3, KIND40, 0, 0},
        {35, 2, 1, 0, 1},      {35, 2, 0, 0, 0}, {35, 3, 1, 0, 0},
        {36, 2, KIND40, 0, 0}, {36, 3, KIND40, 0, 1},
        {37, 2, 1, 0, 0},      {37, 3, 1, 0, 1},
        {38, 4, 1, 0, 0},      {39, 4, 1, 0, 0},   // group 4 not created yet
    };
    ExpectKinds(cases);
    // A fallen unit still counts as attacked this turn.
    SlgUnit_SetStatus(hero, DEAD, 1);
    ExpectKinds({{30, 2, KIND40, 0, 1}, {36, 2, KIND40, 0, 0}});
    sfake.created_groups.insert(4);
    ExpectKinds({{38, 4, 1, 0, 1}, {38, 4, 0, 0, 0}, {39, 4, 1, 0, 1}, {39, 4, 2, 0, 0}});
}

// Kinds 40 to 42 test the result. Asked inside the win or lose check itself
// the result is still undecided (0), rather than asked again without end.
TEST_F(Conditions, ResultKindsAndAResultCheckThatAsksForItself) {
    const int player = Unit(2, 1, 1, 0);
    const int enemy = Unit(5, 5, 5, 1);
    const std::vector<KindCase> undecided = {{40, 0, 0, 0, 1}, {41, 0, 0, 0, 1}, {42, 0, 0, 0, 1}};
    ExpectKinds(undecided);
    SlgUnit_SetStatus(enemy, DEAD, 1);   // won
    ExpectKinds({{40, 0, 0, 0, 0}, {41, 0, 0, 0, 1}, {42, 0, 0, 0, 0}});
    SlgUnit_SetStatus(player, DEAD, 1);  // lost
    ExpectKinds({{40, 0, 0, 0, 1}, {41, 0, 0, 0, 0}, {42, 0, 0, 0, 0}});
    SlgUnit_SetStatus(enemy, DEAD, 0);
    SlgUnit_SetStatus(player, DEAD, 0);

    struct Case {
        int win_kind, lose_kind, result;
    } cases[] = {{40, 0, 1}, {42, 0, 1}, {0, 41, 2}, {0, 42, 2}, {41, 42, 2}};
    for (const Case& c : cases) {
        SlgGame_InitCheckWork();
        if (c.win_kind) SlgGame_SetCheckType(0, 0, c.win_kind, 0, 0, 0);
        if (c.lose_kind) SlgGame_SetCheckType(1, 0, c.lose_kind, 0, 0, 0);
        EXPECT_EQ(SlgGame_CheckResult(), c.result) << c.win_kind << " " << c.lose_kind;
        // Asked from an event check, the result is the same.
        SlgGame_SetEventCheckType(0, 0, 42, 0, 0, 0);
        SlgGame_SetEventCheckRelation(0, 0, 1);
        EXPECT_EQ(SlgGame_EventCheck(0, 0, 0), c.result == 0) << c.win_kind << " " << c.lose_kind;
    }
}

// The area within a distance is searched only over the grid: a radius far
// beyond it gives the cells a radius covering the grid gives, at once.
TEST_F(Conditions, AReachAreaBeyondTheGridIsClippedToIt) {
    auto cells = [](int radius) {
        SlgGame_InitCheckWork();
        SlgGame_SetCheckType(0, 0, 10, 0, 40 * 256 + 40, radius);
        SlgGame_SetCheckType(0, 1, 31, 0, 0, 0);
        SlgGame_SetCheckRelation(0, 0, 0b11);
        std::vector<int> out;
        if (SLGGRID_AREAINFO* area = SlgGame_MakeResultAreaInfo(0)) {
            for (int i = 0; i < area->pos_nums; i++) out.push_back(area->pos[i].v * 256 + area->pos[i].h);
            SlgGrid_ResetAreaInfo(area);
        }
        return out;
    };
    const std::vector<int> grid = cells(160);
    ASSERT_EQ(grid.size(), size_t(SLGGRID_NUM * SLGGRID_NUM));
    for (int radius : {20000, INT_MAX}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cells(radius), grid) << radius;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << radius;
    }
    EXPECT_TRUE(cells(INT_MIN).empty());
    EXPECT_EQ(cells(1).size(), 5u);
}

TEST_F(Conditions, AreasAreShownOnlyForRelationsMarkedForDisplay) {
    const int rect0 = 2 * 256 + 2, rect1 = 3 * 256 + 4;
    SlgGame_SetCheckType(0, 0, 12, 2, rect0, rect1);   // 2 x 3 cells
    SlgGame_SetCheckType(0, 1, 8, 2, 2 * 256 + 2, 1);  // diamond around (2, 2)
    SlgGame_SetCheckRelation(0, 0, 0b0011);
    EXPECT_EQ(SlgGame_MakeResultAreaInfo(0), nullptr);
    SlgGame_SetCheckType(0, 2, 31, 0, 0, 0);
    SlgGame_SetCheckRelation(0, 0, 0b0111);
    SLGGRID_AREAINFO* area = SlgGame_MakeResultAreaInfo(0);
    ASSERT_NE(area, nullptr);
    // The rectangle's cells also within distance 1 of (2, 2), in its order.
    ASSERT_EQ(area->pos_nums, 3);
    EXPECT_EQ(area->pos[0].v * 256 + area->pos[0].h, 2 * 256 + 2);
    EXPECT_EQ(area->pos[1].v * 256 + area->pos[1].h, 2 * 256 + 3);
    EXPECT_EQ(area->pos[2].v * 256 + area->pos[2].h, 3 * 256 + 2);
    SlgGrid_ResetAreaInfo(area);
    EXPECT_EQ(SlgGame_MakeEventAreaInfo(0), nullptr);
    EXPECT_EQ(SlgGame_MakeEventAreaInfo(64), nullptr);
}

TEST_F(Conditions, SidesByUnitType) {
    const int units[4] = {Unit(2, 0, 0, 0), Unit(3, 0, 1, 1), Unit(5, 0, 2, 2), Unit(6, 0, 3, 3)};
    // side -> holds for unit types 0, 1, 2, 3
    const int table[8][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0},
                             {0, 0, 1, 0}, {1, 1, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
    for (int side = 0; side < 8; side++)
        for (int t = 0; t < 4; t++) EXPECT_EQ(SlgAIState_CheckSide(units[t], side), table[side][t]) << side << " " << t;
}

TEST_F(Conditions, SetAndGetStayInRange) {
    SlgGame_SetCheckType(2, 0, 5, 1, 1, 1);
    SlgGame_SetCheckType(0, 4, 5, 1, 1, 1);
    SlgGame_SetCheckType(0, 1, 44, 1, 1, 1);
    SlgGame_SetGroupCheckType(16, 0, 5, 1, 1, 1);
    EXPECT_EQ(SlgGame_GetCheckType(0, 1), 0);
    EXPECT_EQ(SlgGame_GetCheckType(2, 0), 0);
    EXPECT_EQ(SlgGame_GetGroupCheckType(16, 0), 0);
    EXPECT_EQ(SlgGame_GetCheckParam(0, 0, 3), 0);
    SlgGame_SetCheckType(1, 2, 9, 33, 0, 0);
    EXPECT_EQ(SlgGame_GetCheckTargetChara(1, 2), 33);
    EXPECT_EQ(SlgGame_GetCheckTargetChara(1, 0), -1);
    SlgGame_SetEventCheckType(9, 0, 33, 0, 0, 0);
    SlgGame_SetGroup(9, 6, 0);
    EXPECT_EQ(SlgGame_IsAnotherPowerGroup(6), 1);
    EXPECT_EQ(SlgGame_IsAnotherPowerGroup(5), 0);
}

}  // namespace
