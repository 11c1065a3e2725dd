// Unit area switches and queries: the attack area's display, the automatic
// attack direction, the unite use area, the move area with the cursor's
// record, the units found in an area, the cursor limits of each area and
// the checks on the active unit's areas.
#include <gtest/gtest.h>

#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_unit_area.h"
#include "tests/src/game/slg/cursor/cursor_fakes.h"

namespace {

using UnitArea = CursorField;

// Sums the in-use flags of the grid's area slots. A result of 0 at the end of a test shows that
// every area taken was given back.
int UsedSlots() {
    int n = 0;
    for (int i = 0; i < SLGGRID_AREA_SLOT_NUM; i++) n += SlgGrid_GetWork()->be[i];
    return n;
}

// Takes a slot from the grid's pool and fills it in the order given. Whoever hangs the result on a
// unit must give it back, usually with Drop, or UsedSlots stays above 0.
SLGGRID_AREAINFO* Area(std::initializer_list<SLGGRID_POS> cells) {
    SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo();
    for (SLGGRID_POS p : cells) a->pos[a->pos_nums++] = p;
    return a;
}

// Gives back an area a test hung on a unit.
void Drop(SLGGRID_AREAINFO*& area) {
    // The pointer comes by reference, so the unit's own field is cleared along with the slot and
    // cannot go on naming a slot that has been handed out again.
    SlgGrid_ResetAreaInfo(area);
    area = nullptr;
}

// Runes of the limit tests: 5 reaches like the unit's attack, 93 too (but
// is aimed by direction), 6 has cursor area types 17 and 18, 7 targets an
// element.
void Runes() {
    // The free_area keys are rune * 10 + range, so rune 6 has type 17 for range 0 and type 18 for
    // range 1. Rune 93 is aimed by direction even when the unit is not in cf.dir_mode.
    cf.magic_flags = {{5, 128}, {93, 128}};
    cf.free_area = {{60, 17}, {61, 18}};
    cf.magic_attribute = {{7, 1}};
}

TEST_F(UnitArea, AnAttackAreaWithoutAShapeIsHeldButNotShown) {
    const int a = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    const int b = AddUnit(SLGUNIT_TYPE_PLAYER, P(2, 2));
    // Shape 0 is left empty by the fixture. Unit b has no entry and falls back to shape 1, whose
    // four neighbours give the pos_nums of 4 below.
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
    // Comparing the pointer, not the contents, shows that no second slot was taken.
    EXPECT_EQ(SlgUnit_GetAttackAreaInfo(b), shown);
    SlgUnit_AttackAreaDispSwitch(a, 0);
    SlgUnit_AttackAreaDispSwitch(b, 0);
    EXPECT_EQ(SlgUnit_GetAttackAreaInfo(a), nullptr);
    EXPECT_EQ(UsedSlots(), 0);
    // No unit record: nothing.
    SlgUnit_AttackAreaDispSwitch(60, 1);
    EXPECT_EQ(SlgUnit_GetAttackAreaInfo(60), nullptr);
}

// A catch type of 2 stands for a target hit from behind and 1 for one hit from the side. Hit
// points are not scripted, so each target has 100 and a damage of 100 kills. The directions are 0
// north, 1 south, 2 west and 3 east.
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
    // The first two cases swap the table order and expect the same answer. In the third, east
    // would be left with 5 points, north with 30 and south with 20; east is no back target, so
    // south wins. In the fourth nobody is hit from behind, and east with 5 left beats north with
    // 10.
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
        // Offset mode is entered afresh for each case. The last one expects no direction, although
        // the case before it ended facing east.
        SlgCursor_SetOffsetCursorMode(&at);
        cf.catch_type = c.catch_type;
        cf.damage = c.damage;
        // The return value is 1 even for an empty table, so it does not tell whether a direction
        // was found; the cursor's direction does.
        EXPECT_EQ(SlgUnit_SetAttackAutoCursorMain(me, c.table.data(), static_cast<int>(c.table.size())), 1);
        EXPECT_EQ(SlgCursor_GetOffsetCursorModeDir(), c.dir) << c.what;
    }
}

