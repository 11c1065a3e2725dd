// The Sell screen: half the buying price a unit, the quantity within what
// is held, no-sale items refused, equipped items sold off the member, and
// the sack plus what is worn conserved but for what is sold.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg_wmap/slg_wmap_shop_sell.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"

namespace {

constexpr int CHARA = 3;   // the one member: entry 1 under the sack entry
constexpr int SELECT = 2, FUKURO = 5, FUKURO_KAKUNIN = 8, EQUIP = 12, EQUIP_KAKUNIN = 15;

class ShopSell : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        SlgData_SetCharaFlag(CHARA, 1, 1);
        for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) SlgData_SetEquipItemForce(CHARA, pos, 0);
        SlgGameWork_SetPotch(1000);
    }
    void To(int step) {
        ASSERT_TRUE(While(SlgShop_ItemShopSell, [step] { return SubStep() != step; })) << "step " << step;
    }
    void Keys(const std::vector<u16>& keys) {
        for (u16 k : keys) Frame(SlgShop_ItemShopSell, false, false, k);
    }
    void Confirm() { Frame(SlgShop_ItemShopSell, true); }
    void Cancel() { Frame(SlgShop_ItemShopSell, false, true); }
    int Count(int se) const { return static_cast<int>(std::count(Town().se.begin(), Town().se.end(), se)); }
    // Backs out of the member list and checks every window went.
    void Leave() {
        To(SELECT);
        Cancel();
        EXPECT_EQ(Until(SlgShop_ItemShopSell), 1);
        EXPECT_TRUE(MenuWindowGlobalList().empty()) << "every window freed";
    }
    // The table keeps prices in tens.
    void SetPrice(int item, int tens, u32 trait = 0) {
        tables.items[size_t(item)].pochi = static_cast<u16>(tens);
        tables.items[size_t(item)].trait_info = trait;
        tables.Build();
    }
};

struct SackCase {
    const char* what;
    int held;
    std::vector<u16> keys;
    int sold;
};

TEST_F(ShopSell, SackSalePaysHalfPriceForUnitsHeld) {
    SetPrice(5, 15);   // buying price 150: 75 a unit
    const SackCase cases[] = {
        {"one unit by default", 3, {}, 1},
        {"up twice: 3 units pay 225", 3, {UP, UP}, 3},
        {"right pressed again and again stops at the units held", 3, {RIGHT, RIGHT, RIGHT, UP}, 3},
        {"down never below 1", 12, {RIGHT, DOWN, DOWN}, 9},
    };
    for (const SackCase& c : cases) {
        SCOPED_TRACE(c.what);
        SlgItem_InitItemSack();
        SlgItem_AddItemSack(5, c.held);
        SlgItem_AddItemSack(6, 1);   // a second stack keeps the sack chooser open
        SlgGameWork_SetPotch(1000);
        To(SELECT);
        Confirm();   // the sack entry
        To(FUKURO);
        Confirm();   // item 5, the first stack
        To(FUKURO_KAKUNIN);
        Keys(c.keys);
        Town().se.clear();
        Confirm();
        EXPECT_EQ(SlgItem_GetItemNum(5), c.held - c.sold);
        EXPECT_EQ(SlgGameWork_GetPotch(), 1000 + 75 * c.sold);
        EXPECT_EQ(Count(SE_REGI), 1);
        To(FUKURO);
        Cancel();
        Leave();
        StepSetValue(0);
    }
}

TEST_F(ShopSell, SellingTheLastUnitsReturnsToTheMemberList) {
    SlgItem_AddItemSack(5, 2);
    To(SELECT);
    Confirm();
    To(FUKURO);
    Confirm();
    To(FUKURO_KAKUNIN);
    Keys({UP});
    Confirm();
    std::vector<int> steps;
    for (int i = 0; i < 200 && SubStep() != SELECT; i++) {
        Frame(SlgShop_ItemShopSell);
        steps.push_back(SubStep());
    }
    EXPECT_EQ(SlgItem_GetItemStackNum(), 0);
    EXPECT_EQ(SlgGameWork_GetPotch(), 1000 + 2 * 125) << "buying price 250";
    EXPECT_EQ(std::count(steps.begin(), steps.end(), FUKURO), 0) << "never back in the empty sack chooser";
    EXPECT_NE(std::find(steps.begin(), steps.end(), 10), steps.end());
    Leave();
}

