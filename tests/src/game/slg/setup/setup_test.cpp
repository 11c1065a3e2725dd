// The pre-battle setup over a small map: the map phase and the main menu,
// starting the battle, moving and swapping units, placing from an empty
// cell with the facing cancelled, the chapter events and the unit count.
#include "src/game/g_flag.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "tests/src/game/slg/setup/setup_fixture.h"

namespace {

// Values that Step() reads one level below the caller's step level while SetupFrame() runs the
// setup.
constexpr int WAIT0 = 3, SETUP_MAIN = 4, CHARA_SELECT = 7, CHANGE_SELECT = 9, MEMBER_SELECT = 14, MEMBER_DIR = 17;

class Setup : public SetupTest {
protected:
    // Tests the step before running a frame, so a step already reached costs none. Gives -1 if the
    // setup ends on the way and 0 if the cap runs out; callers must compare with 1, since -1 is
    // also true.
    static int FrameUntil(int step, int cap = 120) {
        for (int i = 0; i < cap; i++) {
            if (Step() == step) return 1;
            if (SetupFrame()) return -1;
        }
        return Step() == step;
    }
    // Stops at the first non-zero result and returns it; 0 means the setup was still running after
    // n frames.
    static int Run(int n) {
        int r = 0;
        for (int i = 0; i < n && r == 0; i++) r = SetupFrame();
        return r;
    }
    // Goes down one level and lets Step() go down another, so it reads the main menu's own step,
    // two levels below. The level must be restored before the next frame.
    static int MainStep() {
        StepLowerLevel();
        const int v = Step();
        StepUpperLevel();
        return v;
    }
    // From the start to the map phase through a cancel in the main menu.
    static void ToMap() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(FrameUntil(SETUP_MAIN), 1);
        // The tests wait for main menu step 4 before they press a key there. The loop itself
        // reports nothing if the cap is reached.
        for (int i = 0; i < 120 && MainStep() != 4; i++) SetupFrame();
        Press(SetupFrame, false, true);
        ASSERT_EQ(FrameUntil(WAIT0), 1);
    }
    // Start on the map, the main menu's start row: the setup ends.
    static void StartFromMap() {
        // Pause is raised for a single frame, which opens the main menu from the map.
        menu_input.pause = true;
        SetupFrame();
        menu_input.pause = false;
        for (int i = 0; i < 120 && MainStep() != 4; i++) SetupFrame();
        Key(0x4000);
        Press(SetupFrame, true);
        ASSERT_EQ(Run(120), 1);
    }
    // Sets push and repeat together for exactly one frame, then clears them so that the next frame
    // doesn't move the highlight again. 0x1000 moves up a row, 0x4000 down.
    static void Key(uint16_t pad) {
        menu_input.push = menu_input.repeat = pad;
        SetupFrame();
        menu_input.push = menu_input.repeat = 0;
    }
    // Gives the cell as v * 10 + h together with the facing, so (1, 2) facing 3 is {12, 3}. Only a
    // unit's main character is searched, not its mount; {-1, -1} means the character has no unit.
    static std::pair<int, int> CellOf(int chara) {
        for (const auto& [i, u] : world.units)
            if (u.chara == chara) return {u.v * 10 + u.h, u.dir};
        return {-1, -1};
    }
};

TEST_F(Setup, MainMenuCancelFreesTheCursorAndStartIsRefusedWithoutAPartyUnit) {
    ToMap();
    EXPECT_FALSE(world.locked);
    EXPECT_TRUE(world.shown);
    menu_input.pause = true;
    SetupFrame();
    menu_input.pause = false;
    EXPECT_EQ(Step(), SETUP_MAIN);
    EXPECT_TRUE(world.locked);
    for (int i = 0; i < 120 && MainStep() != 4; i++) SetupFrame();
    Key(0x4000);   // start the battle
    const auto units = world.units;
    // Without units no party member is on the map, so start must be refused and the menu must stay
    // at step 4. The saved copy is then put back, and the same key press ends the setup.
    world.units.clear();
    Press(SetupFrame, true);
    EXPECT_EQ(LastSound(), 15) << "the menu window's error sound";
    EXPECT_EQ(MainStep(), 4);
    world.units = units;
    Press(SetupFrame, true);
    EXPECT_EQ(Run(120), 1);
    EXPECT_FALSE(world.shown);
    EXPECT_TRUE(MenuWindowGlobalList().empty()) << "no window left";
}