// Two refusals come before the success, on the same unit. The slot count of 0 after them shows
// that a refused call keeps no area behind.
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
    // The area held carries no direction of its own, although the base direction scripted above is
    // 0.
    EXPECT_EQ(use->dir, -1);
    EXPECT_EQ(UsedSlots(), 1);   // the reverse facing's area was given back
    SlgUnit_UniteUseAreaDispSwitch(me, 7, 0);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(UnitArea, TheMoveAreaRunsTheCursorsDirectionRecord) {
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    const int obj = AddUnit(SLGUNIT_TYPE_SPOBJ, P(1, 1));
    // A unit of type SPOBJ is turned away before anything is held: it gets no move area and no
    // slot stays taken.
    SlgUnit_MoveAreaDispSwitch_ForRemove(obj, 1, 2);
    EXPECT_EQ(SlgUnit_GetMoveAreaInfo(obj), nullptr);
    EXPECT_EQ(UsedSlots(), 0);

    SlgUnit_MoveAreaDispSwitch_ForRemove(me, 1, 2);
    const SLGGRID_AREAINFO* move = SlgUnit_GetMoveAreaInfo(me);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->bDraw, 1);
    // Only a lower bound is checked, because the test does not script how far the unit can move.
    EXPECT_GE(move->pos_nums, 1);
    EXPECT_NE(SlgUnit_GetUnitWork(me)->unite_boot_area, nullptr);
    // Switching the move area on also starts the cursor's direction record, with the unit's own
    // cell as the origin. Switching it off below must end the record and give back both areas.
    EXPECT_TRUE(SlgCursor_GetWork()->status & SLGCURSOR_STATUS_MOVE_RECORD);
    EXPECT_EQ(SlgCursor_GetWork()->move_gpos, P(5, 5));

    SlgUnit_MoveAreaDispSwitch_ForRemove(me, 0, 2);
    EXPECT_EQ(SlgUnit_GetMoveAreaInfo(me), nullptr);
    EXPECT_EQ(SlgUnit_GetUnitWork(me)->unite_boot_area, nullptr);
    EXPECT_FALSE(SlgCursor_GetWork()->status & SLGCURSOR_STATUS_MOVE_RECORD);
}

// The big unit covers (3, 3) to (4, 4), four of the six cells, yet must appear once. The cell (6,
// 6) is empty and adds nothing. Check 0 takes both sides, 1 the partners of the asking unit and 2
// its foes.
TEST_F(UnitArea, UnitsInAnAreaAreListedOnceEvenWhenTheyCoverSeveralCells) {
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(8, 8));
    const int big = AddUnit(SLGUNIT_TYPE_ENEMY, P(3, 3), SLG_UNIT_SIZE_BIG);
    const int ally = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    for (SLGGRID_POS p : {P(3, 3), P(3, 4), P(4, 3), P(4, 4), P(5, 5), P(6, 6)}) area->pos[area->pos_nums++] = p;
    // The callee is given no length, so the table must have room for all units that can exist at
    // once, which is 79.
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
    // With the cursor at (4, 4) the single offset (1, 1) means the cell (5, 5), where the ally
    // stands.
    area->pos_nums = 1;
    area->pos[0] = P(1, 1);
    const SLGGRID_POS cursor = P(4, 4);
    SlgCursor_SetPos(&cursor);
    EXPECT_EQ(SlgUnit_GetAreaUnit(me, area, table, 0), 1);
    EXPECT_EQ(table[0], ally);
    EXPECT_EQ(SlgUnit_GetAreaUnit(me, nullptr, table, 0), 0);
    SlgGrid_ResetAreaInfo(area);
}

