// Item lists: sack views by equipment slot and by kind, and the battle item
// bag: greyed rows, refused choices, scrolling markers and its life cycle.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/slg_item.h"
#include "tests/src/game/menu/menu_slg.h"

namespace {

class ItemList : public MenuSlgTest {
protected:
    // The items are changed after the base SetUp has started the tables, so Build has to run again
    // for the change to count. An un_used of 0 is what puts 41 and 42 into the view of kind 1.
    void SetUp() override {
        MenuSlgTest::SetUp();
        tables.items[41].un_used = tables.items[42].un_used = 0;   // two rune spheres
        tables.Build();
    }
    // The tests pass different ids, so each id makes a stack of its own and the stack counts equal
    // the number of ids.
    static void Sack(std::initializer_list<int> ids) {
        for (int id : ids) SlgItem_AddItemSack(id, 2);
    }
    static std::vector<int> Markers(MenuWindowData* w) {
        std::vector<int> out;
        for (MenuWindowDataTex* t = w->tex_window_top; t; t = t->next_window) out.push_back(t->tex_id);
        return out;
    }
    static int Cells(MenuWindowData* w) {
        int n = 0;
        for (MenuWindowDataCur* c = w->cursor_data_top; c; c = c->next_data) n++;
        return n;
    }
    // Fill the sack before calling this. A failed ASSERT leaves only this helper, not the test
    // that called it.
    static void OpenBag() {
        ASSERT_EQ(SlgMenu_SelectItemFukuro_Init(), 1);
        ASSERT_EQ(Until(SlgMenu_SelectItemFukuro_Open), 1);
    }
    // Gives the bag's final answer, an item id or -1. A 0 means that Quit did not end within
    // Until's 200 frames.
    static int QuitBag() { return Until(SlgMenu_SelectItemFukuro_Quit); }
};

TEST_F(ItemList, ViewsBySlotAndKind) {
    Sack({1, 11, 15, 17, 20, 31, 41, 42});
    // Ids asks for one entry more than the 8 given, so a list that ran on past its end would show
    // up as a ninth id.
    const std::vector<int> all = Ids(SlgMenu_GetItemSackInfo_Assort, 0, 8);
    ASSERT_EQ(all.size(), 8u) << ::testing::PrintToString(all);
    EXPECT_EQ(SlgMenu_GetItemStackNum_Assort(0), 8);
    EXPECT_EQ(Ids(SlgMenu_GetItemSackInfo_Assort, 1, 8), (std::vector<int>{41, 42})) << "rune spheres only";
    EXPECT_EQ(SlgMenu_GetItemStackNum_Assort(1), 2);
    EXPECT_EQ(SlgMenu_GetItemStackNum_Assort(2), 0);
    EXPECT_EQ(SlgMenu_GetItemSackInfo_Assort(2, 0), nullptr);
    EXPECT_EQ(SlgMenu_GetItemSackInfo_Assort(1, 2), nullptr) << "past the end";

    EXPECT_EQ(Ids(SlgMenu_GetItemSackInfo_Equip, 0, 8), (std::vector<int>{11}));
    EXPECT_EQ(Ids(SlgMenu_GetItemSackInfo_Equip, 1, 8), (std::vector<int>{15}));
    // Positions 2 to 9 share one list, while 0 and 1 each have their own.
    for (int pos = 2; pos < 10; pos++) {
        EXPECT_EQ(Ids(SlgMenu_GetItemSackInfo_Equip, pos, 8), (std::vector<int>{17, 20})) << pos;
        EXPECT_EQ(SlgMenu_GetItemStackNum_Equip(pos), 2);
    }
    EXPECT_EQ(SlgMenu_GetItemStackNum_Equip(-1), 0);
}

TEST_F(ItemList, BagGreysUnusableItemsAndRefusesThem) {
    Sack({31, 32, 3});
    OpenBag();
    MenuWindowData* w = MenuWindowGlobalList().at(0);
    const std::vector<MenuWindowDataStr*> t = Texts(w);
    ASSERT_EQ(t.size(), 6u);
    int grey = 0;
    // Each comparison adds 0 or 1. Three stacks make six texts, and the four grey ones belong to
    // 31 and 32.
    for (MenuWindowDataStr* s : t) grey += s->r == 55 && s->g == 60 && s->b == 62;
    EXPECT_EQ(grey, 4) << "two unusable stacks, name and count each";
    EXPECT_EQ((std::vector<int>{t[0]->ry, t[1]->rx, t[1]->ry, t[1]->figure}), (std::vector<int>{17, 320, 20, 3}));
    // The cells belong to the ten visible rows, not to the items: three stacks still give ten.
    EXPECT_EQ(Cells(w), 10) << "every row a cell";
    const int ok = w->se_ok, error = w->se_error;

    // Sack order follows the items' sort order: 3 first, then 31 and 32.
    EXPECT_EQ(Press(SlgMenu_SelectItemFukuro, true), 3);
    EXPECT_EQ(SlgMenu_SelectItemFukuro_GetItemID(), 3);
    menu_input.push = 0x4000;   // down
    menu_input.repeat = 0x4000;
    Press(SlgMenu_SelectItemFukuro, false);
    // Released before the next frame, or the cursor would move on from 31 while it is being
    // chosen.
    menu_input.push = menu_input.repeat = 0;
    // A refused choice answers 0, the same as a frame without input; only the error sound tells
    // them apart.
    EXPECT_EQ(Press(SlgMenu_SelectItemFukuro, true), 0);
    EXPECT_EQ(SlgMenu_SelectItemFukuro_GetItemID(), 31);
    EXPECT_EQ(menu_input.sounds.front(), ok);
    EXPECT_EQ(menu_input.sounds.back(), error);
    // Quit gives 31 although that choice was refused, so whether an item was accepted has to be
    // read from the step's own answer.
    EXPECT_EQ(QuitBag(), 31) << "the last confirmed id";
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

// With no rows, confirming is refused like a grey item and the bag stays open. Cancel answers -1,
// and Quit then repeats it.
TEST_F(ItemList, EmptyBagRefusesAndCancelEnds) {
    OpenBag();
    MenuWindowData* w = MenuWindowGlobalList().at(0);
    EXPECT_TRUE(Texts(w).empty());
    EXPECT_EQ(Press(SlgMenu_SelectItemFukuro, true), 0);
    EXPECT_EQ(menu_input.sounds.back(), w->se_error);
    EXPECT_EQ(Press(SlgMenu_SelectItemFukuro, false, true), -1);
    EXPECT_EQ(menu_input.sounds.back(), w->se_cancel);
    EXPECT_EQ(QuitBag(), -1);
}

TEST_F(ItemList, LongBagScrollsWithMarkers) {
    for (int id = 1; id <= 12; id++) Sack({id});
    OpenBag();
    MenuWindowData* w = MenuWindowGlobalList().at(0);
    EXPECT_EQ(Markers(w), (std::vector<int>{16454})) << "more below only";
    EXPECT_EQ(w->cursor_y_max, 12);
    menu_input.repeat = 0x4000;
    // Ten steps down from id 1 reach id 11. Ten rows fit, so the list scrolls by one and shows ids
    // 2 to 11; 1 is hidden above and 12 below, which brings up both markers.
    for (int i = 0; i < 10; i++) Press(SlgMenu_SelectItemFukuro, false);
    menu_input.repeat = 0;
    EXPECT_EQ(w->menu_y_base, 1);
    EXPECT_EQ(Markers(w), (std::vector<int>{16457, 16454}));
    EXPECT_EQ(SlgMenu_SelectItemFukuro_GetItemID(), 11);
    EXPECT_EQ(Press(SlgMenu_SelectItemFukuro, false, true), -1);
    EXPECT_EQ(QuitBag(), -1);
}

}  // namespace
