// The Buy screen: the quantity within room and money, what a purchase does
// to the money and the sack, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/g_flag.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_shop_buy.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"

namespace {


// The Buy screen's own step, one level below the test's.
class ShopBuy : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        SlgWmap_SetPlaceID(1);   // shop 1: other items 1, 2, 3, ... (item n costs 50 n)
        SlgShop_WorkInit();
    }
    void TearDown() override {
        SlgShop_WorkFree();
        TownTest::TearDown();
    }
    // Opens the Buy screen on the list of other items with the cursor on
    // entry `entry`.
    void OpenOther(int entry) {
        ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 2; }));
        Frame(SlgShop_ItemShopBuy, false, false, DOWN);
        Frame(SlgShop_ItemShopBuy, false, false, DOWN);
        Frame(SlgShop_ItemShopBuy, true);
        ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 4; }));
        for (int i = 0; i < entry; i++) Frame(SlgShop_ItemShopBuy, false, false, DOWN);
    }
    // Confirms the entry, presses the keys in the quantity window and
    // confirms; back in the list.
    void Buy(std::initializer_list<u16> keys) {
        Frame(SlgShop_ItemShopBuy, true);
        ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 7; }));
        for (u16 k : keys) Frame(SlgShop_ItemShopBuy, false, false, k);
        Frame(SlgShop_ItemShopBuy, true);
        ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 4; }));
    }
    // Leaves the list and the screen.
    void Leave() {
        Frame(SlgShop_ItemShopBuy, false, true);
        ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 2; }));
        Frame(SlgShop_ItemShopBuy, false, true);
        EXPECT_EQ(Until(SlgShop_ItemShopBuy), 1);
        EXPECT_TRUE(MenuWindowGlobalList().empty()) << "every window freed";
    }
};

struct QuantityCase {
    const char* what;
    int money, held;
    std::vector<u16> keys;
    int bought;
};

TEST_F(ShopBuy, QuantityStaysWithinRoomAndMoney) {
    const QuantityCase cases[] = {
        {"up stops at what 250 pays for", 250, 90, {UP, UP, UP}, 2},
        {"right stops at what 250 pays for", 250, 90, {RIGHT}, 2},
        {"exactly 300 pays for 3", 300, 90, {UP, UP, UP, UP}, 3},
        {"right stops at the stack room", 5000, 90, {RIGHT, RIGHT}, 9},
        {"left and down never go below 1", 5000, 0, {RIGHT, LEFT, LEFT, DOWN}, 1},
        {"room 1 keeps 1", 5000, 98, {UP, RIGHT}, 1},
    };
    for (const QuantityCase& c : cases) {
        SCOPED_TRACE(c.what);
        SlgItem_InitItemSack();
        if (c.held) SlgItem_AddItemSack(2, c.held);
        SlgGameWork_SetPotch(c.money);
        Town().se.clear();
        OpenOther(1);   // item 2, price 100
        Frame(SlgShop_ItemShopBuy, true);
        ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 7; }));
        for (u16 k : c.keys) Frame(SlgShop_ItemShopBuy, false, false, k);
        Frame(SlgShop_ItemShopBuy, true);
        EXPECT_EQ(SlgItem_GetItemNum(2), c.held + c.bought);
        EXPECT_EQ(SlgGameWork_GetPotch(), c.money - 100 * c.bought) << "paid exactly for what the sack took";
        EXPECT_EQ(std::count(Town().se.begin(), Town().se.end(), SE_REGI), 1);
        ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 4; }));
        Leave();
        StepSetValue(0);
    }
}

TEST_F(ShopBuy, QuantityWindowShowsArrowsOnlyWhereTheCountCanMove) {
    SlgGameWork_SetPotch(5000);
    SlgItem_AddItemSack(2, 98);   // room 1
    OpenOther(1);
    Frame(SlgShop_ItemShopBuy, true);
    ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 7; }));
    Frame(SlgShop_ItemShopBuy, false, false, UP);
    const std::vector<MenuWindowData*> all = MenuWindowGlobalList();
    const auto dialog = std::find_if(all.begin(), all.end(), [](MenuWindowData* w) { return w->w_end == 384; });
    ASSERT_NE(dialog, all.end());
    std::vector<int> tex;
    for (MenuWindowDataTex* t = (*dialog)->tex_window_top; t; t = t->next_window) tex.push_back(t->tex_id);
    EXPECT_TRUE(tex.empty()) << "neither up (room 1) nor down (count 1)";
    Frame(SlgShop_ItemShopBuy, false, true);
    ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 4; }));
    EXPECT_EQ(SlgItem_GetItemNum(2), 98) << "cancel buys nothing";
    Leave();
}

