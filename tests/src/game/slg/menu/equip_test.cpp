// Equipment menus: the sack plus what is equipped is conserved on every path
// of the menu but a confirmed discard; the recommended equipment; fixed
// positions; removal of everything at stack limits; the battle item choice.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

// Sample items: 11-14 fit position 0 (defence 2, 4, 6, 8), 15-16 position 1,
// 17-30 positions 2 and above; 1-10 have a use record.
constexpr int CHARA = 3;

class Equip : public PartyMenuTest {
protected:
    void SetUp() override {
        PartyMenuTest::SetUp();
        StepInit();
        for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) SlgData_SetEquipItemForce(CHARA, pos, 0);
    }
    void TearDown() override {
        StepInit();
        PartyMenuTest::TearDown();
    }
    // The item in the sack and on the character.
    static int Total(int item) {
        int n = SlgItem_GetItemNum(item);
        for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) n += SlgData_GetEquipItem(CHARA, pos) == item;
        return n;
    }
    static int Menu() { return SlgMenu_Equip(CHARA, 0, -24); }
    static void Idle(int frames = 40) {
        menu_input.on = true;
        for (int i = 0; i < frames; i++) ASSERT_EQ(Menu(), 0);
    }
    static void Ok() {
        Press(Menu, true);
        Idle();
    }
    static void Cancel() {
        Press(Menu, false, true);
        Idle();
    }
    static void Down(int rows) {
        for (int i = 0; i < rows; i++) Key(Menu, PAD_DOWN);
    }
    // Opens the menu on equipment position `pos`.
    static void OpenOn(int pos) {
        Idle();
        Down(pos);
    }
    // Cancels out of the menu; true when it closed and freed its windows.
    static bool Leave() {
        Press(Menu, false, true);
        const int r = Until(Menu);
        return r == 1 && MenuWindowGlobalList().empty();
    }
    static void Fill(int item) { SlgItem_AddItemSack(item, SlgItem_GetItemNumMax(item) - SlgItem_GetItemNum(item)); }
};

TEST_F(Equip, ChangingAndRemovingConserveTheItems) {
    SlgData_SetEquipItem(CHARA, 2, 17);
    SlgItem_AddItemSack(18, 2);
    SlgItem_AddItemSack(3, 1);
    OpenOn(2);
    Ok();   // the equip/remove window
    Ok();   // equip: the list of the sack items for the position
    const std::vector<MenuWindowData*> all = MenuWindowGlobalList();
    MenuWindowData* list = all.back();
    ASSERT_EQ(list->cursor_y_max, 1) << "only 18 fits: 3 is no equipment";
    Ok();
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 18);
    EXPECT_EQ((std::vector<int>{Total(17), Total(18), Total(3)}), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(SlgItem_GetItemNum(17), 1);

    Ok();         // the equip/remove window
    Down(1);
    Ok();         // remove
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 0);
    EXPECT_EQ((std::vector<int>{Total(17), Total(18)}), (std::vector<int>{1, 2}));

    Ok();         // the window again: remove is refused on an empty position
    Down(1);
    Press(Menu, true);
    EXPECT_EQ(LastSound(), MenuWindowGlobalList().back()->se_error);
    Cancel();
    EXPECT_TRUE(Leave());
    EXPECT_EQ((std::vector<int>{Total(17), Total(18)}), (std::vector<int>{1, 2}));
}

TEST_F(Equip, AFullStackAsksBeforeTheItemIsLost) {
    tables.items[17].limit = tables.items[18].limit = 2;
    tables.Build();
    SlgData_SetEquipItem(CHARA, 2, 17);
    Fill(17);
    SlgItem_AddItemSack(18, 1);
    OpenOn(2);
    // Replacing: the discard question, refused (back in the list), then accepted.
    Ok();
    Ok();
    Key(Menu, PAD_DOWN);   // the list holds 17 (sorted first) and 18
    Ok();
    Cancel();   // the right button: keep it
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 17);
    EXPECT_EQ((std::vector<int>{Total(17), Total(18)}), (std::vector<int>{3, 1}));
    Press(Menu, true);   // the list again
    Idle();
    Key(Menu, PAD_LEFT);   // the left button: discard
    Ok();
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 18);
    EXPECT_EQ((std::vector<int>{Total(17), Total(18)}), (std::vector<int>{2, 1})) << "one 17 lost, as agreed";

    // Removing into a full stack: refused, then accepted.
    Fill(18);
    Ok();
    Down(1);
    Ok();
    Cancel();
    EXPECT_EQ((std::vector<int>{Total(18)}), (std::vector<int>{3}));
    Ok();
    Key(Menu, PAD_LEFT);
    Ok();
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 0);
    EXPECT_EQ(Total(18), 2);
    EXPECT_TRUE(Leave());
}

TEST_F(Equip, FixedPositionsAreGreyAndRefuseEveryItem) {
    tables.charas[CHARA].equip_info[2].type |= 0x8000;
    tables.Build();
    SlgItem_AddItemSack(18, 1);
    Idle();
    MenuWindowData* equip = nullptr;
    for (MenuWindowData* w : MenuWindowGlobalList())
        if (w->tex_type == 16679) equip = w;
    ASSERT_NE(equip, nullptr);
    const std::vector<MenuWindowDataStr*> rows = Texts(equip);
    for (int pos = 0; pos < SLG_EQUIP_POS_MAX; pos++) EXPECT_EQ(Grey(rows.at(pos)), pos == 2) << pos;
    Down(2);
    Ok();
    Ok();
    Press(Menu, true);
    EXPECT_EQ(LastSound(), MenuWindowGlobalList().back()->se_error);
    Idle();
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 0);
    EXPECT_EQ(Total(18), 1);
    Cancel();
    EXPECT_TRUE(Leave());
}

