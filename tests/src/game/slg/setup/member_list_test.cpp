// The setup's member list over a small map: the first highlight, taking a
// character off, placing on a free cell or over a replaceable unit with the
// facing confirmed or cancelled, the refusals, and the unit swap rules.
#include "tests/src/game/slg/setup/setup_fixture.h"

namespace {

// Adds nothing to SetupTest; it gives these tests their own suite name. Each test starts with b as
// unit 0 at (1, 1), a and c waiting, and the cursor on the empty cell (2, 2).
class MemberList : public SetupTest {};

TEST_F(MemberList, EmptyCellHighlightsTheFirstWaitingMemberAndTakingOffKeepsTheHighlight) {
    Open();
    EXPECT_EQ(SlgMenu_GetCharaData(0), b) << "placed characters first";
    EXPECT_EQ(Highlighted(), a);
    Up();
    EXPECT_EQ(Highlighted(), b);
    EXPECT_EQ(world.cursor.v, 1) << "the grid cursor jumps to the unit";
    EXPECT_EQ(world.cursor.h, 1);
    // On a character already placed, the first command removes the unit; on a waiting one, as in
    // the next test, the same keys start placing.
    Command();   // take off the map
    EXPECT_TRUE(world.units.empty());
    EXPECT_EQ(Highlighted(), b);
    EXPECT_EQ(SlgMenu_GetCharaData(0), a) << "b is waiting again";
    Frames(30);
    Close();
}

TEST_F(MemberList, ReplacingAndCancellingTheFacingRestoresTheOldUnitThenPlacingMovesToTheFront) {
    Open();
    Command();   // place a
    Frames(30);
    ASSERT_EQ(Step(), 18);
    const auto before = world.units;
    // The area holds (1, 1), (1, 2) and (2, 2), so this cell is refused and the step stays at 18.
    world.cursor = {0, 0};
    Confirm();
    EXPECT_EQ(LastSound(), ERROR_SE) << "outside the placement area";
    EXPECT_EQ(world.units.size(), before.size());
    EXPECT_EQ(Step(), 18);

    // b stands here and carries the change flag from SetUp, so a takes its place while the facing
    // is still open. The count stays at one, which is why the character is compared too.
    world.cursor = {1, 1};
    Confirm();
    EXPECT_TRUE(world.Check());
    ASSERT_EQ(world.units.size(), 1u);
    EXPECT_EQ(world.units.begin()->second.chara, a) << "b replaced";
    Cancel();
    ASSERT_EQ(world.units.size(), 1u);
    const SetupWorld::Unit& back = world.units.begin()->second;
    EXPECT_EQ(back.chara, b);
    EXPECT_EQ(back.rider, MOUNT);
    // Cells are compared as v * 10 + h, so 11 is (1, 1).
    EXPECT_EQ(back.v * 10 + back.h, 11);
    EXPECT_EQ(back.dir, 2);
    EXPECT_TRUE(world.Check());
    Frames(30);
    EXPECT_EQ(Step(), 18) << "picks a cell again";

    world.cursor = {2, 2};
    Confirm();
    ASSERT_EQ(world.units.size(), 2u);
    const int u = world.Unit_At(2, 2);
    EXPECT_EQ(world.units[u].dir, 1) << "the cell's default facing";
    // The pad bit is up only during the frame inside the lambda. The wrapped camera conversion
    // returns the pad unchanged, so right turns the facing from 1 to 3.
    Press([] { menu_input.push = PAD_RIGHT; const int r = Frame(); menu_input.push = 0; return r; }, false);
    EXPECT_EQ(world.units[u].dir, 3);
    Confirm();
    EXPECT_TRUE(world.Check());
    EXPECT_EQ(SlgMenu_GetCharaData(0), a);
    EXPECT_EQ(SlgMenu_GetCharaData(1), b);
    EXPECT_EQ(Highlighted(), a);
    Frames(30);
    Close();
}

TEST_F(MemberList, PlacingOverAFixedUnitIsRefused) {
    SlgData_SetCharaFlag(b, SLG_SETUP_FLAG_CHANGE, 0);
    Refused({1, 1});
}

TEST_F(MemberList, PlacingWithAFullUnitTableIsRefused) {
    // b holds record 0, so the next free index is 1, which reaches full_from, and creation returns
    // -1.
    world.full_from = 1;
    Refused({1, 2});
}

TEST_F(MemberList, PlaceIsGreyWithoutAFreeCellOrAReplaceableCharacter) {
    // The only placement cell is taken by b, who can't be replaced once the flag is cleared.
    world.area = {{1, 1}};
    SlgData_SetCharaFlag(b, SLG_SETUP_FLAG_CHANGE, 0);
    world.cursor = {5, 5};
    EXPECT_EQ(SlgSetup_CheckSetupSpace(), 0);
    Open();
    EXPECT_EQ(Highlighted(), a);
    Confirm();
    Frames(30);
    MenuWindowData* commands = MenuWindowGlobalList().back();
    const MenuWindowDataStr* place = Texts(commands).at(0);
    EXPECT_EQ(place->msg_id, 11);
    EXPECT_TRUE(place->r == 55 && place->g == 60 && place->b == 62) << "grey";
    Confirm();
    EXPECT_EQ(LastSound(), ERROR_SE);
    EXPECT_EQ(world.units.size(), 1u);
    // Closes the command window only; Close() then cancels the list itself.
    Cancel();
    Frames(30);
    Close();
}

TEST_F(MemberList, UnitExchangeSwapsOnlyTwoMovablePartyUnits) {
    world.units[1] = {a, 0, 1, 2, 3, 0};
    world.units[2] = {c, 0, 2, 2, 1, 1};   // an enemy
    EXPECT_EQ(SlgMenu_UnitExchange(0, 1), 1);
    EXPECT_EQ(world.units[0].v * 10 + world.units[0].h, 12);
    EXPECT_EQ(world.units[0].dir, 3);
    EXPECT_EQ(world.units[1].v * 10 + world.units[1].h, 11);
    EXPECT_EQ(world.units[1].dir, 2);
    EXPECT_TRUE(world.Check());
    const auto swapped = world.units;
    // With a fixed, each pair fails for its own reason: the same unit twice, an enemy, an index
    // without a unit, and a unit that may not move.
    SlgData_SetCharaFlag(a, SLG_SETUP_FLAG_MOVE, 0);
    for (auto [i, j] : {std::pair{0, 0}, {0, 2}, {-1, 0}, {0, 1}}) {
        EXPECT_EQ(SlgMenu_UnitExchange(i, j), 0) << i << " " << j;
        for (const auto& [k, u] : swapped) EXPECT_EQ(world.units[k].v * 10 + world.units[k].h, u.v * 10 + u.h);
    }
    EXPECT_EQ(SlgSetup_GetUnitMaxNums(0), 3);
}

}  // namespace