TEST_F(ShopBuy, RefusedPurchasesChangeNothing) {
    SlgGameWork_SetPotch(150);
    SlgItem_AddItemSack(1, 99);
    OpenOther(0);   // item 1: its stack is full
    Town().se.clear();
    Frame(SlgShop_ItemShopBuy, true);
    EXPECT_EQ(SubStep(), 4);
    Frame(SlgShop_ItemShopBuy, false, false, DOWN);
    Frame(SlgShop_ItemShopBuy, false, false, DOWN);   // item 3 costs 150: affordable
    Frame(SlgShop_ItemShopBuy, false, false, DOWN);   // item 4 costs 200
    Frame(SlgShop_ItemShopBuy, true);
    EXPECT_EQ(SubStep(), 4);
    EXPECT_EQ(std::count(Town().se.begin(), Town().se.end(), SE_ERROR), 2);
    EXPECT_EQ(SlgGameWork_GetPotch(), 150);
    EXPECT_EQ(SlgItem_GetItemNum(4), 0);
    Leave();
}

TEST_F(ShopBuy, FreeItemThatDoesNotFitIsRefusedWhole) {
    // A free item with no money offers 99 whatever the room: the sack would
    // keep only the room and the rest be lost, so nothing is bought.
    tables.items[3].pochi = 0;
    tables.Build();
    SlgGameWork_SetPotch(0);
    SlgItem_AddItemSack(3, 10);
    OpenOther(2);
    Buy({UP});
    EXPECT_EQ(SlgItem_GetItemNum(3), 10);
    EXPECT_EQ(SlgGameWork_GetPotch(), 0);
    EXPECT_GT(std::count(Town().se.begin(), Town().se.end(), SE_ERROR), 0);
    Leave();
}

TEST_F(ShopBuy, RememberedRowPastTheEndOfAShorterListTakesItsLastEntry) {
    // Place 9: 21 other items, and a 22nd while quest flag 2568 is 6.
    SlgWmap_SetPlaceID(9);
    gFlagSetValue(2568, 6);
    OpenOther(21);
    Frame(SlgShop_ItemShopBuy, false, true);   // back to the chooser
    ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 2; }));
    gFlagSetValue(2568, 0);
    Frame(SlgShop_ItemShopBuy, true);
    ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 4; }));
    const std::vector<MenuWindowData*> all = MenuWindowGlobalList();
    const auto list = std::find_if(all.begin(), all.end(), [](MenuWindowData* w) { return w->cursor_on == 2; });
    ASSERT_NE(list, all.end());
    EXPECT_EQ((*list)->cursor_y_max, 21);
    EXPECT_EQ((*list)->menu_y_base, 20);
    EXPECT_EQ((*list)->cursor_y, 0);
    Leave();
}

// Resting on an item previews each member's defence by putting the item on
// and taking it off again: what the member wore comes back even when the
// wearing check refuses it there (an item the stage data forced on).
TEST_F(ShopBuy, TheDefencePreviewGivesBackAForcedItem) {
    constexpr int CHARA = 3, BODY_ARMOUR = 11;
    SlgData_SetCharaFlag(CHARA, 1, 1);
    for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) SlgData_SetEquipItemForce(CHARA, pos, 0);
    SlgData_SetEquipItemForce(CHARA, 1, BODY_ARMOUR);   // in the hand slot
    ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 2; }));
    Frame(SlgShop_ItemShopBuy, false, false, DOWN);
    Frame(SlgShop_ItemShopBuy, true);   // hand equipment: the shield 16
    ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 4; }));
    for (int i = 0; i < 3; i++) Frame(SlgShop_ItemShopBuy);
    bool shown = false;
    for (MenuWindowData* w : MenuWindowGlobalList())
        for (MenuWindowDataTex* t = w->tex_window_top; t; t = t->next_window)
            shown = shown || (t->disp_type == WINTEX_FACE_SLG && t->chara_id == CHARA);
    EXPECT_TRUE(shown) << "the member is on the grid for the shield";
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), BODY_ARMOUR);
    Leave();
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), BODY_ARMOUR);
}

TEST_F(ShopBuy, EmptyListIsRefusedAndGreyInTheChooser) {
    ASSERT_TRUE(While(SlgShop_ItemShopBuy, [] { return SubStep() != 2; }));
    Town().se.clear();
    Frame(SlgShop_ItemShopBuy, true);   // body equipment: none at shop 1
    EXPECT_EQ(SubStep(), 2);
    EXPECT_EQ(Town().se, std::vector<int>{SE_ERROR});
    Frame(SlgShop_ItemShopBuy, false, true);
    EXPECT_EQ(Until(SlgShop_ItemShopBuy), 1);
}

}  // namespace
