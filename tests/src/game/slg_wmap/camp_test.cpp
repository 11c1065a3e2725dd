// The camp: its level by companions, the command rows by place, mask and
// flag, and the ways out: the town, the camp event with the end command,
// and a load in the system menu.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_camp.h"
#include "src/game/slg_wmap/slg_wmap_camp_party.h"
#include "src/game/slg_wmap/slg_wmap_camp_party_unite.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/slg_wmap/slg_wmap_town.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_wmap/wmap_input.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "tests/support/menu_harness.h"
#include "tests/support/slg_tables.h"

namespace {

constexpr u16 PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;
constexpr int TOWN_PLACE = 2, NO_TOWN_PLACE = 25;

class Camp : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        for (int kind : {84, 85, 87, 88, 90, 91, 92, 93, 94}) AddLayout(kind, MenuLayoutData(1, 8, 8));
        tables.Start(false);
        wmap_in = WmapInput{};
        StepInit();
        gEventSubInit();
        for (int f : {32, 35}) gFlagSetValue(f, 0);
        std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
        SlgWmap_SetPlaceID(TOWN_PLACE);
        SlgWmap_SetShopFlag(TOWN_PLACE);
        for (int r = 0; r < SLG_WMAP_ROUTE_MAX; r++) SlgWmap_SetRouteFlag(r, SLG_WMAP_ROUTE_PASSAGE);
        for (int p : {1, 2}) SlgWmap_SetPlaceFlag(p, SLG_WMAP_PLACE_DONE);
        SlgWmap_SetDate(1, 1, 1);
        OpenCamp();
    }
    // The world map opened on the camp, which has not run yet.
    void OpenCamp() {
        SlgWmap_SetStartType(2);
        for (int i = 0; i < 100 && (i == 0 || SlgWmap_GetMainStep() != STEP_WMAP_CAMP_MAIN); i++) {
            SlgWmap_Main();
            Frames(1);
        }
        ASSERT_EQ(SlgWmap_GetMainStep(), STEP_WMAP_CAMP_MAIN);
    }
    void TearDown() override {
        if (ResetFuncIsAttached(slg_wmap_work_free)) {
            ResetFuncTini();
            MenuWindowSystemInit();
        }
        tables.Stop();
        MenuTest::TearDown();
    }
    SlgTableSet tables;
    // One frame of the camp one step level below the map, as the map runs it.
    int Frame() {
        StepLowerLevel();
        const int r = SlgWmap_CampMain();
        StepUpperLevel();
        Frames(1);
        wmap_in.choose = wmap_in.cancel = 0;
        wmap_in.repeat = 0;
        return r;
    }
    // Frames until the camp returns (0 past the cap).
    int RunToEnd(int cap = 300) {
        for (int i = 0; i < cap; i++)
            if (int r = Frame()) return r;
        return 0;
    }
    void Settle(int n = 40) {
        for (int i = 0; i < n; i++) ASSERT_EQ(Frame(), 0);
    }
    // Chooses row `row` of the menu on screen.
    void ChooseRow(int row) {
        for (int i = 0; i < row; i++) {
            wmap_in.repeat = PAD_DOWN;
            Frame();
        }
        wmap_in.choose = 1;
        Frame();
    }
    static std::vector<int> Commands() {
        std::vector<int> out;
        for (int i = 0; i < SlgWmap_CampCommandGetNum(); i++) out.push_back(SlgWmap_CampCommandGetID(i));
        return out;
    }
};

TEST_F(Camp, LevelGrowsWithCompanions) {
    for (auto [n, level] : {std::pair{0, 0}, {4, 0}, {5, 1}, {19, 1}, {20, 2}, {39, 2}, {40, 3}, {143, 3}}) {
        for (int id = 0; id < 143; id++) SlgData_SetCharaFlag(id, 1, id < n ? 1 : 0);
        EXPECT_EQ(SlgWmap_GetCampLevel(), level) << n << " companions";
    }
    for (int id = 0; id < 143; id++) SlgData_SetCharaFlag(id, 1, 0);
}