TEST_F(Setup, MovingSwapsWithAMovableUnitAtOnceAndAsksAFacingOnAnEmptyCell) {
    // a stands at (1, 2) facing 3 and b at (1, 1) facing 2, so a swap shows in both cell and
    // facing.
    world.units[1] = {a, 0, 1, 2, 3, 0};
    ToMap();
    world.cursor = {1, 1};
    Press(SetupFrame, true);
    ASSERT_EQ(FrameUntil(CHARA_SELECT), 1);
    Press(SetupFrame, true);   // move
    ASSERT_EQ(FrameUntil(CHANGE_SELECT), 1);
    world.cursor = {1, 2};
    Press(SetupFrame, true);
    EXPECT_EQ(CellOf(b), std::pair(12, 3)) << "b takes a's cell and facing";
    EXPECT_EQ(CellOf(a), std::pair(11, 2));
    EXPECT_TRUE(world.Check());
    ASSERT_EQ(FrameUntil(WAIT0), 1);

    world.cursor = {1, 1};   // a now
    Press(SetupFrame, true);
    ASSERT_EQ(FrameUntil(CHARA_SELECT), 1);
    Press(SetupFrame, true);
    ASSERT_EQ(FrameUntil(CHANGE_SELECT), 1);
    // An empty cell of the area: the unit is moved there before the facing is settled, so the
    // cancel below has to bring back both the old cell and the old facing.
    world.cursor = {2, 2};
    Press(SetupFrame, true);
    EXPECT_EQ(Step(), MEMBER_DIR) << "a facing is asked";
    EXPECT_EQ(CellOf(a).first, 22);
    Press(SetupFrame, false, true);
    EXPECT_EQ(CellOf(a), std::pair(11, 2)) << "back with its facing";
    EXPECT_TRUE(world.Check());
    ASSERT_EQ(FrameUntil(CHANGE_SELECT), 1) << "the target cell is chosen again";
    EXPECT_FALSE(world.locked);
}

TEST_F(Setup, PlacingFromAnEmptyCellAndCancellingTheFacingReopensTheList) {
    ToMap();
    world.cursor = {2, 2};
    Press(SetupFrame, true);
    ASSERT_EQ(FrameUntil(MEMBER_SELECT), 1);
    MenuWindowData* list = nullptr;
    // Other windows may be open as well, so the list is taken to be the first one whose cursor is
    // a window cursor.
    for (MenuWindowData* w : MenuWindowGlobalList())
        if (w->cursor_on == WINCUR_TEX_WINDOW && !list) list = w;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SlgMenu_MemberListGetCharaID(list), b) << "placed characters first, the top highlighted";
    Key(0x4000);
    ASSERT_EQ(SlgMenu_MemberListGetCharaID(list), a);
    Press(SetupFrame, true);
    ASSERT_EQ(FrameUntil(MEMBER_DIR), 1);
    EXPECT_EQ(CellOf(a), std::pair(22, 1)) << "the cell's default facing";
    // The model is loaded once, and only for the newly created unit.
    EXPECT_EQ(world.loads, std::vector<int>{a});
    Press(SetupFrame, false, true);
    EXPECT_EQ(CellOf(a).first, -1) << "the new unit is deleted";
    ASSERT_EQ(FrameUntil(MEMBER_SELECT), 1) << "the list again";
    EXPECT_TRUE(world.Check());

    Key(0x1000);   // b, standing at (1, 1), goes to the empty cell
    // No further key is pressed before WAIT0: a character who already has a unit is moved without
    // a facing being asked, and the unit count stays at one.
    Press(SetupFrame, true);
    ASSERT_EQ(FrameUntil(WAIT0), 1);
    EXPECT_EQ(CellOf(b).first, 22);
    EXPECT_EQ(world.units.size(), 1u);
    EXPECT_TRUE(world.Check());
}