TEST_F(UnitArea, TheAIsAttackBySideKeepsThatSideAndPointsAtTheLastFoeThere) {
    const int me = AddUnit(SLGUNIT_TYPE_ENEMY, P(4, 4), SLG_UNIT_SIZE_BIG);
    // Shape 3 around the base cell (4, 4). The unit reaches down to row 5, so (6, 4) lies on its
    // south side and the other two cells on its north side.
    cf.attack_area[me] = 3;   // (3, 5), (3, 4), (6, 4)
    const int foe_a = AddUnit(SLGUNIT_TYPE_PLAYER, P(3, 5));
    const int foe_b = AddUnit(SLGUNIT_TYPE_PLAYER, P(3, 4));
    AddUnit(SLGUNIT_TYPE_PLAYER, P(6, 4));
    SlgUnit_AttackAreaDispSwitchForAIByDir(me, SLG_DIR_NORTH, 1);
    const SLGGRID_AREAINFO* area = SlgUnit_GetAttackAreaInfo(me);
    ASSERT_NE(area, nullptr);
    // The south cell is dropped although a foe stands on it, which leaves two of the three cells.
    EXPECT_EQ(area->pos_nums, 2);
    EXPECT_EQ(*SlgCursor_GetPos(), P(3, 4));   // the last foe on the kept cells
    SlgUnit_AttackAreaDispSwitch(me, 0);

    // Only partners there: the first of them.
    SlgUnit_GetUnitWork(foe_a)->unit_type = SLGUNIT_TYPE_ENEMY;
    SlgUnit_GetUnitWork(foe_b)->unit_type = SLGUNIT_TYPE_ENEMY;
    SlgUnit_AttackAreaDispSwitchForAIByDir(me, SLG_DIR_NORTH, 1);
    EXPECT_EQ(*SlgCursor_GetPos(), P(3, 5));
    SlgUnit_AttackAreaDispSwitch(me, 0);
    // The west side holds no cell of the shape.
    SlgUnit_AttackAreaDispSwitchForAIByDir(me, SLG_DIR_WEST, 1);
    // An empty side still leaves an area held, with no cells in it, so the slot has to be given
    // back like any other.
    EXPECT_EQ(SlgUnit_GetAttackAreaInfo(me)->pos_nums, 0);
    SlgUnit_AttackAreaDispSwitch(me, 0);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(UnitArea, TheTalkAreaListsPartnersAroundAndPointsTheOffsetCursorAtTheFirst) {
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    AddUnit(SLGUNIT_TYPE_ENEMY, P(4, 5));
    const int east = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 6));
    const int west = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 4));
    // The enemy to the north is not among the talkers, so that side stays out of the area and the
    // cursor cannot turn there.
    cf.talkers = {east, west};
    const SLGGRID_POS at = P(5, 5);
    SlgCursor_SetPos(&at);
    // Locked beforehand, so that the 0 read after switching on proves the call unlocked the
    // cursor. Switching off leaves it locked again.
    SlgCursor_LockSwitch(1);
    SlgUnit_TalkAreaDispSwitch(me, 1);
    const SLGGRID_AREAINFO* talk = SlgUnit_GetUnitWork(me)->talk_area;
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(talk->pos_nums, 2);
    EXPECT_EQ(talk->pos[0], P(5, 4));   // direction order: west before east
    EXPECT_EQ(talk->draw_color, 12);
    EXPECT_EQ(SlgCursor_GetWork()->bLock, 0);
    // No button is down in this frame; the cursor moves because the switch already set the
    // direction of the first partner.
    Frame();
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 4));
    cf.push = 0x1000;   // north holds no partner: refused
    Frame();
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 4));
    cf.push = 0x2000;
    Frame();
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 6));

    SlgUnit_TalkAreaDispSwitch(me, 0);
    EXPECT_EQ(SlgUnit_GetUnitWork(me)->talk_area, nullptr);
    // Leaving offset mode takes the cursor back to the cell it was centred on, not the partner it
    // last pointed at.
    EXPECT_EQ(*SlgCursor_GetPos(), P(5, 5));
    EXPECT_EQ(SlgCursor_GetWork()->bLock, 1);
    EXPECT_EQ(SlgCursor_GetWork()->mode, 0);
    EXPECT_EQ(UsedSlots(), 0);
}

}  // namespace

