// Area builders: limits, attack shapes with the height rule, rune shapes,
// the unite use area, attribute and terrain cells, placement and points.
#include <gtest/gtest.h>

#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/slg/area/area_fakes.h"

namespace {

using Build = Field;
using V = std::vector<SLGGRID_POS>;

// Limiting builds a second area and leaves the first in its slot. Of the cells within 2 steps of
// (5, 5) the five at distance 0 or 1 stay, in the order of the flood: start, north, south, west,
// east.
TEST_F(Build, LimitKeepsCellsWithinTheDistanceOrFreesTheSlot) {
    Load();
    AddUnit(0, P(5, 5));
    const SLGGRID_POS at = P(5, 5), far = P(0, 0);
    SLGGRID_AREAINFO* move = SlgGrid_MakeMoveArea(&at, 2);
    ASSERT_NE(move, nullptr);
    SLGGRID_AREAINFO* near = SlgGrid_LimitMoveArea(move, &at, 1);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(Cells(near), (V{P(5, 5), P(4, 5), P(6, 5), P(5, 4), P(5, 6)}));   // flood order
    EXPECT_EQ(near->draw_type, SLGGRID_DRAW_TYPE_BRIGHTNESS);
    EXPECT_EQ(near->grid_map, nullptr);
    const int used = UsedSlots();
    // The listed cells nearest to (0, 0), such as (4, 4), are 8 away, so none lies within 3; a
    // slot taken for the result has to go back, or the used count would rise.
    EXPECT_EQ(SlgGrid_LimitMoveArea(move, &far, 3), nullptr);
    EXPECT_EQ(UsedSlots(), used);
    EXPECT_EQ(SlgGrid_LimitMoveArea(nullptr, &at, 3), nullptr);
}

TEST_F(Build, AttackShapesFollowTheHeightRuleForCloseWeapons) {
    // Around (5, 5) at height 0: north 3 higher, east 2 higher; (8, 5) is
    // water with a neighbour 3 high.
    Set(4, 5, 3);
    Set(5, 6, 2);
    Set(8, 5, 0, SLG_MAP_TYPE_WATER);
    Set(7, 5, 3);
    Set(2, 2, 0, SLG_MAP_TYPE_PATH);   // no unit stands on a path
    Load();
    const SLGGRID_POS at = P(5, 5), pond = P(8, 5), path = P(3, 2);
    // The height field switches the rule on and is no limit itself. The rule drops a neighbour 3
    // higher and keeps one 2 higher, so at (5, 5) north goes and east stays.
    struct Case {
        const char* what;
        SLGGRID_POS pos;
        int type, height;
        V cells;
    } cases[] = {
        {"close weapon", at, 1, 1, {P(5, 6), P(5, 4), P(6, 5)}},
        {"thrown weapon", at, 1, 0, {P(4, 5), P(5, 6), P(5, 4), P(6, 5)}},
        {"type 138 ignores heights", at, 138, 1, {P(4, 5), P(5, 6), P(5, 4), P(6, 5)}},
        {"from water every cell", pond, 1, 1, {P(7, 5), P(8, 6), P(8, 4), P(9, 5)}},
        {"no shape: standable neighbours", path, 200, 1, {P(4, 2), P(3, 1), P(3, 3)}},
    };
    for (const Case& c : cases) {
        SLGGRID_AREAINFO* a = SlgGrid_MakeAttackArea(&c.pos, c.type, 0, c.height, 21);
        ASSERT_NE(a, nullptr) << c.what;
        EXPECT_EQ(Cells(a), c.cells) << c.what;
        EXPECT_EQ(a->draw_type, 5) << c.what;
        // The flag records that the rule was asked for, not that it dropped a cell: it is also 1
        // for the water case, where all four cells stay.
        EXPECT_EQ(a->bHeightCheck, c.height && c.type != 138) << c.what;
        EXPECT_EQ(a->cost_map != nullptr, c.type == 138) << c.what;
        SlgGrid_ResetAreaInfo(a);
    }
    SLGGRID_AREAINFO* a = SlgGrid_MakeAttackArea(&at, 138, 0, 1, 5);
    // A listed cell is marked 0 in the cost map and the unlisted own cell -1.
    EXPECT_EQ(a->cost_map[4 * 80 + 5], 0);
    EXPECT_EQ(a->cost_map[5 * 80 + 5], -1);
    SLGGRID_AREAINFO* f = SlgGrid_MakeAttackArea(&at, 2, 1, 1, 5);
    // In follow mode the offsets of shape 2 stay unplaced, to be read relative to the cursor.
    EXPECT_EQ(Cells(f), (V{P(-1, 1), P(-2, 0)}));
    EXPECT_EQ(f->bFollowCursor, 1);
}

TEST_F(Build, RuneShapes) {
    Load();
    const int user = AddUnit(0, P(8, 5));
    AddUnit(1, P(5, 5));
    // The key pairs a magic with 1 for its effect shape or 0 for its use shape, so magic 7 is used
    // by shape 2 and takes effect by shape 3.
    af.magic_area[{51, 1}] = 3;   // a line of five, stopped by units
    af.magic_area[{7, 1}] = 3;
    af.magic_area[{7, 0}] = 2;
    SLGGRID_AREAINFO* a = SlgGrid_MakeMagicEffectRotateArea(user, 51, 0);
    // Unplaced offsets, read as cells: north they lie off the grid; south
    // the enemy on (3, 0) ends the list.
    EXPECT_EQ(a->pos_nums, 5);
    EXPECT_EQ(a->dir, 0);
    AddUnit(1, P(3, 0));
    EXPECT_EQ(Cells(SlgGrid_MakeMagicEffectRotateArea(user, 51, 1)), (V{P(1, 0), P(2, 0), P(3, 0)}));
    EXPECT_EQ(SlgGrid_MakeMagicEffectRotateArea(user, 7, 1)->pos_nums, 5);
    const SLGGRID_POS base = P(8, 5);
    SLGGRID_AREAINFO* d = SlgGrid_MakeMagicEffectRotateArea_ForDisp(user, 51, 0, &base);
    // For display the line is placed at the base before units are looked up, (8, 5) + (-1, 0) =
    // (7, 5) and on, so it ends at the enemy on (5, 5).
    EXPECT_EQ(Cells(d), (V{P(7, 5), P(6, 5), P(5, 5)}));
    EXPECT_EQ(d->base_pos, base);
    EXPECT_EQ(d->draw_type, SLGGRID_DRAW_TYPE_EDGE);
    d = SlgGrid_MakeMagicEffectRotateArea_ForDisp(user, 7, 1, &base);
    EXPECT_EQ(Cells(d), (V{P(9, 5)}));   // south: (10, 5) is off the grid
    SLGGRID_AREAINFO* e = SlgGrid_MakeMagicEffectArea(user, 7);
    EXPECT_EQ(e->pos_nums, 5);
    SLGGRID_AREAINFO* u = SlgGrid_MakeMagicUseArea(user, 7, &base, 1);
    EXPECT_EQ(Cells(u), (V{P(7, 6), P(6, 5)}));
    EXPECT_EQ(u->cost_map[7 * 80 + 6], 0);
    SLGGRID_AREAINFO* none = SlgGrid_MakeMagicUseArea(user, 8, nullptr, 0);
    // A magic without a shape gives an empty area rather than null, so the result still holds a
    // slot.
    EXPECT_EQ(none->pos_nums, 0);
}

// Characters 2 and 3 stand on (5, 5) and (5, 7), so a row of three lacks just (5, 6). The builder
// puts the unit on that cell, asks whether the unite is usable there, and puts it back, so both
// its position and the cell lookup must read as before.
TEST_F(Build, UniteUseAreaListsTheOneFreeFormationCellTheUnitCanUseItFrom) {
    Load();
    const int me = AddUnit(0, P(8, 1), 1);
    const int m2 = AddUnit(0, P(5, 5), 2);
    AddUnit(0, P(5, 7), 3);
    af.unite_unit = me;
    af.unite_id = 12;
    af.unite_join = {1, 2, 3};
    af.unite_formation = 4;   // three in a row
    af.unite_usable_at = P(5, 6);
    SLGGRID_AREAINFO* a = SlgGrid_MakeUniteUseArea(me, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Cells(a), V{P(5, 6)});
    EXPECT_EQ(af.unite_tries, V{P(5, 6)});
    EXPECT_EQ(SlgUnit_GetUnitWork(me)->gpos, P(8, 1));
    const SLGGRID_POS old = P(8, 1), mid = P(5, 6);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&old), me);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&mid), -1);
    // Usable from elsewhere only: nothing listed.
    af.unite_usable_at = P(0, 0);
    SLGGRID_AREAINFO* b = SlgGrid_MakeUniteUseArea(me, nullptr);
    EXPECT_EQ(b->pos_nums, 0);
    // The free cell is taken by an enemy the unit is put over for the test,
    // which stands there again afterwards.
    const int enemy = AddUnit(1, P(5, 6));
    af.unite_usable_at = P(5, 6);
    af.unite_tries.clear();
    SLGGRID_AREAINFO* c = SlgGrid_MakeUniteUseArea(me, nullptr);
    EXPECT_EQ(Cells(c), V{P(5, 6)});
    EXPECT_EQ(SlgUnit_GetUnitIndex(&mid), enemy);
    (void)m2;
}