TEST_F(ShopSell, RefusalsChangeNothing) {
    // An empty sack: confirming the sack entry does nothing at all.
    To(SELECT);
    Confirm();
    EXPECT_EQ(SubStep(), SELECT);
    EXPECT_TRUE(Town().se.empty());
    Leave();
    StepSetValue(0);

    // A no-sale item in the sack, and an empty slot of the member.
    SetPrice(5, 100, 0x10);
    SlgItem_AddItemSack(5, 4);
    To(SELECT);
    Confirm();
    To(FUKURO);
    Town().se.clear();
    Confirm();
    EXPECT_EQ(SubStep(), FUKURO);
    Cancel();
    To(SELECT);
    Keys({DOWN});   // the member
    Confirm();
    To(EQUIP);
    Confirm();   // slot 0 is empty
    EXPECT_EQ(SubStep(), EQUIP);
    EXPECT_EQ(Count(SE_ERROR), 2);
    EXPECT_EQ(SlgItem_GetItemNum(5), 4);
    EXPECT_EQ(SlgGameWork_GetPotch(), 1000);
    Cancel();
    Leave();
}

TEST_F(ShopSell, EquippedItemIsSoldOffTheMemberNotIntoTheSack) {
    SetPrice(17, 50);   // buying price 500
    ASSERT_GT(SlgData_SetEquipItem(CHARA, 2, 17), 0);
    SlgItem_AddItemSack(17, 1);
    To(SELECT);
    Keys({DOWN});
    Confirm();
    To(EQUIP);
    Keys({DOWN, DOWN});
    Confirm();
    To(EQUIP_KAKUNIN);
    Confirm();
    To(EQUIP);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 0);
    EXPECT_EQ(SlgGameWork_GetPotch(), 1250);
    EXPECT_EQ(SlgItem_GetItemNum(17), 1) << "the sold item is not put into the sack";

    // Cancelling the sale window keeps the item worn.
    ASSERT_GT(SlgData_SetEquipItem(CHARA, 3, 17), 0);
    Keys({DOWN});
    Confirm();
    To(EQUIP_KAKUNIN);
    Cancel();
    To(EQUIP);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 3), 17);
    EXPECT_EQ(SlgGameWork_GetPotch(), 1250);
    Cancel();
    Leave();
}

TEST_F(ShopSell, SaleWindowIsTheQuantityWindowAtTheSalePriceWithARedTotal) {
    SetPrice(5, 15);   // buying price 150: 75 a unit
    MenuWindowData* w = SlgShop_SellWindowInit();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->w_end, 384);
    EXPECT_EQ(w->h_end, 128);
    EXPECT_EQ(w->w_start, 32);
    EXPECT_EQ(w->h_start, 32);
    const struct {
        int num, num_max;
        std::vector<int> numbers;   // price twice, count, total
        std::vector<int> arrows;
    } cases[] = {
        {3, 5, {75, 75, 3, 225}, {16791, 16790}},
        {1, 1, {75, 75, 1, 75}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.num);
        SlgShop_SellWindowRemake(w, 5, c.num, c.num_max);
        std::vector<int> numbers, arrows;
        const MenuWindowDataStr* total = nullptr;
        for (MenuWindowDataStr* s = w->str_window_top; s; s = s->next_window)
            if (s->msg_type == 0 && s->str == nullptr) numbers.push_back(s->number), total = s;
        for (MenuWindowDataTex* t = w->tex_window_top; t; t = t->next_window) arrows.push_back(t->tex_id);
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(arrows, c.arrows);
        ASSERT_NE(total, nullptr);
        EXPECT_EQ((std::vector<int>{total->r, total->g, total->b, total->a}), (std::vector<int>{100, 15, 15, 128}));
    }
    MenuWindowFree(w);
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

}  // namespace