namespace {

TEST_F(UnitArea, CursorLimitsOfTheRuneUseArea) {
    Runes();
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me);
    w->magic_use_area = Area({P(5, 6), P(5, 7), P(4, 6)});
    const SLGCURSOR_WORK* c = SlgCursor_GetWork();
    // One row per way of limiting the cursor. The expected values are the unit whose extra reach
    // is added (-1 for none), the area type of that reach (-2 means it is not checked), the cursor
    // mode (1 is offset mode) and the lock afterwards.
    struct Case {
        const char* what;
        int magic;
        bool by_dir;
        int type;
        bool limited;
        int limit_unit, limit_type, mode, lock;
    } cases[] = {
        {"attack reach", 5, false, SLGUNIT_TYPE_PLAYER, true, me, -2, 0, 1},
        {"attack reach by direction", 5, true, SLGUNIT_TYPE_PLAYER, true, -1, -1, 1, 0},
        {"rune 93", 93, false, SLGUNIT_TYPE_PLAYER, true, -1, -1, 1, 0},
        {"the rune's cursor area", 6, false, SLGUNIT_TYPE_PLAYER, true, me, 17, 0, 1},
        {"an element rune", 7, false, SLGUNIT_TYPE_PLAYER, false, -1, -1, 0, 1},
        {"not a player's unit", 6, false, SLGUNIT_TYPE_ENEMY, false, -1, -1, 0, 1},
    };
    // The rows share one unit and one cursor, so each on-call is followed by an off-call and any
    // state left behind would show up in the next row.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        cf.dir_mode.clear();
        if (k.by_dir) cf.dir_mode.insert(me);
        w->unit_type = static_cast<s8>(k.type);
        // Starting from locked makes the lock column meaningful: the rows that enter offset mode
        // unlock the cursor, the others leave the lock alone.
        SlgCursor_LockSwitch(1);
        SlgUnit_SetCursorLimitMagicUseArea(me, k.magic, 1);
        EXPECT_EQ(c->area_limit != nullptr, k.limited);
        if (c->area_limit) {
            EXPECT_EQ(c->area_limit->pos_nums, 3);
        }
        EXPECT_EQ(c->add_limit_index, k.limit_unit);
        if (k.limit_type != -2) {
            EXPECT_EQ(c->add_limit_area, k.limit_type);
        }
        EXPECT_EQ(c->mode, k.mode);
        if (k.mode) {
            EXPECT_EQ(c->base_gpos, P(5, 5));
        }
        EXPECT_EQ(c->bLock, k.lock);
        const bool player = k.type == SLGUNIT_TYPE_PLAYER;
        // Jumping between units is offered for a player's unit, even where an element rune sets no
        // limit. The enemy row gets neither jump mode nor limit.
        EXPECT_EQ((c->status & SLGCURSOR_STATUS_UNIT_CURSOR) != 0, player);
        EXPECT_EQ((c->status & SLGCURSOR_STATUS_ATR_TABLE) != 0, player && k.magic == 7);
        SlgUnit_SetCursorLimitMagicUseArea(me, k.magic, 0);
        EXPECT_EQ(c->area_limit, nullptr);
        EXPECT_EQ(c->mode, 0);
        // The attribute table's flag is not in this mask, but the enemy row that follows the
        // element rune expects it to be clear.
        EXPECT_EQ(c->status & (SLGCURSOR_STATUS_AREA_LIMIT | SLGCURSOR_STATUS_UNIT_CURSOR), 0);
    }
    Drop(w->magic_use_area);
    EXPECT_EQ(UsedSlots(), 0);
}

