// The rune master: the fee for attaching (double over a rune, whose sphere
// comes back) and detaching, the refusals that cost nothing, and buying
// within the money and the stack.
#include <gtest/gtest.h>

#include <algorithm>

#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_runemaster.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg_town/town_fixture.h"

namespace {

constexpr int CHARA = 3;
constexpr int SELECT = 6, ATTACH = 11, DETACH = 13, BUY = 15;
// Spheres 41 (rune 1) and 42 (rune 3); rune 11 has no sphere item.
constexpr int SPHERE_A = 41, RUNE_A = 1, SPHERE_B = 42, RUNE_B = 3, RUNE_NO_SPHERE = 11;

// The step of the screen two levels below the test's.
int Inner() {
    StepLowerLevel();
    StepLowerLevel();
    const int v = StepValue();
    StepUpperLevel();
    StepUpperLevel();
    return v;
}

class Runemaster : public TownTest {
protected:
    void SetUp() override {
        TownTest::SetUp();
        for (int sphere : {SPHERE_A, SPHERE_B}) tables.items[size_t(sphere)].un_used = 0;   // in use as items
        tables.Build();
        SlgWmap_SetPlaceID(2);   // fee 200
        SlgData_SetCharaFlag(CHARA, 1, 1);
        // Strong enough for all three rune slots.
        SlgChara_GetCharaData(CHARA)->base_param[2] = SlgChara_GetCharaData(CHARA)->base_param[3] = 99;
        for (int p = 0; p < 3; p++) SlgData_SetEquipSphereForce(CHARA, p, 0);
        SlgGameWork_SetPotch(1000);
    }
    static int Run() { return SlgShop_RunemasterMain(); }
    void To(int step) { ASSERT_TRUE(While(Run, [step] { return SubStep() != step; }, 600)) << "step " << step; }
    void ToInner(int step) { ASSERT_TRUE(While(Run, [step] { return Inner() != step; }, 600)) << "inner step " << step; }
    void Keys(u16 k, int n) {
        for (int i = 0; i < n; i++) Frame(Run, false, false, k);
    }
    void Confirm() { Frame(Run, true); }
    void Cancel() { Frame(Run, false, true); }
    // Command row `row` from the command menu.
    void Command(int row) {
        To(SELECT);
        Keys(DOWN, row);
        Confirm();
    }
    void Leave() {
        To(SELECT);
        Cancel();
        EXPECT_EQ(Until(Run, 600), 1);
        SlgWmapQuitDateMessage();   // the world map's date display, back on leaving
        EXPECT_TRUE(MenuWindowGlobalList().empty()) << "every window freed";
    }
    int Count(int se) const { return static_cast<int>(std::count(Town().se.begin(), Town().se.end(), se)); }
};

TEST_F(Runemaster, AttachChargesTheFeeAndTwiceItOverARune) {
    SlgData_SetEquipSphereForce(CHARA, 0, RUNE_B);
    SlgItem_AddItemSack(SPHERE_A, 2);
    Command(0);
    ToInner(2);   // the sphere list
    Confirm();    // sphere A
    ToInner(6);
    Confirm();    // the member
    ToInner(8);
    Confirm();    // slot 0 holds rune B
    EXPECT_EQ(SlgGameWork_GetPotch(), 600);
    EXPECT_EQ(SlgData_GetEquipSphere(CHARA, 0), RUNE_A);
    EXPECT_EQ(SlgItem_GetItemNum(SPHERE_A), 1);
    EXPECT_EQ(SlgItem_GetItemNum(SPHERE_B), 1) << "the old rune's sphere comes back";

    // A rune sphere is left: back to the sphere list after the pause.
    ToInner(2);
    Confirm();
    ToInner(6);
    Confirm();
    ToInner(8);
    Keys(DOWN, 1);
    Confirm();    // slot 1 is empty
    EXPECT_EQ(SlgGameWork_GetPotch(), 400);
    EXPECT_EQ(SlgData_GetEquipSphere(CHARA, 1), RUNE_A);
    EXPECT_EQ(SlgItem_GetItemNum(SPHERE_A), 0);
    // Sphere B came back, so the sphere list opens again.
    ToInner(2);
    Cancel();
    Leave();
}

TEST_F(Runemaster, AttachRefusalsCostNothing) {
    struct Case {
        const char* what;
        int money, held_b;
    };
    const Case cases[] = {
        {"money below twice the fee", 399, 0},
        {"the old rune's sphere stack is full", 1000, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlgItem_InitItemSack();
        SlgData_SetEquipSphereForce(CHARA, 0, RUNE_B);
        SlgItem_AddItemSack(SPHERE_A, 1);
        if (c.held_b) SlgItem_AddItemSack(SPHERE_B, c.held_b);
        SlgGameWork_SetPotch(c.money);
        Command(0);
        ToInner(2);
        Confirm();
        ToInner(6);
        Confirm();
        ToInner(8);
        Town().se.clear();
        Confirm();
        EXPECT_EQ(Inner(), 8);
        EXPECT_EQ(Count(SE_ERROR), 1);
        EXPECT_EQ(SlgGameWork_GetPotch(), c.money);
        EXPECT_EQ(SlgData_GetEquipSphere(CHARA, 0), RUNE_B);
        EXPECT_EQ(SlgItem_GetItemNum(SPHERE_A), 1);
        EXPECT_EQ(SlgItem_GetItemNum(SPHERE_B), c.held_b);
        Cancel();
        ToInner(6);
        Cancel();
        ToInner(2);
        Cancel();
        Leave();
        StepSetValue(0);
    }
}

TEST_F(Runemaster, DetachReturnsTheSphereForTheFeeOrRefuses) {
    SlgData_SetEquipSphereForce(CHARA, 0, RUNE_A);
    SlgData_SetEquipSphereForce(CHARA, 1, RUNE_NO_SPHERE);
    To(SELECT);
    Confirm();   // attach is grey with no rune sphere in the sack
    EXPECT_EQ(SubStep(), SELECT);
    EXPECT_TRUE(Town().se.empty());
    Command(1);
    ToInner(2);
    Confirm();
    ToInner(3);
    Town().se.clear();
    Keys(DOWN, 1);
    Confirm();   // slot 1: a rune without a sphere item
    EXPECT_EQ(Count(SE_ERROR), 1);
    EXPECT_EQ(SlgGameWork_GetPotch(), 1000);
    EXPECT_EQ(SlgData_GetEquipSphere(CHARA, 1), RUNE_NO_SPHERE);
    Frame(Run, false, false, 0x1000);   // up to slot 0
    Confirm();
    EXPECT_EQ(SlgGameWork_GetPotch(), 800);
    EXPECT_EQ(SlgData_GetEquipSphere(CHARA, 0), 0);
    EXPECT_EQ(SlgItem_GetItemNum(SPHERE_A), 1);
    ToInner(2);
    Cancel();
    Leave();
}

TEST_F(Runemaster, BuyingStopsAtWhatTheMoneyPays) {
    const int price = SlgItem_GetItemPochi(SPHERE_A);
    ASSERT_GT(price, 0);
    SlgGameWork_SetPotch(3 * price + price / 2);
    Command(2);
    ToInner(3);   // the goods list, sphere A first
    Confirm();
    ToInner(6);
    Keys(RIGHT, 2);
    Keys(LEFT, 1);   // from 3 down by 10 stops at 1
    Keys(RIGHT, 1);
    Confirm();
    ToInner(3);
    EXPECT_EQ(SlgItem_GetItemNum(SPHERE_A), 3);
    EXPECT_EQ(SlgGameWork_GetPotch(), price / 2);

    SlgItem_AddItemSack(SPHERE_A, 96);   // now at its maximum
    SlgGameWork_SetPotch(100000);
    Town().se.clear();
    Confirm();
    EXPECT_EQ(Inner(), 3);
    EXPECT_EQ(Count(SE_ERROR), 1);
    Cancel();
    Leave();
}

}  // namespace