// The button under the ten positions; ties go to the higher id, negative
// bonuses are never chosen, items the sack cannot take stay equipped.
TEST_F(Equip, RecommendedEquipment) {
    std::vector<SLG_ITEM_EQUIP_DATA> equips = mk::SampleItemEquips();
    equips[2].param[5] = equips[3].param[5] = 6;   // items 12 and 13 tie
    equips[4].param[5] = 2;
    equips[5].param[5] = -3;                      // item 15, the only one for position 1
    equips[6].equip = 0;                          // 16 fits nowhere
    tables.entries[SLG_ITEM_EQUIP_DATA_ID] = mk::ItemEquipTable(equips);
    tables.Build();
    for (int item : {11, 12, 13, 15}) SlgItem_AddItemSack(item, 1);
    SlgData_SetEquipItemForce(CHARA, 0, 14);
    SlgData_SetEquipItemForce(CHARA, 1, 16);
    Idle();
    Down(10);
    Press(Menu, true);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 0), 13) << "the tie to the higher id";
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), 0) << "a negative bonus is never chosen";
    for (int item : {11, 12, 13, 14, 15, 16}) EXPECT_EQ(Total(item), 1) << item;

    SlgItem_InitItemSack();
    Fill(13);
    SlgData_SetEquipItemForce(CHARA, 1, 15);
    SlgCamp_EquipOsusume(CHARA);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 0), 13) << "its stack is full: left alone";
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 1), 0) << "nothing qualifies: the position stays empty";
    EXPECT_EQ(SlgItem_GetItemNum(15), 1) << "its old item in the sack";
    EXPECT_TRUE(Leave());
}

TEST_F(Equip, RemovingAllAtStackLimitsRemovesNothing) {
    for (int pos : {0, 2, 3}) SlgData_SetEquipItem(CHARA, pos, pos == 0 ? 11 : 17 + pos);
    for (int item : {11, 19, 20}) Fill(item);
    SlgMenu_EquipAllRemove(CHARA);
    EXPECT_EQ((std::vector<int>{SlgData_GetEquipItem(CHARA, 0), SlgData_GetEquipItem(CHARA, 2), SlgData_GetEquipItem(CHARA, 3)}),
              (std::vector<int>{11, 19, 20}));
    SlgItem_SubItemSack(19, 1);
    SlgMenu_EquipAllRemove(CHARA);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 0);
    EXPECT_EQ(SlgItem_GetItemNum(19), SlgItem_GetItemNumMax(19));
}

TEST_F(Equip, BattleChoiceOpensOnPositionTwoAndRefusesItemsWithoutUse) {
    SlgData_SetEquipItemForce(CHARA, 2, 17);
    SlgData_SetEquipItemForce(CHARA, 3, 4);   // a usable item carried in a position
    ASSERT_EQ(SlgMenu_SelectEquipItem_Init(CHARA), 1);
    ASSERT_EQ(Until(SlgMenu_SelectEquipItem_Open), 1);
    EXPECT_EQ(SlgMenu_SelectEquipItem_GetCursorNo(), 2);
    MenuWindowData* w = MenuWindowGlobalList().at(0);
    EXPECT_TRUE(Grey(Texts(w).at(2))) << "no use record";
    EXPECT_FALSE(Grey(Texts(w).at(3)));
    EXPECT_EQ(Press(SlgMenu_SelectEquipItem, true), 0);
    EXPECT_EQ(LastSound(), w->se_error);
    EXPECT_EQ(SlgMenu_SelectEquipItem_GetItemID(), 17);
    Key(SlgMenu_SelectEquipItem, PAD_DOWN);
    EXPECT_EQ(Press(SlgMenu_SelectEquipItem, true), 4);
    EXPECT_EQ(Until(SlgMenu_SelectEquipItem_Quit), 4);
}

}  // namespace

namespace {

TEST_F(Equip, CampScreenRunsTheMenuOfTheChosenMember) {
    SlgData_SetCharaFlag(CHARA, 1, 1);
    ASSERT_TRUE(SlgMenu_CheckJoinBattle(CHARA));
    SlgItem_AddItemSack(18, 1);
    menu_input.on = true;
    for (int i = 0; i < 40; i++) ASSERT_EQ(SlgCamp_PartyEquip(), 0);
    Press(SlgCamp_PartyEquip, true);
    for (int i = 0; i < 80; i++) ASSERT_EQ(SlgCamp_PartyEquip(), 0);
    for (int pos = 0; pos < 2; pos++) Key(SlgCamp_PartyEquip, PAD_DOWN);
    for (bool choose : {true, true, true}) {   // position 2, equip, the first item
        Press(SlgCamp_PartyEquip, choose);
        for (int i = 0; i < 40; i++) ASSERT_EQ(SlgCamp_PartyEquip(), 0);
    }
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 2), 18);
    EXPECT_EQ(SlgItem_GetItemNum(18), 0);
    Press(SlgCamp_PartyEquip, false, true);   // out of the member's menu
    for (int i = 0; i < 80; i++) ASSERT_EQ(SlgCamp_PartyEquip(), 0);
    Press(SlgCamp_PartyEquip, false, true);   // out of the member list
    EXPECT_EQ(Until(SlgCamp_PartyEquip), 1);
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

}  // namespace
