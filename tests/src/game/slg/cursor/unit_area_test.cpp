// Unit area switches and queries: the attack area's display, the automatic
// attack direction, the unite use area, the move area with the cursor's
// record, and the units found in an area.
#include <gtest/gtest.h>

#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_unit_area.h"
#include "tests/src/game/slg/cursor/cursor_fakes.h"

namespace {

using UnitArea = CursorField;

int UsedSlots() {
    int n = 0;
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++) n += SlgGrid_GetWork()->be[i];
    return n;
}

TEST_F(UnitArea, AnAttackAreaWithoutAShapeIsHeldButNotShown) {
    const int a = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    const int b = AddUnit(SLGUNIT_TYPE_PLAYER, P(2, 2));
    cf.attack_area[a] = 0;
    SlgUnit_AttackAreaDispSwitch(a, 1);
    SlgUnit_AttackAreaDispSwitch(b, 1);
    const SLGGRID_AREAINFO* held = SlgUnit_GetAttackAreaInfo(a);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->bDraw, 0);
    const SLGGRID_AREAINFO* shown = SlgUnit_GetAttackAreaInfo(b);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->bDraw, 1);
    EXPECT_EQ(shown->draw_color, 1);
    EXPECT_EQ(shown->pos_nums, 4);
    // On again keeps the held area; off gives both back.
    SlgUnit_AttackAreaDispSwitch(b, 1);
    EXPECT_EQ(SlgUnit_GetAttackAreaInfo(b), shown);
    SlgUnit_AttackAreaDispSwitch(a, 0);
    SlgUnit_AttackAreaDispSwitch(b, 0);
    EXPECT_EQ(SlgUnit_GetAttackAreaInfo(a), nullptr);
    EXPECT_EQ(UsedSlots(), 0);
    // No unit record: nothing.
    SlgUnit_AttackAreaDispSwitch(60, 1);
    EXPECT_EQ(SlgUnit_GetAttackAreaInfo(60), nullptr);
}

TEST_F(UnitArea, TheAutomaticDirectionPrefersAKillFromBehindThenTheWeakestBackTarget) {
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    const int n = AddUnit(SLGUNIT_TYPE_ENEMY, P(4, 5));
    const int s = AddUnit(SLGUNIT_TYPE_ENEMY, P(6, 5));
    const int west = AddUnit(SLGUNIT_TYPE_ENEMY, P(5, 4));
    const int east = AddUnit(SLGUNIT_TYPE_ENEMY, P(5, 6));
    const SLGGRID_POS at = P(5, 5);
    struct Case {
        const char* what;
        std::vector<int> table;
        std::map<int, int> catch_type, damage;
        int dir;
    };
    const std::vector<Case> cases = {
        {"side kill first, back kill second", {east, west}, {{east, 1}, {west, 2}}, {{east, 100}, {west, 100}}, 2},
        {"back kill first, side kill second", {west, east}, {{east, 1}, {west, 2}}, {{east, 100}, {west, 100}}, 2},
        {"no kill: the back target with least HP",
         {east, n, s},
         {{east, 1}, {n, 2}, {s, 2}},
         {{east, 95}, {n, 70}, {s, 80}},
         1},
        {"no back target: the overall least", {n, east}, {{n, 0}, {east, 1}}, {{n, 90}, {east, 95}}, 3},
        {"no targets", {}, {}, {}, -1},
    };
    for (const Case& c : cases) {
        SlgCursor_SetOffsetCursorMode(&at);
        cf.catch_type = c.catch_type;
        cf.damage = c.damage;
        EXPECT_EQ(SlgUnit_SetAttackAutoCursorMain(me, c.table.data(), static_cast<int>(c.table.size())), 1);
        EXPECT_EQ(SlgCursor_GetOffsetCursorModeDir(), c.dir) << c.what;
    }
}