TEST_F(Setup, ChapterEventsPlayOnceEach) {
    struct Case {
        int chapter, event;
    };
    // Event 0 stands for no event, so the expected list is empty for chapters 11 and 14. Comparing
    // whole lists also catches an event loaded twice.
    for (const Case& k : {Case{11, 0}, Case{12, 816}, Case{13, 817}, Case{14, 0}}) {
        gFlagSetValue(GFLAG_CHAPTER, static_cast<u_char>(k.chapter));
        world.events.clear();
        // Puts the step machine back to its start, so each chapter runs the setup from the
        // beginning.
        StepInit();
        ASSERT_EQ(FrameUntil(SETUP_MAIN), 1) << k.chapter;
        EXPECT_EQ(world.events, k.event ? std::vector<int>{k.event} : std::vector<int>{}) << k.chapter;
        for (int i = 0; i < 120 && MainStep() != 4; i++) SetupFrame();
        Press(SetupFrame, false, true);
        ASSERT_EQ(FrameUntil(WAIT0), 1);
        // The setup is played to its end so that no window is carried into the next chapter's run.
        StartFromMap();
    }
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

// The help line counts the units still to place of the most: the smaller of
// the placement cells and the characters who may join (three here).
TEST_F(Setup, UnitMaximumIsTheSmallerOfCellsAndJoinableCharacters) {
    struct Case {
        int cells, left, most;
    };
    // b is already placed in both cases. Five cells and three characters give a most of 3 with 2
    // left; two cells give a most of 2 with 1 left.
    for (const Case& k : {Case{5, 2, 3}, Case{2, 1, 2}}) {
        world.area.clear();
        // Cells run along one row from (1, 1), so the first is always the one b stands on.
        for (int i = 0; i < k.cells; i++) world.area.push_back({1, 1 + i});
        StepInit();
        ToMap();
        SetupFrame();
        std::vector<int> numbers;
        // Only texts with a positive figure count hold a number; the expected order is the units
        // left, then the most.
        for (MenuWindowDataStr* t : Texts(SlgMenu_GetTitlebar()))
            if (t->figure > 0) numbers.push_back(t->number);
        EXPECT_EQ(numbers, (std::vector<int>{k.left, k.most})) << k.cells;
        StartFromMap();
    }
}

// What confirm on the map opens, by what stands at the cursor.
TEST_F(Setup, ConfirmOnTheMapOpensByWhatStandsThere) {
    constexpr int CHARA_INIT = 5, STATUS_OPEN = 30;
    struct Case {
        const char* name;
        int flags, rider, type;
        SLGGRID_POS cell;
        int step;
    };
    // The first four cases vary the flags, rider and type of the unit at (1, 1); the last has no
    // unit at the cursor and lies outside the area.
    const Case cases[] = {
        {"a party unit with commands", 0x60, 0, 0, {1, 1}, CHARA_INIT},
        {"a fixed member with only a rider", 0, MOUNT, 0, {1, 1}, CHARA_INIT},
        {"a fixed member with nothing to do", 0, 0, 0, {1, 1}, STATUS_OPEN},
        {"an enemy", 0x60, 0, 1, {1, 1}, STATUS_OPEN},
        {"a special object", 0x60, 0, 3, {1, 1}, WAIT0},
        {"an empty cell off the area", 0x60, 0, 0, {5, 5}, WAIT0},
    };
    ToMap();
    for (const Case& k : cases) {
        // Clears the bits first, so that flags set for the previous case don't remain.
        SlgData_SetCharaFlag(b, 0x61, 0);
        SlgData_SetCharaFlag(b, k.flags, 1);
        world.units[0].rider = k.rider;
        world.units[0].type = k.type;
        world.cursor = k.cell;
        Press(SetupFrame, true);
        EXPECT_EQ(Step(), k.step) << k.name;
        // Nothing was opened, so there is nothing to cancel. A changed type may stay, because the
        // next case sets it again.
        if (k.step == WAIT0) continue;
        // The opening step has been checked, so the unit becomes an ordinary party unit again
        // before the window is run and closed.
        world.units[0].type = 0;
        SlgData_SetCharaFlag(b, 0x61, 1);
        // Opening steps pass on by themselves: 5 leads to the command choice at 7, and 30 to 31.
        // The cancel is pressed only once that later step is reached.
        ASSERT_EQ(FrameUntil(k.step == CHARA_INIT ? CHARA_SELECT : STATUS_OPEN + 1), 1) << k.name;
        Press(SetupFrame, false, true);
        ASSERT_EQ(FrameUntil(WAIT0), 1) << k.name;
        EXPECT_FALSE(world.locked) << k.name;
    }
}

}  // namespace
