// The town: its command menu by facilities, masks and events, entering a
// facility directly by start type, leaving by Caravan, by Leave (asked) or
// for an event's mode change, and the town music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/slg_wmap/slg_wmap_town.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"

namespace {

// These are the town's own step numbers as SubStep reports them. They must follow any renumbering
// of the town's steps, or the waits below run to their cap.
enum { STEP_MENU_SELECT = 12, STEP_ITEMSHOP = 14, STEP_CLOSE_KAKUNIN = 28 };

class Town_ : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        SlgWmap_InitBGMenu();
        // Handle 0 counts as a map that is present. Tests about an absent map set -1 themselves.
        SlgWmap_SetHandle(0);
    }
    void TearDown() override {
        // The town's own windows and picture go first, while the menu system that the base fixture
        // shuts down still exists.
        SlgWmap_QuitPotch();
        SlgWmap_FreeBGMenu(0);
        SlgWmap_QuitBGMenu();
        SlgWmap_SetHandle(-1);
        TownTest::TearDown();
    }
    void Enter(int place) {
        SlgWmap_SetPlaceID(static_cast<short>(place));
        // Fills the place's facility flags, which decide the shop rows of the menu. A test that
        // changes such a flag has to do so after Enter, or this call overwrites it.
        SlgWmap_SetShopFlag(place);
    }
    // The assert ends only this helper, not the calling test. No frame runs if the menu step is
    // already current.
    void ToMenu() { ASSERT_TRUE(While(SlgWmap_TownMain, [] { return SubStep() != STEP_MENU_SELECT; })); }
    // The text ids of the menu's entries, in order.
    static std::vector<int> Entries() {
        for (MenuWindowData* w : MenuWindowGlobalList()) {
            // The menu is recognised by the right edge of its cursor window, 288. Other windows
            // are passed over, and without a match the list comes back empty.
            if (!w->cursor_window_top || w->cursor_window_top->w_end != 288) continue;
            std::vector<int> ids;
            for (MenuWindowData* c : MenuWindowList(w->cursor_window_top))
                ids.push_back(c->str_window_top ? c->str_window_top->msg_id : -1);
            return ids;
        }
        return {};
    }
    void Choose(int row) {
        // Rows are counted down from where the cursor stands, not from the top. Each DOWN needs
        // its own frame, because Frame clears the keys after the step.
        for (int i = 0; i < row; i++) Frame(SlgWmap_TownMain, false, false, DOWN);
        Frame(SlgWmap_TownMain, true);
    }
};

// Text ids of the menu's fixed entries, as Entries reads them. The bare 6 in the expected lists is
// the row that the event behind flag 514 adds at place 2.
constexpr int SHOP = 38, SMITH = 39, RUNE = 40, TALK = 42, LABYRINTH = 109, INN = 122, BAR = 123, CARAVAN = 124,
              LEAVE = 45;

struct MenuCase {
    const char* what;
    int place;
    std::vector<int> flags;
    int mask;   // a command mask bit to set, -1 none
    std::vector<int> entries;
};

