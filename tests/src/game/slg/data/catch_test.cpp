// Flank and element rules: the catch table with its diagonals, large
// targets, the invalid-direction flag, element relations, the element under
// a footprint and carried elements.
#include <vector>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/slg/data/data_fixture.h"

namespace {

// Fixture that gives kinds 40 to 43 one special trait apiece and then offers two helpers, one for
// monsters with an element of their own and one for painting cells. The base SetUp has already
// loaded the plain sample tables, so the edited records take effect only through the second load
// here, which must come before a monster is created from them.
class Catch : public Battle {
protected:
    void SetUp() override {
        Battle::SetUp();
        monster[40].model_size = 1;       // 2 x 2
        monster[41].flag = 0x80;          // no facing
        monster[42].model_id = 168;       // carries fire
        monster[43].type_flag = 0x2000;   // flies
        LoadTables(chara, monster);
        Grid(10, 10);
    }
    // Returns the unit index, not the monster id. The element goes onto the freshly attached
    // monster because a new slot stores none of its own, and a kind's record would not show the
    // value a test asks for.
    int Mon(int kind, int v, int h, int dir, int element) {
        const int id = Monster(kind, 1);
        SlgMonster_SetHaveAttribute(id, element);
        return Unit(id, v, h, 1, dir);
    }
    // Writes the element straight into the live grid. Cells not listed keep what an earlier call
    // gave them, so successive calls within a test build on one another.
    void Cells(std::initializer_list<std::pair<SLGGRID_POS, int>> cells) {
        for (const auto& c : cells) SlgGrid_GetGridAttributeInfo(&c.first)->type = static_cast<s8>(c.second);
    }
};

TEST_F(Catch, TheTargetsFacingDecidesFrontSideOrBack) {
    const int t = Unit(30, 4, 4);
    const int s = Unit(31, 5, 4);
    struct Case {
        int sv, sh, facing, want;
    };
    // The target stays at (4,4). A larger v lies south and a smaller h lies west, so an attacker
    // at (5,4) faces the front of a target looking south. The attacker at (3,5) is one step north
    // and one east: facing north or east gives FRONT_SIDE, south or west BACK_SIDE. Facings 7 and
    // -1 give INVALID both in line and on a diagonal.
    for (const Case c : {
             Case{5, 4, SLG_DIR_SOUTH, SLG_CATCH_FRONT}, Case{5, 4, SLG_DIR_NORTH, SLG_CATCH_BACK},
             Case{5, 4, SLG_DIR_EAST, SLG_CATCH_SIDE}, Case{5, 4, SLG_DIR_WEST, SLG_CATCH_SIDE},
             Case{4, 2, SLG_DIR_WEST, SLG_CATCH_FRONT}, Case{4, 2, SLG_DIR_EAST, SLG_CATCH_BACK},
             Case{3, 5, SLG_DIR_NORTH, SLG_CATCH_FRONT_SIDE}, Case{3, 5, SLG_DIR_SOUTH, SLG_CATCH_BACK_SIDE},
             Case{3, 5, SLG_DIR_WEST, SLG_CATCH_BACK_SIDE}, Case{3, 5, SLG_DIR_EAST, SLG_CATCH_FRONT_SIDE},
             Case{6, 2, SLG_DIR_SOUTH, SLG_CATCH_FRONT_SIDE}, Case{5, 4, 7, SLG_CATCH_INVALID},
             Case{3, 5, -1, SLG_CATCH_INVALID},
         }) {
        const SLGGRID_POS at = P(c.sv, c.sh);
        SlgUnit_SetPos(s, &at);
        // The facing is written directly into the unit work, so the out-of-range values 7 and -1
        // are stored as they are.
        SlgUnit_GetUnitWork(t)->dir = static_cast<s8>(c.facing);
        EXPECT_EQ(SlgUnit_GetCatchType(s, t), c.want) << c.sv << "," << c.sh << " facing " << c.facing;
    }
    const SLGGRID_POS far = P(6, 5);
    SlgUnit_SetPos(s, &far);
    // From (6,5) the target is two rows north and one column west; the two rows win, so the
    // direction from attacker to target is north.
    EXPECT_EQ(SlgUnit_GetCatchDir(s, t), SLG_DIR_NORTH) << "the larger offset decides";
    const SLGGRID_POS same = P(4, 4);
    // Positions and facing come from the arguments here: the attacker really stands at (6,5) and
    // the last case left the target's own facing at -1, which would give INVALID.
    EXPECT_EQ(SlgUnit_GetCatchTypeByPos(s, t, &same, &same, SLG_DIR_EAST), SLG_CATCH_FRONT)
        << "equal cells count as west of the attacker";
}

TEST_F(Catch, ALargeTargetIsCaughtInLineAndAFacelessOneAlwaysFromBehind) {
    const int big = Mon(40, 4, 4, SLG_DIR_NORTH, 0);   // cells (4,4) (5,4) (4,5) (5,5)
    const int s = Unit(31, 5, 7);
    // Measured from the anchor (4,4) the attacker is off by one row and three columns, but row 5
    // belongs to the footprint, so it stands due east. That is the side of a target facing north
    // and the front of one facing east.
    EXPECT_EQ(SlgUnit_GetCatchType(s, big), SLG_CATCH_SIDE) << "in line with its lower row, not diagonal";
    SlgUnit_GetUnitWork(big)->dir = SLG_DIR_EAST;
    EXPECT_EQ(SlgUnit_GetCatchType(s, big), SLG_CATCH_FRONT);
    const int faceless = Mon(41, 1, 1, SLG_DIR_SOUTH, 0);
    const SLGGRID_POS front = P(2, 1);
    SlgUnit_SetPos(s, &front);
    // The attacker at (2,1) stands directly south of a unit facing south, which is the front for a
    // unit with a facing. The flag 0x80 overrides that.
    EXPECT_EQ(SlgUnit_GetCatchType(s, faceless), SLG_CATCH_BACK);
}

TEST_F(Catch, ElementsRelateByTheAdverseTable) {
    struct Case {
        int own, element, want;
    };
    // For elements 1 to 5 the bad one is the number just before, with 1 wrapping round to 5. The
    // table is read from the own element's side, so 1 suffers from 5 while 2 is indifferent to it.
    // Being equal is not enough for GOOD: 0, 6 and -1 relate to nothing, not even to themselves.
    for (const Case c : {Case{1, 1, SU_GATR_TYPE_GOOD}, Case{1, 5, SU_GATR_TYPE_BAD}, Case{2, 1, SU_GATR_TYPE_BAD},
                         Case{2, 5, SU_GATR_TYPE_NONE}, Case{3, 2, SU_GATR_TYPE_BAD}, Case{4, 3, SU_GATR_TYPE_BAD},
                         Case{5, 4, SU_GATR_TYPE_BAD}, Case{0, 0, SU_GATR_TYPE_NONE}, Case{6, 6, SU_GATR_TYPE_NONE},
                         Case{-1, -1, SU_GATR_TYPE_NONE}}) {
        EXPECT_EQ(SlgUnit_GetAttributeAdvantage(c.own, c.element), c.want) << c.own << " to " << c.element;
    }
}

TEST_F(Catch, TheElementUnderAFootprintIsTheStrictMajorityThatMatters) {
    const int fire = Mon(40, 2, 2, 0, SLGGRID_ATTRIBUTE_TYPE_FIRE);
    const SLGGRID_POS at = P(2, 2);
    // Two cells against two is a tie, and a tie yields no element even though both 5 and 1 would
    // matter to a fire unit.
    Cells({{P(2, 2), 5}, {P(3, 2), 5}, {P(2, 3), 1}, {P(3, 3), 1}});
    EXPECT_EQ(SlgUnit_GetUnitGridAttribute(fire, &at), 0);
    EXPECT_EQ(SlgUnit_GetGridAttributeType(fire, &at), SU_GATR_TYPE_NONE);
    // Repainting one cell makes it three of element 1 against one of 5, which is a strict
    // majority.
    Cells({{P(3, 2), 1}});
    EXPECT_EQ(SlgUnit_GetUnitGridAttribute(fire, &at), 1);
    EXPECT_EQ(SlgUnit_GetGridAttributeType(fire, &at), SU_GATR_TYPE_GOOD);
    Cells({{P(2, 2), 4}, {P(3, 2), 4}, {P(2, 3), 4}, {P(3, 3), 4}});
    EXPECT_EQ(SlgUnit_GetUnitGridAttribute(fire, &at), 0) << "thunder does not matter to fire";
    // The other three cells still hold 4 from the step before.
    Cells({{P(2, 2), 11}});
    EXPECT_EQ(SlgUnit_GetUnitGridAttribute(fire, &at), 0) << "elements past 5 count but never matter";

    const int wind = Mon(0, 6, 6, 0, SLGGRID_ATTRIBUTE_TYPE_WIND);
    const SLGGRID_POS w = P(6, 6);
    Cells({{w, 1}});
    EXPECT_EQ(SlgUnit_GetGridAttributeType(wind, &w), SU_GATR_TYPE_BAD);
    Cells({{w, 5}});
    EXPECT_EQ(SlgUnit_GetGridAttributeType(wind, &w), SU_GATR_TYPE_NONE);
    // The cell still holds 5, which left this wind unit unaffected one line earlier. The status
    // replaces the ground's element with 1 for this unit, and 1 is bad for wind.
    SlgUnit_SetStatus(wind, SLG_STATUS_BODY_FIRE, 1);
    EXPECT_EQ(SlgUnit_GetAutoChangeAttribute(wind), 1);
    EXPECT_EQ(SlgUnit_GetGridAttributeType(wind, &w), SU_GATR_TYPE_BAD) << "a fire body stands on fire";
}

TEST_F(Catch, CarriedElementsFliersAndMagicValues) {
    const int carrier = Mon(42, 7, 1, 0, SLGGRID_ATTRIBUTE_TYPE_WIND);
    const SLGGRID_POS at = P(7, 1);
    // Ground of element 5 means nothing to a wind unit, so the BAD below can come only from the
    // fire that the model brings along, with no status set.
    Cells({{at, 5}});
    EXPECT_EQ(SlgUnit_GetAutoChangeAttribute(carrier), 1);
    EXPECT_EQ(SlgUnit_GetGridAttributeType(carrier, &at), SU_GATR_TYPE_BAD) << "model 168 is always on fire";
    EXPECT_EQ(SlgUnit_GetDeadMagicID(carrier), 182);
    const int flier = Mon(43, 8, 8, 0, SLGGRID_ATTRIBUTE_TYPE_WATER);
    const SLGGRID_POS f = P(8, 8);
    // Element 5 is the flier's own and would be GOOD on foot. The plain query drops it because the
    // unit is in the air, while the IgnoreAir variant still reports it.
    Cells({{f, 5}});
    EXPECT_EQ(SlgUnit_IsAirUnit(flier), 1);
    EXPECT_EQ(SlgUnit_GetGridAttributeType(flier, &f), SU_GATR_TYPE_NONE);
    EXPECT_EQ(SlgUnit_GetGridAttributeTypeIgnoreAir(flier, &f), SU_GATR_TYPE_GOOD);
    EXPECT_EQ(SlgUnit_GetUnitAttributeType(flier, 5), SU_GATR_TYPE_NONE);
    const int rider = Unit(30, 0, 0);
    // Slot 0 holds the unit's own character and slot 1 the mount; Unit() fills slot 0 alone, so
    // the mount is put in by hand.
    SlgUnit_GetUnitWork(rider)->chara[1].chara_id = 82;
    EXPECT_EQ(SlgUnit_IsAirUnit(rider), 1) << "an owl's rider flies";
    EXPECT_EQ(SlgUnit_GetMagicAttributeValue(carrier, 3, 0), 100);
    // With the last argument 1 the value is averaged with 100 in integer arithmetic: (15 + 100) /
    // 2 drops to 57 for the monster, and (100 + 100) / 2 stays at 100 for the rider.
    EXPECT_EQ(SlgUnit_GetMagicAttributeValue(carrier, 3, 1), (5 * 3 + 100) / 2);
    EXPECT_EQ(SlgUnit_GetMagicAttributeValue(rider, 3, 1), (5 * 20 + 100) / 2);
}

}  // namespace
