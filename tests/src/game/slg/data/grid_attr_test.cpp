// Grid element attributes: change rules and refusals, lifetimes counted in
// unit turns with their saturation, countdown and reset, counts, grid
// statuses of the unit on a changed cell, and the suspend copy.
#include <cstring>

#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "tests/src/game/slg/data/data_fixture.h"

namespace {

// The ten units stand along row 11, so the cells the tests change elsewhere are empty unless a
// test puts a unit there itself.
class GridAttr : public Battle {
protected:
    void SetUp() override {
        Battle::SetUp();
        Grid(12, 12);
        // Ten fighters in the battle: a change of n turns lasts 10 n unit turns.
        for (int i = 0; i < 10; i++) Unit(40 + i, 11, i);
    }
    // Dereferences the result at once, so pass only cells on the map. Being a reference, it shows
    // the cell's present state on each read.
    const SLGGRID_ATR& Atr(int v, int h) {
        const SLGGRID_POS p = P(v, h);
        return *SlgGrid_GetGridAttributeInfo(&p);
    }
    // turn counts whole turns, with -1 for a lasting change. The result is 1 only when the cell
    // takes another attribute; a longer lifetime for the same one still gives 0.
    int Change(int v, int h, int type, int turn) {
        const SLGGRID_POS p = P(v, h);
        return SlgGrid_ChangeGridAttribute(&p, type, turn);
    }
};

TEST_F(GridAttr, ASameAttributeOnlyExtendsAndLastingBeatsTimed) {
    EXPECT_EQ(Change(3, 3, 1, 2), 1);
    EXPECT_EQ(Atr(3, 3).turn, 20);
    EXPECT_EQ(Atr(3, 3).change, 1);
    struct Step {
        int turn, want;
    };
    // Each step starts from what the one before left: 3 turns raise 20 to 30, 1 turn (10) is
    // shorter and ignored, -1 makes the change lasting, and neither 5 turns nor another -1 alters
    // that.
    for (const Step s : {Step{3, 30}, Step{1, 30}, Step{-1, -1}, Step{5, -1}, Step{-1, -1}}) {
        EXPECT_EQ(Change(3, 3, 1, s.turn), 0) << "the cell already has the attribute";
        EXPECT_EQ(Atr(3, 3).turn, s.want) << "after turn " << s.turn;
    }
    EXPECT_EQ(Change(3, 3, 5, 1), 1) << "another attribute replaces a lasting one";
    EXPECT_EQ(Atr(3, 3).turn, 10);
}

TEST_F(GridAttr, ATimedChangeRunsOutAfterItsUnitTurnsAndLongCountsSaturate) {
    Change(3, 3, 1, 2);
    // 13 turns of ten units make 130. Wrapped into a signed byte that would read -126, a negative
    // count, so it has to stop at 127.
    Change(4, 4, 2, 13);
    EXPECT_EQ(Atr(4, 4).turn, 127) << "130 unit turns do not fit the cell's count: kept at 127, not lasting";
    // Every call counts down all changed cells, so (3, 3) and (4, 4) age together. After 20 calls
    // the count of 20 is used up, but the type goes only with the next call.
    for (int end = 1; end <= 20; end++) _slggrid_atr_exec(nullptr);
    EXPECT_EQ(Atr(3, 3).type, 1);
    EXPECT_EQ(Atr(3, 3).change, 0) << "the mark lives until the next turn end";
    _slggrid_atr_exec(nullptr);
    EXPECT_EQ(Atr(3, 3).type, 0) << "default again at the 21st turn end";
    // Goes on from the 21 calls already made: the 127th uses up the count of (4, 4) and the 128th,
    // below, clears its type.
    for (int end = 22; end <= 127; end++) _slggrid_atr_exec(nullptr);
    EXPECT_EQ(Atr(4, 4).type, 2);
    _slggrid_atr_exec(nullptr);
    EXPECT_EQ(Atr(4, 4).type, 0);
    Change(5, 5, 3, -1);
    // More calls than the highest count of 127, so a lasting change that was counted down at all
    // would be gone by now.
    for (int end = 0; end < 300; end++) _slggrid_atr_exec(nullptr);
    EXPECT_EQ(Atr(5, 5).type, 3);
}

TEST_F(GridAttr, SomeCellsAndUnitsKeepTheirAttribute) {
    const SLGGRID_POS water = P(6, 6);
    SlgGrid_SetGridKind(&water, SLG_MAP_TYPE_WATER);
    EXPECT_EQ(Change(6, 6, 1, 1), 0);
    EXPECT_EQ(Change(-1, 0, 1, 1), 0);
    // 80 is the first index past the 80 by 80 grid, as -1 is the last one before it.
    EXPECT_EQ(Change(80, 0, 1, 1), 0);
    monster[60].model_id = 168;   // carries fire
    // An edit of the fixture's monster list reaches the game only through LoadTables, so this
    // comes before the unit is made.
    LoadTables(chara, monster);
    const int carrier = Unit(Monster(60, 1), 8, 8, 1);
    const SLGGRID_POS at = P(8, 8);
    EXPECT_EQ(Change(8, 8, 5, -1), 0) << "the carrier keeps its element under it";
    // The unit's own change is allowed where an outside one is refused, and it is lasting. That is
    // why even the same type with a turn count gives 0 below.
    EXPECT_EQ(SlgGrid_ChangeGridAttributeByUnit(carrier, &at), 1);
    EXPECT_EQ(Atr(8, 8).type, 1);
    EXPECT_EQ(Atr(8, 8).turn, -1);
    EXPECT_EQ(Change(8, 8, 1, 2), 0);
    EXPECT_EQ(SlgGrid_GetGridAttributeNums(1), 1);
    EXPECT_EQ(SlgGrid_GetGridAttributeNums(0), 0) << "cells without element are not counted";
}

TEST_F(GridAttr, AChangeUnderAUnitGivesItsGridStatusAndTheTurnEndEffect) {
    chara[30].have_attribute = SLGGRID_ATTRIBUTE_TYPE_WATER;
    LoadTables(chara, monster);
    const int u = Unit(30, 2, 2);
    SlgUnit_InitGridStatus(u);
    EXPECT_EQ(SlgUnit_CheckStatus2(u, SLG_STATUS_GRID_GOOD | SLG_STATUS_GRID_BAD), 0u);
    EXPECT_EQ(Change(2, 2, 5, 1), 1);
    // The mask of all bits makes this an exact comparison: the good status is there and nothing
    // else. Below it also proves that the bad status replaced the good one and did not join it.
    EXPECT_EQ(SlgUnit_CheckStatus2(u, ~0ull), SLG_STATUS_GRID_GOOD);
    EXPECT_NE(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_GRID_RECOVER), 0);
    EXPECT_EQ(Change(2, 2, 4, 1), 1);
    EXPECT_EQ(SlgUnit_CheckStatus2(u, ~0ull), SLG_STATUS_GRID_BAD);
    EXPECT_NE(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_GRID_DAMAGE), 0);
    // One call clears both sides of a change, the cell's mark and the unit's turn flags.
    SlgGrid_ResetGridAttributeChangeFlag();
    EXPECT_EQ(SlgUnit_CheckTurnFlag(u, SLG_TURN_FLAG_GRID_DAMAGE | SLG_TURN_FLAG_GRID_RECOVER), 0);
    EXPECT_EQ(Atr(2, 2).change, 0);
    const SLGGRID_POS p = P(2, 2);
    SlgGrid_ResetGridAttribute(&p);
    EXPECT_EQ(SlgUnit_CheckStatus2(u, ~0ull), 0u) << "back on plain ground";
}

