// The Rare items screen: one row per unit, purchases that shrink the list
// and keep the view inside it, and the screen closing on an empty list.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_shop_rare.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"

namespace {


// Plays the Rare items screen one frame at a time at place 1 with 10000 in money, then checks the
// slot's unit count, the sack, the money and the open windows. A test puts units on sale first,
// runs Select until the list takes keys, and then presses keys or calls BuyOne. A purchase
// rebuilds the list, so Select has to run again before List() is read.
class ShopRare : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        SlgWmap_SetPlaceID(1);
        SlgShop_WorkInit();
        SlgGameWork_SetPotch(10000);
    }
    void TearDown() override {
        SlgShop_WorkFree();
        TownTest::TearDown();
    }
    static void OnSale(int slot, int item, int units) {
        SlgShop_ItemShopSetRareitemID(1, slot, static_cast<short>(item));
        SlgShop_ItemShopSetRareitemNum(1, slot, static_cast<char>(units));
    }
    // The window is recognised by its x_end and w_end alone; with no such window open the result
    // is null, and most callers use it unchecked after Select.
    MenuWindowData* List() {
        for (MenuWindowData* w : MenuWindowGlobalList())
            if (w->x_end == 296 && w->w_end == 336) return w;
        return nullptr;
    }
    void Select() { ASSERT_TRUE(While(SlgShop_ItemShopRareItem, [] { return SubStep() != 3; })); }
    // Confirms the row and the quantity window.
    void BuyOne() {
        // The first confirm opens the quantity window, sub-step 6, and the second one buys.
        // Nothing waits for the outcome here, so the caller goes on with Select or Until.
        Frame(SlgShop_ItemShopRareItem, true);
        ASSERT_TRUE(While(SlgShop_ItemShopRareItem, [] { return SubStep() != 6; }));
        Frame(SlgShop_ItemShopRareItem, true);
    }
};

TEST_F(ShopRare, EachPurchaseTakesOneUnitAndOneRow) {
    OnSale(2, 5, 3);
    Select();
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->cursor_y_max, 3);
    // Two steps down reach row 2, the last of three, so the purchase must pull the cursor back to
    // row 1.
    Frame(SlgShop_ItemShopRareItem, false, false, DOWN);
    Frame(SlgShop_ItemShopRareItem, false, false, DOWN);
    Frame(SlgShop_ItemShopRareItem, true);
    ASSERT_TRUE(While(SlgShop_ItemShopRareItem, [] { return SubStep() != 6; }));

    // The quantity window: one unit, its price, a total of the price, no arrows.
    const std::vector<MenuWindowData*> all = MenuWindowGlobalList();
    const auto dialog = std::find_if(all.begin(), all.end(), [](MenuWindowData* w) { return w->w_end == 384; });
    ASSERT_NE(dialog, all.end());
    EXPECT_EQ((*dialog)->tex_window_top, nullptr);
    std::vector<int> numbers;
    // Entries of type 0 without a string are the plain numbers, collected in the order they are
    // linked.
    for (MenuWindowDataStr* s = (*dialog)->str_window_top; s; s = s->next_window)
        if (s->msg_type == 0 && s->str == nullptr) numbers.push_back(s->number);
    EXPECT_EQ(numbers, (std::vector<int>{250, 250, 1, 250}));

    Frame(SlgShop_ItemShopRareItem, true);
    EXPECT_EQ(SlgItem_GetItemNum(5), 1);
    EXPECT_EQ(SlgGameWork_GetPotch(), 10000 - 250);
    EXPECT_EQ(SlgShop_ItemShopGetRareitemNum(1, 2), 2);
    EXPECT_EQ(std::count(Town().se.begin(), Town().se.end(), SE_REGI), 1);
    Select();
    EXPECT_EQ(List()->cursor_y_max, 2);
    EXPECT_EQ(List()->cursor_y, 1) << "the cursor stays inside the list";
}

TEST_F(ShopRare, BuyingTheLastRowOfAScrolledListMovesTheViewUp) {
    OnSale(1, 5, 6);
    OnSale(2, 6, 5);
    Select();
    // 6 + 5 units make eleven rows with ten in view: ten steps down end on row 10, which is base 1
    // plus cursor 9, a unit of item 6. Ten rows are left after buying it, so the base must fall to
    // 0.
    for (int i = 0; i < 10; i++) Frame(SlgShop_ItemShopRareItem, false, false, DOWN);
    ASSERT_EQ(List()->menu_y_base, 1);
    ASSERT_EQ(List()->cursor_y, 9);
    BuyOne();
    Select();
    EXPECT_EQ(List()->menu_y_base, 0);
    EXPECT_EQ(List()->cursor_y, 9);
    EXPECT_EQ(SlgItem_GetItemNum(6), 1);
}

TEST_F(ShopRare, TooDearIsRefusedAndTheLastUnitClosesTheScreen) {
    OnSale(3, 5, 1);
    // One short of the price of 250; exactly 250 is enough below.
    SlgGameWork_SetPotch(249);
    Select();
    Frame(SlgShop_ItemShopRareItem, true);
    EXPECT_EQ(SubStep(), 3);
    EXPECT_EQ(Town().se.back(), SE_ERROR);

    SlgGameWork_SetPotch(250);
    BuyOne();
    EXPECT_EQ(Until(SlgShop_ItemShopRareItem), 1) << "the emptied list closes the screen";
    EXPECT_EQ(SlgGameWork_GetPotch(), 0);
    EXPECT_EQ(SlgShop_ItemShopGetRareitemNum(1, 3), 0);
    EXPECT_EQ(SlgShop_ItemShopGetRareitemID(1, 3), 5) << "on sale until its time runs out";
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

TEST_F(ShopRare, FullStackIsRefusedWithoutPaying) {
    OnSale(1, 5, 2);
    SlgItem_AddItemSack(5, 99);
    Select();
    // BuyOne gets as far as the quantity window, so a full stack of 99 is refused only at the
    // second confirm.
    BuyOne();
    Select();
    EXPECT_EQ(SlgGameWork_GetPotch(), 10000);
    EXPECT_EQ(SlgShop_ItemShopGetRareitemNum(1, 1), 2) << "the unit stays on sale";
    Frame(SlgShop_ItemShopRareItem, false, true);
    EXPECT_EQ(Until(SlgShop_ItemShopRareItem), 1);
}

}  // namespace
