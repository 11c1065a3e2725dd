// The Fitting screen: tried items are worn while trying, bought all at once
// (the replaced items into the sack) or given back; the member's ten slots
// come back as they were on every way out but a purchase.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_shop_fitting.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"
#include "tools/lib/slgtable_builder.h"

namespace {

constexpr int CHARA = 3;
constexpr int MEMBERS = 2, SLOTS_STEP = 5, LIST = 8, QUESTION = 11, BUY_QUESTION = 15;
// Shop 1 (place 1): hand equipment [16]; other items 1-5 then 17 at entry 5.
constexpr int HANDS_A = 16, OTHER_B = 17, FORMER_HANDS = 15, FORMER_OTHER = 18;

using Slots = std::array<int, SLG_EQUIP_POS_MAX>;

class ShopFitting : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        tables.items[HANDS_A].pochi = 30;    // 300
        tables.items[OTHER_B].pochi = 50;    // 500
        tables.Build();
        SlgWmap_SetPlaceID(1);
        SlgShop_WorkInit();
        SlgData_SetCharaFlag(CHARA, 1, 1);
        for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) SlgData_SetEquipItemForce(CHARA, pos, 0);
        ASSERT_GT(SlgData_SetEquipItem(CHARA, 1, FORMER_HANDS), 0);
        ASSERT_GT(SlgData_SetEquipItem(CHARA, 2, FORMER_OTHER), 0);
        SlgGameWork_SetPotch(5000);
        before = Worn();
    }
    void TearDown() override {
        SlgShop_WorkFree();
        TownTest::TearDown();
    }
    static Slots Worn() {
        Slots s{};
        for (int p = 0; p < SLG_EQUIP_POS_MAX; p++) s[size_t(p)] = SlgData_GetEquipItem(CHARA, p);
        return s;
    }
    static int Fit() { return SlgShop_ItemShopFitting(); }
    void To(int step) { ASSERT_TRUE(While(Fit, [step] { return SubStep() != step; })) << "step " << step; }
    void Keys(u16 k, int n) {
        for (int i = 0; i < n; i++) Frame(Fit, false, false, k);
    }
    void Confirm() { Frame(Fit, true); }
    void Cancel() { Frame(Fit, false, true); }
    int Count(int se) const { return static_cast<int>(std::count(Town().se.begin(), Town().se.end(), se)); }
    // From the member list to the slot chooser, the cursor on slot 0.
    void OpenSlots() {
        To(MEMBERS);
        Confirm();
        To(SLOTS_STEP);
    }
    // From the chooser with the cursor on `slot`: tries list entry `entry`.
    void Try(int entry) {
        Confirm();
        To(LIST);
        Keys(DOWN, entry);
        Confirm();
        To(SLOTS_STEP);
    }
    // The discard or purchase question: Yes is the left button.
    void Answer(bool yes) {
        if (yes) Keys(LEFT, 1);
        Confirm();
    }
    void Leave() {
        To(MEMBERS);
        Cancel();
        EXPECT_EQ(Until(Fit), 1);
        EXPECT_TRUE(MenuWindowGlobalList().empty()) << "every window freed";
    }
    // Cancel with tried items, Yes to the discard, leave: everything as before.
    void DiscardAndLeave() {
        Cancel();
        To(QUESTION);
        Answer(true);
        Leave();
        EXPECT_EQ(Worn(), before);
        EXPECT_EQ(SlgItem_GetItemStackNum(), 0);
        EXPECT_EQ(SlgGameWork_GetPotch(), 5000);
    }
    Slots before{};
};

TEST_F(ShopFitting, TwoTriedItemsAreBoughtTogetherAndTheReplacedOnesGoToTheSack) {
    OpenSlots();
    Keys(DOWN, 1);
    Try(0);   // slot 1: item 16 for 15
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), HANDS_A) << "worn while trying";
    EXPECT_EQ(SlgShop_GetEquipItemNum(FORMER_HANDS, CHARA), 1) << "the member counted by what it wore before";
    EXPECT_EQ(SlgShop_GetEquipItemNum(HANDS_A, CHARA), 0);
    Keys(DOWN, 1);
    Try(5);   // slot 2: item 17 for 18
    EXPECT_EQ(SlgShop_FittingItemAllPrice(), 800);
    Keys(DOWN, 8);   // the Buy row
    Confirm();
    To(BUY_QUESTION);
    Answer(true);
    To(MEMBERS);
    EXPECT_EQ(SlgGameWork_GetPotch(), 4200);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), HANDS_A);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), OTHER_B);
    EXPECT_EQ(SlgItem_GetItemNum(FORMER_HANDS), 1);
    EXPECT_EQ(SlgItem_GetItemNum(FORMER_OTHER), 1);
    EXPECT_EQ(SlgItem_GetItemNum(HANDS_A), 0) << "the bought items are worn, not in the sack";
    EXPECT_EQ(Count(SE_REGI), 1);
    Leave();
}