TEST_F(UnitArea, AUniteAttackWithAForcedBootDirectionGetsNoUseArea) {
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    cf.unite_base = P(5, 5);
    cf.unite_dir = 0;
    cf.force_boot_dir = 1;
    SlgUnit_UniteUseAreaDispSwitch(me, 7, 1);
    EXPECT_EQ(SlgUnit_GetUnitWork(me)->unite_use_area, nullptr);
    cf.force_boot_dir = -1;
    cf.unite_dir = -1;   // nor one without a base direction
    SlgUnit_UniteUseAreaDispSwitch(me, 7, 1);
    EXPECT_EQ(SlgUnit_GetUnitWork(me)->unite_use_area, nullptr);
    EXPECT_EQ(UsedSlots(), 0);

    cf.unite_dir = 0;
    SlgUnit_UniteUseAreaDispSwitch(me, 7, 1);
    const SLGGRID_AREAINFO* use = SlgUnit_GetUnitWork(me)->unite_use_area;
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->dir, -1);
    EXPECT_EQ(UsedSlots(), 1);   // the reverse facing's area was given back
    SlgUnit_UniteUseAreaDispSwitch(me, 7, 0);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(UnitArea, TheMoveAreaRunsTheCursorsDirectionRecord) {
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    const int obj = AddUnit(SLGUNIT_TYPE_SPOBJ, P(1, 1));
    SlgUnit_MoveAreaDispSwitch_ForRemove(obj, 1, 2);
    EXPECT_EQ(SlgUnit_GetMoveAreaInfo(obj), nullptr);
    EXPECT_EQ(UsedSlots(), 0);

    SlgUnit_MoveAreaDispSwitch_ForRemove(me, 1, 2);
    const SLGGRID_AREAINFO* move = SlgUnit_GetMoveAreaInfo(me);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->bDraw, 1);
    EXPECT_GE(move->pos_nums, 1);
    EXPECT_NE(SlgUnit_GetUnitWork(me)->unite_boot_area, nullptr);
    EXPECT_TRUE(SlgCursor_GetWork()->status & SLGCURSOR_STATUS_MOVE_RECORD);
    EXPECT_EQ(SlgCursor_GetWork()->move_gpos, P(5, 5));

    SlgUnit_MoveAreaDispSwitch_ForRemove(me, 0, 2);
    EXPECT_EQ(SlgUnit_GetMoveAreaInfo(me), nullptr);
    EXPECT_EQ(SlgUnit_GetUnitWork(me)->unite_boot_area, nullptr);
    EXPECT_FALSE(SlgCursor_GetWork()->status & SLGCURSOR_STATUS_MOVE_RECORD);
}

TEST_F(UnitArea, UnitsInAnAreaAreListedOnceEvenWhenTheyCoverSeveralCells) {
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(8, 8));
    const int big = AddUnit(SLGUNIT_TYPE_ENEMY, P(3, 3), SLG_UNIT_SIZE_BIG);
    const int ally = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    for (SLGGRID_POS p : {P(3, 3), P(3, 4), P(4, 3), P(4, 4), P(5, 5), P(6, 6)}) area->pos[area->pos_nums++] = p;
    int table[79];
    struct Case {
        int check;
        std::vector<int> units;
    };
    for (const Case& c : {Case{0, {big, ally}}, Case{1, {ally}}, Case{2, {big}}}) {
        const int n = SlgUnit_GetAreaUnit(me, area, table, c.check);
        EXPECT_EQ(std::vector<int>(table, table + n), c.units) << "check " << c.check;
    }
    // Following the cursor, the cells are offsets from it.
    area->bFollowCursor = 1;
    area->pos_nums = 1;
    area->pos[0] = P(1, 1);
    const SLGGRID_POS cursor = P(4, 4);
    SlgCursor_SetPos(&cursor);
    EXPECT_EQ(SlgUnit_GetAreaUnit(me, area, table, 0), 1);
    EXPECT_EQ(table[0], ally);
    EXPECT_EQ(SlgUnit_GetAreaUnit(me, nullptr, table, 0), 0);
    SlgGrid_ResetAreaInfo(area);
}

}  // namespace