TEST_F(UnitArea, CursorLimitsOfTheRuneEffectAttackAndUniteAreas) {
    Runes();
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me);
    w->magic_effect_area = Area({P(5, 7), P(5, 8)});
    const SLGCURSOR_WORK* c = SlgCursor_GetWork();
    // Aimed by direction, the cursor leaves offset mode where it stands.
    const SLGGRID_POS base = P(5, 5), aim = P(5, 6);
    // Offset mode is set first and the cell second, so the cursor stands on the aimed cell while
    // its base is still the unit's cell.
    SlgCursor_SetOffsetCursorMode(&base);
    SlgCursor_SetPos(&aim);
    SlgCursor_LockSwitch(1);
    cf.dir_mode = {me};
    SlgUnit_SetCursorLimitMagicEfctArea(me, 5, 1);
    EXPECT_EQ(c->mode, 0);
    // Unlike ResetOffsetCursorMode, which takes the cursor back to its base (5, 5), this switch
    // must keep the aim.
    EXPECT_EQ(*SlgCursor_GetPos(), aim);
    EXPECT_EQ(c->bLock, 0);
    ASSERT_NE(c->area_limit, nullptr);
    EXPECT_EQ(c->area_limit->pos_nums, 2);
    EXPECT_EQ(c->add_limit_index, -1);
    SlgUnit_SetCursorLimitMagicEfctArea(me, 5, 0);
    // Not by direction: offset mode stays.
    cf.dir_mode.clear();
    SlgCursor_SetOffsetCursorMode(&base);
    SlgUnit_SetCursorLimitMagicEfctArea(me, 5, 1);
    EXPECT_EQ(c->mode, 1);
    // Rune 5 gets no extra reach for its effect area, although its use area takes the unit's.
    EXPECT_EQ(c->add_limit_index, -1);
    SlgUnit_SetCursorLimitMagicEfctArea(me, 5, 0);
    SlgUnit_SetCursorLimitMagicEfctArea(me, 6, 1);
    EXPECT_EQ(c->add_limit_index, me);
    // The effect area asks with range 1, so the key is 61 and the type 18; the use area asks with
    // range 0 and gets 17.
    EXPECT_EQ(c->add_limit_area, 18);
    SlgUnit_SetCursorLimitMagicEfctArea(me, 6, 0);
    Drop(w->magic_effect_area);

    // The attack area: by direction an offset cursor around the unit.
    w->attack_area = Area({P(4, 5), P(6, 5)});
    cf.dir_mode = {me};
    SlgUnit_SetCursorLimitAttackArea(me, 1);
    EXPECT_EQ(c->mode, 1);
    // The limit call enters offset mode by itself here, centred on the unit, and the off-call
    // leaves it again.
    EXPECT_EQ(c->base_gpos, base);
    EXPECT_EQ(c->add_limit_index, -1);
    EXPECT_NE(c->status & SLGCURSOR_STATUS_UNIT_CURSOR, 0);
    SlgUnit_SetCursorLimitAttackArea(me, 0);
    EXPECT_EQ(c->mode, 0);
    cf.dir_mode.clear();
    SlgUnit_SetCursorLimitAttackArea(me, 1);
    EXPECT_EQ(c->mode, 0);
    EXPECT_EQ(c->add_limit_index, me);
    SlgUnit_SetCursorLimitAttackArea(me, 0);
    Drop(w->attack_area);

    // Unite areas take the cursor area type of the unite attack's rune.
    cf.unite_magic = 6;
    SlgUnit_SetCursorLimitUniteUseArea(me, 3, 1);
    // Without an area there is nothing to limit the cursor to, yet jumping between units is still
    // switched on.
    EXPECT_EQ(c->area_limit, nullptr) << "no unite use area held";
    EXPECT_NE(c->status & SLGCURSOR_STATUS_UNIT_CURSOR, 0);
    w->unite_use_area = Area({P(5, 6)});
    SlgUnit_SetCursorLimitUniteUseArea(me, 3, 1);
    EXPECT_EQ(c->add_limit_area, 17);
    SlgUnit_SetCursorLimitUniteUseArea(me, 3, 0);
    w->unite_effect_area = Area({P(5, 6)});
    SlgUnit_SetCursorLimitUniteEfctArea(me, 3, 1);
    // The unite effect area asks with range 0 like the unite use area, so the type is 17 and not
    // the 18 of a rune's own effect area.
    EXPECT_EQ(c->add_limit_area, 17);
    EXPECT_EQ(c->add_limit_index, me);
    SlgUnit_SetCursorLimitUniteEfctArea(me, 3, 0);
    EXPECT_EQ(c->area_limit, nullptr);
    Drop(w->unite_use_area);
    Drop(w->unite_effect_area);
    EXPECT_EQ(UsedSlots(), 0);
}