TEST_F(GridAttr, ResumingRestoresOnlyCellsThatWereStillChanged) {
    Change(1, 1, 1, 3);
    Change(1, 2, 2, -1);
    SlgGrid_MakeSuspendData();
    // The saved copy has 80 cells to a row whatever the size of the map, so cell (1, 3) is at 1 *
    // 80 + 3 even on this 12 by 12 one.
    SLGGRID_ATR saved[80 * 80];
    std::memcpy(saved, SlgSavedataGetGrid()->data, sizeof saved);
    EXPECT_EQ(saved[1 * 80 + 1].type, 1);
    EXPECT_EQ(saved[1 * 80 + 1].turn, 30);
    // A card image naming an element the game does not know.
    saved[1 * 80 + 3] = {9, 0, -1, 0};
    // Only (1, 3) differs from what was saved, so the cells below come back from the game's own
    // copy.
    std::memcpy(SlgSavedataGetGrid()->data, saved, sizeof saved);
    SlgGrid_Init();   // the battle map set up again
    Grid(12, 12);
    SlgGrid_ResumeData();
    EXPECT_EQ(Atr(1, 1).type, 1);
    EXPECT_EQ(Atr(1, 1).turn, 30);
    // Type and remaining count come back, but the mark of a fresh change does not.
    EXPECT_EQ(Atr(1, 1).change, 0);
    EXPECT_EQ(Atr(1, 2).type, 2);
    EXPECT_EQ(Atr(1, 3).type, 0);
    EXPECT_EQ(Atr(2, 2).type, 0);
}

}  // namespace