TEST_F(Build, UniteEffectAreaPlacesTheReflectedShapeAtTheBaseCell) {
    Load();
    const int user = AddUnit(0, P(8, 5));
    // Without unite tables the base is the base unit's cell, none: (0, 0).
    for (int efct : {0, 1}) {
        SLGGRID_AREAINFO* a = SlgGrid_MakeUniteAttackEffectArea(user, 5, nullptr, 2, SLG_DIR_SOUTH, efct);
        ASSERT_NE(a, nullptr);
        // Facing south, shape 2 turns from (-1, 1), (-2, 0) into (1, 1), (2, 0), and placing it at
        // (0, 0) changes nothing.
        EXPECT_EQ(Cells(a), (V{P(1, 1), P(2, 0)})) << efct;
        EXPECT_EQ(a->dir, SLG_DIR_SOUTH);
        EXPECT_EQ(a->draw_type, SLGGRID_DRAW_TYPE_EDGE);
    }
    EXPECT_EQ(SlgGrid_MakeUniteAttackEffectArea(user, 5, nullptr, 300, 0, 0)->pos_nums, 0);
}

TEST_F(Build, CellListsByAttributeTerrainAndGivenPoints) {
    Set(1, 3, 0, SLG_MAP_TYPE_SKY);
    Set(2, 1, 0, SLG_MAP_TYPE_SKY);
    Set(0, 2, 0, SLG_MAP_TYPE_SKY);
    Load();
    const SLGGRID_POS fire[] = {P(3, 1), P(1, 4)};
    for (const SLGGRID_POS& p : fire) SlgGrid_GetGridAttributeInfo(&p)->type = SLG_MAP_ATTRIBUTE_FIRE;
    // Terrain cells come column by column, (2, 1) before (0, 2), attribute cells row by row, (1,
    // 4) before (3, 1); code that relies on the list order must not mix them up.
    EXPECT_EQ(Cells(SlgGrid_MakeGridKindArea(SLG_MAP_TYPE_SKY)), (V{P(2, 1), P(0, 2), P(1, 3)}));
    EXPECT_EQ(Cells(SlgGrid_MakeAttributeArea(SLG_MAP_ATTRIBUTE_FIRE)), (V{P(1, 4), P(3, 1)}));
    EXPECT_EQ(SlgGrid_MakeAttributeArea(0)->pos_nums, 0);
    SLGGRID_AREAINFO* pts = SlgGrid_MakePointer(fire, 2);
    EXPECT_EQ(Cells(pts), V(fire, fire + 2));
    EXPECT_EQ(pts->draw_type, SLGGRID_DRAW_TYPE_POINT);
    std::vector<SLGGRID_POS> many(6500, P(1, 1));
    // The list holds 80 * 80 = 6400 cells, so the last 100 are cut; duplicates are kept, as all
    // the points here are the same cell.
    EXPECT_EQ(SlgGrid_MakePointer(many.data(), 6500)->pos_nums, 6400);
    EXPECT_EQ(SlgGrid_MakeUnitSetUpArea()->pos_nums, 0);   // no stage layout
    // Out of slots, every builder answers null.
    while (SlgGrid_GetBlankAreaInfo()) {
    }
    const SLGGRID_POS at = P(1, 1);
    EXPECT_EQ(SlgGrid_MakeMoveArea(&at, 3), nullptr);
    EXPECT_EQ(SlgGrid_MakeAttackArea(&at, 1, 0, 1, 5), nullptr);
    EXPECT_EQ(SlgGrid_MakeGridKindArea(1), nullptr);
    EXPECT_EQ(SlgGrid_MakePointer(fire, 2), nullptr);
}

}  // namespace
