// Shop stock: the lists of the three kinds, the customer shop, quest items,
// the rare list, and the rare restock by play time with scripted draws.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/g_flag.h"
#include "src/game/g_timer.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "tests/src/game/slg_town/town_fixture.h"
#include "tests/support/slg_tables.h"

namespace {

// Checks the shop stock functions directly, without running a screen. SlgShop_ItemShopDataSet
// fills one shared list for a place and a kind and returns its row count, and List() copies what
// the list holds at that moment. Rare items live in the saved shop data as slots with an item, a
// unit count and a check time. SlgShop_ItemShopListInit restocks those slots from the play time,
// with the random draws scripted through Town().
class ShopStock : public SlgTables {
protected:
    void SetUp() override {
        SlgTables::SetUp();
        std::memset(SlgSavedataGetShop(), 0, sizeof(SlgShopSaveData));
        Town() = TownWorld{};
        SlgShop_WorkInit();
    }
    void TearDown() override {
        SlgShop_WorkFree();
        SlgTables::TearDown();
    }
    // A copy, so it stays as it was when a later SlgShop_ItemShopDataSet refills the shared list.
    std::vector<int> List() {
        const s16* l = SlgShop_GetItemList();
        return {l, l + SlgShop_GetItemListMax()};
    }
    // Sets the last second of the minute, so minute 19 is 1199 seconds: one second short of 20
    // minutes, which must still count as 19.
    static void SetMinute(u64 minute) { gGameTimerGetTruePlaytime()->sec = static_cast<u_int>(minute * 60 + 59); }
};

TEST_F(ShopStock, KindsSplitTheStockByEquipmentSlot) {
    // Sample items: 11-14 body, 15-16 hands, 17-30 accessories, the rest
    // without equipment records.
    EXPECT_EQ(SlgShop_ItemShopDataSet(1, SLG_SHOP_LIST_BODY), 0);
    EXPECT_EQ(SlgShop_ItemShopDataSet(1, SLG_SHOP_LIST_HANDS), 1);
    EXPECT_EQ(List(), std::vector<int>({16}));
    SlgShop_ItemShopDataSet(1, SLG_SHOP_LIST_OTHER);
    EXPECT_EQ(List(), std::vector<int>({1, 2, 3, 4, 5, 17, 51, 52, 53, 75, 77, 18, 20, 26, 22, 24}));

    // Only the returned count tells that there is no shop; the list's own count still speaks of
    // place 1.
    EXPECT_EQ(SlgShop_ItemShopDataSet(4, SLG_SHOP_LIST_OTHER), 0) << "place 4 has no shop";
    EXPECT_EQ(SlgShop_GetItemListMax(), 16) << "and leaves the list as it was";
}

TEST_F(ShopStock, QuestItemsJoinTheirPlaceWhileTheirFlagIsSix) {
    const int before = SlgShop_ItemShopDataSet(9, SLG_SHOP_LIST_OTHER);
    // One flag at 6 and another at 5 add a single row, so a value other than 6 is not enough. The
    // new item goes to the end of the list.
    gFlagSetValue(2568, 6);
    gFlagSetValue(2569, 5);
    EXPECT_EQ(SlgShop_ItemShopDataSet(9, SLG_SHOP_LIST_OTHER), before + 1);
    EXPECT_EQ(List().back(), 95);
    gFlagSetValue(2566, 6);   // place 1's row
    EXPECT_EQ(SlgShop_ItemShopDataSet(9, SLG_SHOP_LIST_OTHER), before + 1);
}

TEST_F(ShopStock, CustomerShopListsItsItemsOnceAndHoldsThirtyAtMost) {
    SlgShop_ItemShopSetCHPPoint(0);   // level 0
    // Both items also stand among the level's seven rows. The customer items come first and the
    // duplicates are dropped, which leaves seven rows and not nine.
    SlgShop_ItemShopSetCHPItem(0, 1);
    SlgShop_ItemShopSetCHPItem(1, 124);
    SlgShop_ItemShopDataSet(6, SLG_SHOP_LIST_OTHER);
    const std::vector<int> expect = {1, 124, 132, 134, 135, 136, 222};
    EXPECT_EQ(List(), expect) << "items 1 and 124 stand in both lists";

    // 28 customer items and the level's rows would make 35.
    for (int i = 0; i < SLG_SHOP_CHP_ITEM_MAX; i++) SlgShop_ItemShopSetCHPItem(i, static_cast<u_short>(300 + i));
    // The 28 customer items take rows 0 to 27, so the level's rows get only 28 and 29 and the
    // other five are cut off.
    EXPECT_EQ(SlgShop_ItemShopDataSet(6, SLG_SHOP_LIST_OTHER), 30);
    EXPECT_EQ(List()[29], 124);
}

TEST_F(ShopStock, RareListHasOneRowPerUnitAndShrinksWithPurchases) {
    SlgShop_ItemShopSetRareitemID(1, 2, 203);
    SlgShop_ItemShopSetRareitemNum(1, 2, 3);
    SlgShop_ItemShopSetRareitemID(1, 3, 144);
    SlgShop_ItemShopSetRareitemNum(1, 3, 1);
    EXPECT_EQ(SlgShop_ItemShopDataSet(1, SLG_SHOP_LIST_RARE), 4);
    // The rare list holds slot numbers, not item numbers. Row 0 names slot 2, which gives item 203
    // below, and row 3 names slot 3.
    EXPECT_EQ(List(), std::vector<int>({2, 2, 2, 3}));
    EXPECT_EQ(SlgShop_GetRareItemID(1, 0), 203);
    EXPECT_EQ(SlgShop_GetRareItemNum(1, 3), 1);

    // The row is looked up in the list as last built. Taking a unit does not rebuild it, so row 3
    // still names slot 3 on the second call, which returns 1 although the count is already 0.
    EXPECT_EQ(SlgShop_AddRareItemWorkItemNum(1, 3, -1), 1);
    EXPECT_EQ(SlgShop_AddRareItemWorkItemNum(1, 3, -1), 1);
    EXPECT_EQ(SlgShop_ItemShopGetRareitemNum(1, 3), 0) << "never below 0";
    EXPECT_EQ(SlgShop_ItemShopGetRareitemID(1, 3), 144) << "the sale stays until its time runs out";
    // Rebuilding leaves out slot 3, now without units, so row 3 lies past the end and the calls
    // below return 0.
    EXPECT_EQ(SlgShop_ItemShopDataSet(1, SLG_SHOP_LIST_RARE), 3);
    EXPECT_EQ(SlgShop_AddRareItemWorkItemNum(1, 3, -1), 0) << "row 3 names no slot now";
    EXPECT_EQ(SlgShop_GetRareItemID(1, 3), 0);
    EXPECT_EQ(SlgShop_GetRareItemID(1, 99), 0);

    EXPECT_EQ(SlgShop_ItemShopDataSet(6, SLG_SHOP_LIST_RARE), 0) << "the customer shop has no rare items";
}

// The saved_ fields are the slot before the restock, minute is the play time and draws are the
// scripted random results. The fields after draws are what the slot must hold afterwards and how
// many draws were made.
struct RestockCase {
    const char* what;
    int place, slot;
    u64 saved_time;
    short saved_id;
    char saved_num;
    u64 minute;
    std::vector<int> draws;
    u64 time;
    short id;
    char num;
    size_t draws_made;
};

TEST_F(ShopStock, RestockChecksEachSlotOncePerInterval) {
    // Slot 1 of place 1 is checked every 20 minutes, and the saved time moves by whole intervals:
    // from 0, minute 45 gives 40. A sale begun at 40 runs 30 minutes, to 70. At 80 the slot is
    // emptied with time 70, and the next check is due at 90, so minute 95 draws once and saves 90.
    // The first draw decides whether there is a sale, the second how many units.
    const RestockCase cases[] = {
        {"min 1 max 2 sells 1", 1, 1, 0, 0, 0, 20, {0, 0}, 20, 19, 1, 2},
        {"min = max = 20 sells 20 with no second draw", 7, 1, 0, 0, 0, 10, {79}, 10, 226, 20, 1},
        {"no sale drawn", 1, 1, 0, 0, 0, 20, {80}, 20, 0, 0, 1},
        {"not due in the first interval", 1, 1, 0, 0, 0, 19, {}, 0, 0, 0, 0},
        {"one draw after a long absence, next due at 60", 1, 1, 0, 0, 0, 45, {99}, 40, 0, 0, 1},
        {"not yet due", 1, 1, 40, 0, 0, 59, {}, 40, 0, 0, 0},
        {"a running sale", 1, 1, 40, 19, 1, 69, {}, 40, 19, 1, 0},
        {"a sale that ran out draws again from its end", 1, 1, 40, 19, 1, 95, {99}, 90, 0, 0, 1},
        {"a sale that ran out lately waits", 1, 1, 40, 19, 1, 80, {}, 70, 0, 0, 0},
        {"the customer shop restocks shop 1", 6, 2, 0, 0, 0, 20, {0, 1}, 20, 203, 2, 2},
        {"empty slots stay as they are", 1, 4, 7, 0, 5, 100, {}, 7, 0, 5, 0},
    };
    for (const RestockCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(SlgSavedataGetShop(), 0, sizeof(SlgShopSaveData));
        SlgShop_ItemShopSetRareitemCheckTime(c.place, c.slot, c.saved_time);
        SlgShop_ItemShopSetRareitemID(c.place, c.slot, c.saved_id);
        SlgShop_ItemShopSetRareitemNum(c.place, c.slot, c.saved_num);
        // Other slots of the shop stay untouched by the script: push them far
        // from due.
        for (int s = 1; s <= SLG_SHOP_RAREITEM_MAX; s++)
            if (s != c.slot) SlgShop_ItemShopSetRareitemCheckTime(c.place, s, c.minute);
        // Cleared after the slots are set, so that the bounds counted below come from the restock
        // alone.
        Town() = TownWorld{};
        for (int d : c.draws) Town().rand_next.push_back(d);
        SetMinute(c.minute);
        SlgShop_ItemShopListInit(c.place);
        EXPECT_EQ(Town().rand_bounds.size(), c.draws_made);
        EXPECT_EQ(SlgShop_ItemShopGetRareitemCheckTime(c.place, c.slot), c.time);
        EXPECT_EQ(SlgShop_ItemShopGetRareitemID(c.place, c.slot), c.id);
        EXPECT_EQ(SlgShop_ItemShopGetRareitemNum(c.place, c.slot), c.num);
    }
    SlgShop_ItemShopSetRareitemID(1, 2, 203);
    EXPECT_EQ(SlgShop_ItemShopGetRareitemID(6, 2), 203) << "places 1 and 6 share one record";
}

TEST_F(ShopStock, RunemasterTablesFollowThePlace) {
    EXPECT_EQ(SlgShop_GetRunemasterCost(1), 200);
    EXPECT_EQ(SlgShop_GetRunemasterItemlistNum(1), 11);
    EXPECT_EQ(SlgShop_GetRunemasterItemID(13, 18), 118);
    EXPECT_EQ(SlgShop_GetRunemasterItemlistNum(3), 0) << "no rune master at place 3";
    // Row 30 is past the eleven rows of place 1 and gives 0.
    EXPECT_EQ(SlgShop_GetRunemasterItemID(1, 30), 0);
}

}  // namespace