TEST_F(Camp, CommandRowsFollowTheTownTheMaskAndFlag35) {
    using C = std::vector<int>;
    const C all = {SLG_CAMP_EVENT_PARTYMENU, SLG_CAMP_EVENT_CAMP, SLG_CAMP_EVENT_SYSTEM, SLG_CAMP_EVENT_TOWN, SLG_CAMP_EVENT_END};
    SlgWmap_CampCommandRemake(nullptr);
    EXPECT_EQ(Commands(), all);
    SlgWmap_SetPlaceID(NO_TOWN_PLACE);
    SlgWmap_CampCommandRemake(nullptr);
    EXPECT_EQ(Commands(), (C{0, 1, 2, 4})) << "no town at the place";
    SlgWmap_SetPlaceID(TOWN_PLACE);
    gFlagSetValue(35, 1);
    SlgWmap_CampCommandRemake(nullptr);
    EXPECT_EQ(Commands(), (C{0, 1, 2, 3})) << "flag 35 bars leaving";
}

TEST_F(Camp, TheTownCommandReturnsOneWithStartTypeOne) {
    Settle();
    wmap_in.cancel = 1;
    Frame();
    Settle(5);   // cancel does nothing
    ChooseRow(3);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(SlgWmap_GetStartType(), 1);
    EXPECT_TRUE(ResetFuncIsAttached(SlgBg_FreeCampTex)) << "the camp picture stays for the town";
}

TEST_F(Camp, TheCampEventWaitsThenEndingWithFlag32FadesOutWithTwo) {
    Settle();
    ChooseRow(1);
    wmap_in.scene = 1;   // the camp event runs
    Settle(20);
    EXPECT_EQ(gFlagGetValue(32), 1);
    wmap_in.scene = 0;
    Settle(20);   // back at the menu
    ChooseRow(3);   // the cursor stayed on the camp row: end is row 4
    Settle(20);
    wmap_in.repeat = PAD_LEFT;   // the dialog opens on "no"
    Frame();
    wmap_in.choose = 1;
    Frame();
    EXPECT_EQ(RunToEnd(), 2);
    EXPECT_FALSE(ResetFuncIsAttached(SlgBg_FreeCampTex));
}

TEST_F(Camp, ALoadInTheSystemMenuClosesTheCampWithThree) {
    Settle();
    ChooseRow(2);
    Settle(20);
    wmap_in.mc_result = 2;
    ChooseRow(1);   // load
    EXPECT_EQ(RunToEnd(), 3);
    EXPECT_EQ(wmap_in.mc_modes.at(0), 0);
    EXPECT_EQ(SlgWmap_GetStartType(), 2);
    EXPECT_FALSE(ResetFuncIsAttached(SlgBg_FreeCampTex));
}

TEST_F(Camp, BackingOutOfSaveKeepsTheSystemMenuAndCancelLeavesIt) {
    Settle();
    ChooseRow(2);
    Settle(20);
    wmap_in.mc_result = 1;
    ChooseRow(0);
    Settle(20);
    EXPECT_EQ(wmap_in.mc_modes.size(), 1u);
    wmap_in.cancel = 1;
    Frame();
    Settle(20);
    // Back in the camp's menu: the party command opens the party menu.
    ChooseRow(0);
    Settle(20);
    SlgWmap_CampPartyMenuCommandRemake(nullptr);
    EXPECT_EQ(SlgWmap_CampPartyMenuGetFlag(0), 0) << "an empty sack greys items";
    EXPECT_EQ(SlgWmap_CampPartyMenuGetFlag(4), 0) << "no unite attack learned";
    EXPECT_EQ(SlgWmap_CampPartyMenuGetFlag(1), 1);
}

}  // namespace