TEST_F(ShopFitting, ReopenedListKeepsTheTriedItemAndButton12TakesItOff) {
    OpenSlots();
    Keys(DOWN, 1);
    Try(0);
    Confirm();   // slot 1's list again, then back out of it
    To(LIST);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), FORMER_HANDS) << "the former item on while the list is open";
    Cancel();
    To(SLOTS_STEP);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), HANDS_A);
    EXPECT_EQ(SlgShop_FittingItemAllPrice(), 300);

    Town().submenu = true;
    Frame(Fit);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), FORMER_HANDS);
    EXPECT_EQ(SlgShop_FittingItemAllPrice(), 0);
    Cancel();   // nothing tried: no question
    Leave();
    EXPECT_EQ(Worn(), before);
    EXPECT_EQ(SlgGameWork_GetPotch(), 5000);
}

TEST_F(ShopFitting, LeavingAsksAndYesRestoresEverySlot) {
    OpenSlots();
    Keys(DOWN, 1);
    Try(0);
    Keys(DOWN, 1);
    Try(5);
    Cancel();
    To(QUESTION);
    Answer(false);
    To(SLOTS_STEP);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), HANDS_A) << "No keeps everything on";
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), OTHER_B);
    DiscardAndLeave();
}

// The member's own items go back whatever the wearing check says of them
// now: on reopening the slot's list, on button 12 and on Yes to the discard.
TEST_F(ShopFitting, AForcedItemTheSlotDoesNotTakeComesBack) {
    constexpr int BODY_ARMOUR = 11;
    SlgData_SetEquipItemForce(CHARA, 2, BODY_ARMOUR);   // as stage data may force it on
    before = Worn();
    OpenSlots();
    Keys(DOWN, 2);
    Try(5);   // item 17 for the forced armour
    Confirm();
    To(LIST);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), BODY_ARMOUR) << "on while the list is open";
    Cancel();
    To(SLOTS_STEP);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), OTHER_B);
    Town().submenu = true;
    Frame(Fit);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), BODY_ARMOUR) << "button 12";
    Try(5);
    DiscardAndLeave();
}

// A "once" item of the member's own, taken off for a trial, while the shop's
// copy of it is tried in another slot: Yes gives back its own, not the trial.
TEST_F(ShopFitting, AOnceItemTriedInAnotherSlotLetsTheOwnOneBack) {
    std::vector<SLG_ITEM_EQUIP_DATA> equips = mk::SampleItemEquips();
    equips[OTHER_B - 10].equip |= 0x4000;   // worn once
    tables.entries[SLG_ITEM_EQUIP_DATA_ID] = mk::ItemEquipTable(equips);
    tables.Build();
    ASSERT_GT(SlgData_SetEquipItem(CHARA, 2, OTHER_B), 0);
    before = Worn();
    OpenSlots();
    Keys(DOWN, 2);
    Try(0);   // slot 2: item 1 for its own 17
    Keys(DOWN, 1);
    Try(5);   // slot 3: the shop's 17, which slot 2 no longer holds
    ASSERT_EQ(SlgData_GetEquipItem(CHARA, 3), OTHER_B);
    DiscardAndLeave();
}

TEST_F(ShopFitting, PurchaseRefusals) {
    struct Case {
        const char* what;
        int money, former_held;
        bool try_one;
        int errors;
    };
    const Case cases[] = {
        {"nothing tried", 5000, 0, false, 1},
        {"too little money: nothing at all", 200, 0, true, 0},
        {"the replaced item's stack is full", 5000, 99, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlgItem_InitItemSack();
        if (c.former_held) SlgItem_AddItemSack(FORMER_HANDS, c.former_held);
        SlgGameWork_SetPotch(c.money);
        OpenSlots();
        Keys(DOWN, 1);
        if (c.try_one) Try(0);
        Keys(DOWN, 9);
        Town().se.clear();
        Confirm();
        EXPECT_EQ(SubStep(), SLOTS_STEP);
        EXPECT_EQ(Count(SE_ERROR), c.errors);
        EXPECT_EQ(SlgGameWork_GetPotch(), c.money);
        EXPECT_EQ(SlgItem_GetItemNum(FORMER_HANDS), c.former_held);
        Cancel();
        if (c.try_one) {
            To(QUESTION);
            Answer(true);
        }
        Leave();
        EXPECT_EQ(Worn(), before);
        StepSetValue(0);
    }
}

TEST_F(ShopFitting, AnItemTheMemberCannotWearThereIsRefused) {
    OpenSlots();
    Keys(DOWN, 1);
    Confirm();   // slot 1's hand list holds only 16; slot 2's list: entry 0 is item 1
    To(LIST);
    Cancel();
    To(SLOTS_STEP);
    Keys(DOWN, 1);
    Confirm();
    To(LIST);
    Keys(DOWN, 7);   // entry 7: item 51, no equipment record
    Town().se.clear();
    Confirm();
    EXPECT_EQ(SubStep(), LIST);
    EXPECT_EQ(Town().se, std::vector<int>{SE_ERROR});
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), FORMER_OTHER);
    Cancel();
    To(SLOTS_STEP);
    Cancel();
    Leave();
    EXPECT_EQ(Worn(), before);
}

}  // namespace