TEST_F(Town_, MenuFollowsFacilitiesMasksAndEvents) {
    const MenuCase cases[] = {
        {"no facilities", 4, {}, -1, {CARAVAN, LEAVE}},
        {"leaving masked", 4, {}, SLG_WMAP_MASK_TOWNEXIT, {CARAVAN}},
        {"leaving barred by flag 35", 4, {35}, -1, {CARAVAN}},
        {"the labyrinth's place", 5, {}, -1, {SHOP, SMITH, RUNE, LABYRINTH, CARAVAN, LEAVE}},
        {"the labyrinth masked", 5, {}, SLG_WMAP_MASK_RUDA_LABYRINTH, {SHOP, SMITH, RUNE, CARAVAN, LEAVE}},
        {"inn, bar, event and rumours", 2, {514, 518, 522, 256}, -1,
         {SHOP, SMITH, RUNE, TALK, INN, BAR, 6, CARAVAN, LEAVE}},
        {"events masked", 2, {514, 518, 522}, SLG_WMAP_MASK_MAINEVENT, {SHOP, SMITH, RUNE, CARAVAN, LEAVE}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture run, so flags and the map record are cleared by hand. The
        // mask and the facility flags live in that record and are therefore set after the memset.
        gFlagInit();
        std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
        SlgWmap_SetHandle(0);
        for (int f : c.flags) gFlagSetValue(static_cast<u_int>(f), 1);
        if (c.mask >= 0) SlgWmap_SetCommandMask(c.place, c.mask);
        Enter(c.place);
        StepSetValue(0);
        ToMenu();
        EXPECT_EQ(Entries(), c.entries);
        // Leave by Caravan (always offered) to free the town.
        const std::vector<int> e = Entries();
        // Caravan's row moves with the entries above it: 0 at place 4, which has no facilities,
        // and 4 at place 5, after three shops and the labyrinth. It is looked up in the list for
        // that reason.
        Choose(static_cast<int>(std::find(e.begin(), e.end(), CARAVAN) - e.begin()));
        EXPECT_EQ(Until(SlgWmap_TownMain), 1);
    }
}

TEST_F(Town_, InnBarAndEventEntriesRunTheirOwnScreen) {
    gFlagSetValue(514, 1);
    gFlagSetValue(518, 1);
    gFlagSetValue(522, 1);
    Enter(2);
    ToMenu();
    ASSERT_EQ(Entries(), (std::vector<int>{SHOP, SMITH, RUNE, INN, BAR, 6, CARAVAN, LEAVE}));
    Choose(4);   // the bar
    // This works because the choosing frame has already left the menu step. Otherwise the wait
    // would end at once and the bar would not have run.
    ASSERT_TRUE(While(SlgWmap_TownMain, [] { return SubStep() != STEP_MENU_SELECT; }));
    EXPECT_EQ(gFlagGetValue(523), 1) << "the bar's flag";
    // Flag 519 belongs to the inn. It must stay clear to show that the row opened the bar and not
    // its neighbour.
    EXPECT_EQ(gFlagGetValue(519), 0);
    EXPECT_TRUE(Town().Logged("resume 1 0.5"));
    // The cursor is still on the bar, row 4, so a single DOWN reaches row 5.
    Choose(1);   // the town event, row 5: its question opens on No
    // Choose is pressed on every frame and so answers No when the question appears. The step is
    // tested before each press, so no press lands in the menu once it is back.
    for (int i = 0; i < 300 && SubStep() != STEP_MENU_SELECT; i++) Frame(SlgWmap_TownMain, true);
    EXPECT_EQ(gFlagGetValue(515), 0) << "declined";
}

TEST_F(Town_, StartTypeThreeOpensTheShopFirst) {
    Enter(1);
    SlgWmap_SetStartType(3);
    std::vector<int> steps;
    for (int i = 0; i < 300 && SubStep() != STEP_ITEMSHOP; i++) {
        Frame(SlgWmap_TownMain);
        // Records the step after every frame, because a menu that showed only briefly would be
        // missed by looking at the end alone.
        steps.push_back(SubStep());
    }
    ASSERT_EQ(SubStep(), STEP_ITEMSHOP);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), STEP_MENU_SELECT), 0) << "no town menu before the shop";
    EXPECT_TRUE(Town().Logged("pause 1 0.5"));
    // Cancel in the shop's menu until the town menu shows (cancel does
    // nothing there).
    for (int i = 0; i < 300 && SubStep() != STEP_MENU_SELECT; i++) Frame(SlgWmap_TownMain, false, true);
    ASSERT_EQ(SubStep(), STEP_MENU_SELECT);
    EXPECT_TRUE(Town().Logged("resume 1 0.5"));
    EXPECT_EQ(SlgWmap_GetShopMode(), -1);
}

TEST_F(Town_, CaravanEndsWithoutFadingOrReloadingTheMap) {
    // There is no map to return to, yet maps_read must stay empty below: going to the caravan does
    // not load one.
    SlgWmap_SetHandle(-1);
    Enter(4);
    ToMenu();
    EXPECT_TRUE(Town().Logged("play 1 1395"));
    Choose(0);
    EXPECT_EQ(Until(SlgWmap_TownMain), 1);
    // Start type 2 makes the world map open on the camp.
    EXPECT_EQ(SlgWmap_GetStartType(), 2);
    EXPECT_TRUE(Town().maps_read.empty());
    ASSERT_NE(SlgWmap_GetBG(), nullptr) << "the town picture stays for the caravan";
    EXPECT_EQ(SlgWmap_GetBG()->a, 128);
}