// The second argument picks the area: 0 the rune's effect area, 1 the unite effect area, 2 the
// attack area, 3 and 4 the use area. The steps build on each other, since the areas are changed in
// place and not reset between checks.
TEST_F(UnitArea, WhetherAUnitStandsInTheActiveUnitsAreas) {
    Runes();
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    const int foe = AddUnit(SLGUNIT_TYPE_ENEMY, P(5, 7));
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me);
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 2, 0), 0) << "no active unit";
    cf.active = me;
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 4, 6), 1) << "no use area: in it";
    // Types 3 and 4 differ here: with no use area held, 3 answers no where 4 answers yes.
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 3, 6), 0);
    w->magic_use_area = Area({P(5, 6), P(5, 7), P(4, 6)});
    w->magic_effect_area = Area({P(5, 7), P(5, 8)});
    // The aim (5, 7) is one of the use area's cells, which the checks on the effect and use areas
    // with rune 6 rely on.
    w->magic_effect_area->base_pos = P(5, 7);
    w->attack_area = Area({P(5, 6)});
    struct Case {
        const char* what;
        int type, magic, want;
    } cases[] = {
        {"effect area", 0, 6, 1},       {"use area", 3, 6, 1},      {"use area", 4, 6, 1},
        {"element rune", 3, 7, 1},      {"attack area", 2, 6, 0},   {"unknown type", 5, 6, 0},
        {"rune effect as unite", 1, 6, 1},
    };
    // The foe stands on (5, 7), which the use and effect areas hold and the attack area does not.
    // Type 1 still finds it, because with no unite effect area the rune's is used.
    for (const Case& k : cases) EXPECT_EQ(SlgUnit_IsUnitInArea(foe, k.type, k.magic), k.want) << k.what;
    // The effect area aimed outside the use area.
    w->magic_effect_area->base_pos = P(5, 9);
    // The foe is still on an effect cell; the answer turns to 0 because the aim (5, 9) is not in
    // the use area.
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 0, 6), 0);
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 3, 6), 0);
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 3, 5), 1) << "attack reach: the aim is not checked";
    w->magic_use_area->bFollowCursor = 1;
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 4, 5), 0) << "a use area following the cursor";
    w->magic_effect_area->bFollowCursor = 1;
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 0, 6), 0) << "an effect area following the cursor";
    // A unite effect area comes before the rune's.
    w->unite_effect_area = Area({P(5, 8)});
    // The unite area holds (5, 8) alone, so the foe on (5, 7) is now outside, although type 1
    // found it through the rune's area before.
    EXPECT_EQ(SlgUnit_IsUnitInArea(foe, 1, 6), 0);
    Drop(w->magic_use_area);
    Drop(w->magic_effect_area);
    Drop(w->attack_area);
    Drop(w->unite_effect_area);
}

TEST_F(UnitArea, AnEffectAreaIsUsableWhenItHoldsAFoe) {
    const int me = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 5));
    const int ally = AddUnit(SLGUNIT_TYPE_PLAYER, P(5, 7));
    AddUnit(SLGUNIT_TYPE_ENEMY, P(5, 8));
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me);
    EXPECT_EQ(SlgUnit_EfctAreaUnitCheck(me, 0, 0), 0) << "no area";
    // Holds the partner on (5, 7) and the foe on (5, 8); the foe is what makes it usable.
    w->magic_effect_area = Area({P(5, 7), P(5, 8)});
    w->magic_use_area = Area({P(5, 6)});
    // With unite number 0 the cursor's cell does not matter, so none has been set yet.
    EXPECT_EQ(SlgUnit_EfctAreaUnitCheck(me, 0, 0), 1);
    EXPECT_EQ(SlgUnit_EfctAreaUnitCheck(me, 0, 1), 1) << "no unite area: the rune's";
    EXPECT_EQ(SlgUnit_EfctAreaUnitCheck(me, 0, 2), 0);
    // Unite attack 31 also needs the cursor in the use area.
    const SLGGRID_POS out = P(1, 1), in = P(5, 6);
    // The use area is the single cell (5, 6). From (1, 1) the check fails even though the effect
    // area still holds a foe.
    SlgCursor_SetPos(&out);
    EXPECT_EQ(SlgUnit_EfctAreaUnitCheck(me, 31, 0), 0);
    SlgCursor_SetPos(&in);
    EXPECT_EQ(SlgUnit_EfctAreaUnitCheck(me, 31, 0), 1);
    w->unite_effect_area = Area({P(5, 7)});   // a partner only
    // Once a unite effect area is held there is no falling back to the rune's area, which would
    // have offered the foe.
    EXPECT_EQ(SlgUnit_EfctAreaUnitCheck(me, 0, 1), 0);
    // Confirms that the partner really stands on that cell, so the 0 above comes from its side and
    // not from an empty cell.
    EXPECT_EQ(SlgUnit_GetUnitIndex(&w->unite_effect_area->pos[0]), ally);
    EXPECT_EQ(SlgUnit_EfctAreaUnitCheck(60, 0, 0), 0) << "no unit record";
    Drop(w->magic_use_area);
    Drop(w->magic_effect_area);
    Drop(w->unite_effect_area);
}

}  // namespace
