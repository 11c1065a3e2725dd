// The setup's member list over a small map: the first highlight, taking a
// character off, placing on a free cell or over a replaceable unit with the
// facing confirmed or cancelled, the refusals, and the unit swap rules.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/setup/slg_setup_member.h"
#include "src/game/slg/setup/slg_setup_menu.h"
#include "src/game/slg/slg_data.h"
#include "src/sys/s_step.h"
#include "tests/src/game/menu/menu_slg.h"
#include "tests/src/game/slg/setup/setup_world.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int ERROR_SE = 14, MOUNT = 77;
constexpr uint16_t PAD_RIGHT = 0x2000;

class MemberList : public MenuSlgTest {
protected:
    void SetUp() override {
        MenuSlgTest::SetUp();
        world = {};
        world.area_block = zuMalloc(sizeof(SLGGRID_AREAINFO));
        StepInit();
        for (int id = 1; id < 143 && static_cast<int>(ids.size()) < 3; id++) {
            SlgData_SetCharaFlag(id, 1, 1);
            if (SlgMenu_CheckJoinBattle(id)) {
                SlgData_SetCharaFlag(id, SLG_SETUP_FLAG_MOVE | SLG_SETUP_FLAG_CHANGE, 1);
                ids.push_back(id);
            } else {
                SlgData_SetCharaFlag(id, 1, 0);
            }
        }
        a = ids.at(0), b = ids.at(1), c = ids.at(2);
        world.area = {{1, 1}, {1, 2}, {2, 2}};
        world.default_dir[{2, 2}] = 1;
        world.units[0] = {b, MOUNT, 1, 1, 2, 0};   // b rides the mount at (1, 1) facing west
        world.cursor = {2, 2};
        menu_input.on = true;
    }
    void TearDown() override {
        zuFree(world.area_block);
        world = {};
        MenuSlgTest::TearDown();
    }
    static int Frame() { return SlgMenu_MemberList(); }
    static int LastSound() { return menu_input.sounds.empty() ? 0 : menu_input.sounds.back(); }
    static int Confirm() { return Press(Frame, true); }
    static int Cancel() { return Press(Frame, false, true); }
    static int Frames(int n) {
        int r = 0;
        for (int i = 0; i < n && r == 0; i++) r = Frame();
        return r;
    }
    // Opens the list and waits until it takes input.
    static void Open() { Frames(60); }
    static void Close() {
        Cancel();
        EXPECT_EQ(Until(Frame), 1);
        EXPECT_TRUE(MenuWindowGlobalList().empty());
    }
    static MenuWindowData* List() { return MenuWindowGlobalList().at(0); }
    static int Highlighted() { return SlgMenu_MemberListGetCharaID(List()); }
    static int Step() {
        StepLowerLevel();
        const int v = StepValue();
        StepUpperLevel();
        return v;
    }
    static void Up() {
        menu_input.push = menu_input.repeat = 0x1000;
        Frame();
        menu_input.push = menu_input.repeat = 0;
    }
    // Confirms the highlighted character and the first command.
    static void Command() {
        Confirm();
        Frames(30);
        Confirm();
    }
    void Refused(SLGGRID_POS cell) {
        Open();
        Command();
        Frames(30);
        ASSERT_EQ(Step(), 18);
        const auto before = world.units;
        world.cursor = cell;
        Confirm();
        EXPECT_EQ(LastSound(), ERROR_SE);
        EXPECT_EQ(Step(), 18);
        ASSERT_EQ(world.units.size(), before.size());
        EXPECT_EQ(world.units.begin()->second.chara, b);
        Cancel();
        Frames(30);
        Close();
    }
    std::vector<int> ids;
    int a = 0, b = 0, c = 0;
};

TEST_F(MemberList, EmptyCellHighlightsTheFirstWaitingMemberAndTakingOffKeepsTheHighlight) {
    Open();
    EXPECT_EQ(SlgMenu_GetCharaData(0), b) << "placed characters first";
    EXPECT_EQ(Highlighted(), a);
    Up();
    EXPECT_EQ(Highlighted(), b);
    EXPECT_EQ(world.cursor.v, 1) << "the grid cursor jumps to the unit";
    EXPECT_EQ(world.cursor.h, 1);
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
    world.cursor = {0, 0};
    Confirm();
    EXPECT_EQ(LastSound(), ERROR_SE) << "outside the placement area";
    EXPECT_EQ(world.units.size(), before.size());
    EXPECT_EQ(Step(), 18);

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
    world.full_from = 1;
    Refused({1, 2});
}

TEST_F(MemberList, PlaceIsGreyWithoutAFreeCellOrAReplaceableCharacter) {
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
    SlgData_SetCharaFlag(a, SLG_SETUP_FLAG_MOVE, 0);
    for (auto [i, j] : {std::pair{0, 0}, {0, 2}, {-1, 0}, {0, 1}}) {
        EXPECT_EQ(SlgMenu_UnitExchange(i, j), 0) << i << " " << j;
        for (const auto& [k, u] : swapped) EXPECT_EQ(world.units[k].v * 10 + world.units[k].h, u.v * 10 + u.h);
    }
    EXPECT_EQ(SlgSetup_GetUnitMaxNums(0), 3);
}

}  // namespace