TEST_F(Town_, LeavingAsksAndReloadsAnAbsentMap) {
    SlgWmap_SetHandle(-1);
    Enter(4);
    ToMenu();
    Choose(1);
    ASSERT_TRUE(While(SlgWmap_TownMain, [] { return SubStep() != STEP_CLOSE_KAKUNIN; }));
    Frame(SlgWmap_TownMain, true);   // No, where the question opens
    ToMenu();
    // The cursor stayed on Leave after the refusal, so the row is chosen again without a DOWN.
    Frame(SlgWmap_TownMain, true);
    ASSERT_TRUE(While(SlgWmap_TownMain, [] { return SubStep() != STEP_CLOSE_KAKUNIN; }));
    Frame(SlgWmap_TownMain, false, false, LEFT);
    Frame(SlgWmap_TownMain, true);   // Yes
    EXPECT_EQ(Until(SlgWmap_TownMain), 1);
    EXPECT_EQ(Town().maps_read, std::vector<int>{320});
    // 7 is what the wrapped map read answers, so the handle comes from the reload of map 320.
    EXPECT_EQ(SlgWmap_GetHandle(), 7);
    EXPECT_EQ(SlgWmap_GetBG(), nullptr) << "the town picture is freed";
}

TEST_F(Town_, EventModeChangeLeavesWithoutAsking) {
    Enter(4);
    ToMenu();
    // With the answer queue empty, every later event check reads 2. It is set only after the menu
    // is open; the next test sets it before the first frame.
    Town().event_idle = 2;
    EXPECT_EQ(Until(SlgWmap_TownMain), 2);
    EXPECT_TRUE(Town().Logged("screen 0 1")) << "the screen fades out";
    EXPECT_TRUE(Town().maps_read.empty());
}

TEST_F(Town_, PendingModeChangeAtEntryAnswersTwoAndStays) {
    Enter(4);
    Town().event_idle = 2;
    Town().load_type = 5;
    EXPECT_EQ(Frame(SlgWmap_TownMain), 2);
    // The second call shows that the town holds its step and repeats the answer for as long as the
    // change is pending.
    EXPECT_EQ(Frame(SlgWmap_TownMain), 2);
    EXPECT_EQ(SubStep(), 1);
}

TEST_F(Town_, PlaceWithoutMusicPlaysNone) {
    Enter(22);
    // Has to follow Enter, which fills this flag. Without the item shop, Caravan is the first row
    // and Choose(0) leaves without a question.
    SlgWmap_SetTownFlag(22, SLG_WMAP_TOWN_ITEMSHOP, 0);
    ToMenu();
    // rfind with position 0 acts as a prefix test, so it catches any stream started on channel 1
    // and ignores other log lines.
    for (const std::string& s : Town().streams) EXPECT_NE(s.rfind("play 1", 0), 0u) << s;
    Choose(0);
    EXPECT_EQ(Until(SlgWmap_TownMain), 1);
}

TEST(TownPlaces, TownAndFacilityTests) {
    std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
    // The facility flags are all zero at this point, so the picture alone makes place 1 a town.
    // Place 24 becomes one only when its smith flag is set.
    EXPECT_EQ(SlgWmap_CheckTownIn(1), 1) << "a town picture";
    EXPECT_EQ(SlgWmap_CheckTownIn(24), 0);
    SlgWmap_SetTownFlag(24, SLG_WMAP_TOWN_SMITH, 2);
    EXPECT_EQ(SlgWmap_CheckTownIn(24), 1);
    SlgWmap_SetShopFlag(13);
    EXPECT_EQ(SlgWmap_GetTownFlag(13, SLG_WMAP_TOWN_ITEMSHOP), 8);
    EXPECT_EQ(SlgWmap_GetTownFlag(13, SLG_WMAP_TOWN_SMITH), 4);
    EXPECT_EQ(SlgWmap_GetTownFlag(13, SLG_WMAP_TOWN_RUNEMASTER), 8);
    // The 3 is there to be overwritten: SetShopFlag must write 0 for a place without shops and not
    // leave the old value.
    SlgWmap_SetTownFlag(0, SLG_WMAP_TOWN_ITEMSHOP, 3);
    SlgWmap_SetShopFlag(0);
    EXPECT_EQ(SlgWmap_GetTownFlag(0, SLG_WMAP_TOWN_ITEMSHOP), 0);
    EXPECT_EQ(SlgWmap_CheckRudaLabyrinth(5), 1);
    EXPECT_EQ(SlgWmap_CheckRudaLabyrinth(4), 0);
}

}  // namespace
