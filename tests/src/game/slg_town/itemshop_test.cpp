// One item shop visit: greeting, the command menu with its grey rare entry,
// leaving by cancel or End with the music's fade waited for, the customer
// shop's scenes, an event that asks to leave, and a soft reset mid-visit.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_itemshop.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"

namespace {

// These must match the step numbers SlgShop_ItemShopMain sets, since the tests compare SubStep()
// with them; renumbering there would make ToMenu wait for the wrong step.
enum { STEP_OPEN = 3, STEP_SELECT = 6, STEP_CLOSE_WAIT = 9, STEP_END = 18 };

class ItemShop : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        SlgWmap_SetPlaceID(1);
        SlgGameWork_SetPotch(1000);
        // Every rare slot checked just now: no restock draws.
        for (int s = 1; s <= SLG_SHOP_RAREITEM_MAX; s++) SlgShop_ItemShopSetRareitemCheckTime(1, s, 0);
    }
    // A failed assertion here returns from ToMenu only, so the calling test still runs its
    // remaining lines.
    void ToMenu() { ASSERT_TRUE(While(SlgShop_ItemShopMain, [] { return SubStep() != STEP_SELECT; })); }
    // Presses DOWN for one frame per row, counted from where the cursor stands: from the top, 3
    // reaches the rare entry and 4 reaches End.
    void Row(int row) {
        for (int i = 0; i < row; i++) Frame(SlgShop_ItemShopMain, false, false, DOWN);
    }
};

TEST_F(ItemShop, GreyRareEntryOnlySoundsAnError) {
    ToMenu();
    EXPECT_TRUE(Town().Logged("play 2 1372"));
    EXPECT_TRUE(Town().Logged("play 0 1371"));
    EXPECT_EQ(gFlagGetValue(SLG_SHOP_FACILITY_FLAG), 1);
    EXPECT_EQ(SlgWmap_GetShopMode(), 0);
    Row(3);
    // Drops the sounds made so far, so that the exact comparison below sees the confirm alone.
    Town().se.clear();
    Frame(SlgShop_ItemShopMain, true);
    EXPECT_EQ(SubStep(), STEP_SELECT);
    EXPECT_EQ(Town().se, std::vector<int>{SE_ERROR});
}

TEST_F(ItemShop, CancelAndEndLeaveAlikeAfterTheMusicHasStopped) {
    for (bool by_end : {false, true}) {
        SCOPED_TRACE(by_end ? "End" : "cancel");
        // Both passes share one fixture: the old stream log must not satisfy the second pass's
        // checks, and step 0 starts a new visit.
        Town().streams.clear();
        StepSetValue(0);
        ToMenu();
        if (by_end) {
            Row(4);
            Frame(SlgShop_ItemShopMain, true);
        } else {
            Frame(SlgShop_ItemShopMain, false, true);
        }
        ASSERT_TRUE(While(SlgShop_ItemShopMain, [] { return SubStep() < STEP_END; }));
        EXPECT_TRUE(Town().Logged("play 0 1373")) << "farewell";
        EXPECT_TRUE(Town().Logged("fade 2 0.5"));
        int frames = 0;
        // Counts the frames on which the shop is still running; the finishing frame is not
        // counted. The limit of 50 turns a fade that never ends into a failure instead of a hang.
        while (!Frame(SlgShop_ItemShopMain) && frames < 50) {
            frames++;
            EXPECT_NE(Town().playing[2], 0) << "ends only once channel 2 has stopped";
        }
        EXPECT_EQ(frames, Town().fade_frames);
        EXPECT_EQ(gFlagGetValue(SLG_SHOP_FACILITY_FLAG), 0);
        EXPECT_EQ(SlgShop_GetItemList(), nullptr);
        EXPECT_FALSE(ResetFuncIsAttached(SlgShop_WorkFree));
        EXPECT_FALSE(ResetFuncIsAttached(SlgShisetsu_FreeTex));
        // The date display is a window too, so it has to go before the list can be empty.
        SlgWmapQuitDateMessage();
        EXPECT_TRUE(MenuWindowGlobalList().empty());
    }
}

TEST_F(ItemShop, BuyingTheLastRareUnitGreysTheRareEntry) {
    SlgShop_ItemShopSetRareitemID(1, 1, 5);
    SlgShop_ItemShopSetRareitemNum(1, 1, 1);
    SlgShop_ItemShopSetRareitemCheckTime(1, 1, 0);
    ToMenu();
    Row(3);
    Frame(SlgShop_ItemShopMain, true);
    ASSERT_NE(SubStep(), STEP_SELECT) << "the rare entry opens";
    // The rare screen: confirm the row, then the quantity window; the empty
    // list closes the screen and the shop opens again.
    ASSERT_TRUE(While(SlgShop_ItemShopMain, [] { return SubStep() != 17; }));
    // Confirm is held on every frame, which passes both the row and the quantity window, left at
    // 1; the loop ends as soon as the step moves off 17.
    for (int i = 0; i < 40 && SubStep() == 17; i++) Frame(SlgShop_ItemShopMain, true);
    ToMenu();
    EXPECT_EQ(SlgItem_GetItemNum(5), 1);
    EXPECT_EQ(SlgGameWork_GetPotch(), 1000 - 250);
    Town().se.clear();
    // No Row call comes first: the reopened menu still has its cursor on the rare entry.
    Frame(SlgShop_ItemShopMain, true);
    EXPECT_EQ(SubStep(), STEP_SELECT);
    EXPECT_EQ(Town().se, std::vector<int>{SE_ERROR});
}

TEST_F(ItemShop, CustomerShopPlaysItsScenesByLevel) {
    SlgWmap_SetPlaceID(SLG_SHOP_CIP_PLACE);
    SlgShop_ItemShopSetCHPPoint(600);   // level 2
    ToMenu();
    EXPECT_TRUE(Town().Logged("play 2 2363"));
    Frame(SlgShop_ItemShopMain, false, true);
    EXPECT_EQ(Until(SlgShop_ItemShopMain), 1);
    // The whole list is compared, so an extra scene or a swapped order fails too.
    EXPECT_EQ(Town().events_started, (std::vector<int>{773, 774}));
    EXPECT_FALSE(Town().Logged("play 0 1373")) << "no farewell voice at the customer shop";
}

TEST_F(ItemShop, EventAskingToLeaveSkipsTheMenu) {
    Town().event_idle = 2;   // from the first check on
    std::vector<int> steps;
    int r = 0;
    // The step is recorded after every frame, so even a single frame spent in the menu would show
    // up in the count.
    for (int i = 0; i < 100 && !r; i++) {
        r = Frame(SlgShop_ItemShopMain);
        steps.push_back(SubStep());
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), STEP_SELECT), 0);
    EXPECT_TRUE(Town().Logged("fade 2 0.5"));
}

TEST_F(ItemShop, SoftResetMidVisitFreesTheShopWork) {
    ToMenu();
    // Without this check, the null list after the reset would prove nothing.
    ASSERT_NE(SlgShop_GetItemList(), nullptr);
    ResetFuncTini();
    EXPECT_EQ(SlgShop_GetItemList(), nullptr);
    // The interrupted visit never closed its own windows, so they are freed here and the window
    // system is set up again.
    MenuWindowFreeAll();
    MenuWindowSystemInit();
}

}  // namespace
