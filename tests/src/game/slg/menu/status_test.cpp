// Status screens: page turning with wrap-around and the page kept between
// openings, the header's figures, the skill rows of characters and
// monsters, and the parameter comparison with candidate items.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "src/game/slg/menu/slg_menu_skill.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_monster.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

constexpr int CHARA = 3;

class Status : public PartyMenuTest {
protected:
    // The page whose window is on screen at its place.
    static int ShownPage() {
        std::vector<MenuWindowData*> all = MenuWindowGlobalList();
        int shown = -1;
        for (int p = 0; p < MENU_STATUS_MAX; p++) {
            MenuWindowData* w = all.at(1 + p);
            if (w->rx == w->x_end && w->disp_on) shown = shown < 0 ? p : 99;
        }
        return shown;
    }
    static void Settle() {
        for (int i = 0; i < 100; i++) SlgMenu_DispStatus();
    }
};

TEST_F(Status, PagesWrapAndTheScreenReopensOnTheLastPage) {
    ASSERT_EQ(SlgMenu_DispStatus_Init(CHARA), 1);
    ASSERT_EQ(Until(SlgMenu_DispStatus_Open), 1);
    for (int i = 0; i < MENU_STATUS_MAX && ShownPage() != MENU_STATUS_HP; i++) {   // the page of an earlier opening
        Key(SlgMenu_DispStatus, PAD_RIGHT);
        Settle();
    }
    ASSERT_EQ(ShownPage(), MENU_STATUS_HP);
    Key(SlgMenu_DispStatus, PAD_LEFT);
    Settle();
    EXPECT_EQ(ShownPage(), MENU_STATUS_UNITE) << "left from the first page";
    Key(SlgMenu_DispStatus, PAD_RIGHT);
    Settle();
    EXPECT_EQ(ShownPage(), MENU_STATUS_HP) << "right from the last page";
    for (int i = 0; i < 4; i++) Key(SlgMenu_DispStatus, PAD_RIGHT);
    Key(SlgMenu_DispStatus, PAD_LEFT | PAD_RIGHT);   // both in one frame: no turn in the end
    Settle();
    EXPECT_EQ(ShownPage(), MENU_STATUS_SKILL);
    ASSERT_EQ(Until(SlgMenu_DispStatus_Quit), 1);
    EXPECT_TRUE(MenuWindowGlobalList().empty());

    ASSERT_EQ(SlgMenu_DispStatus_Init2(CHARA, 0, -24, 3), 1);
    ASSERT_EQ(Until(SlgMenu_DispStatus_Open), 1);
    EXPECT_EQ(ShownPage(), MENU_STATUS_SKILL) << "reopened on the page last shown";
    EXPECT_EQ(MenuWindowGlobalList().at(0)->y_end, 96 - 24);

    SlgMenu_DispStatus_SetCharaID(4);
    EXPECT_EQ(SlgMenu_DispStatus_GetCharaID(), CHARA) << "taken over by the next frame";
    SlgMenu_DispStatus();
    EXPECT_EQ(SlgMenu_DispStatus_GetCharaID(), 4);
    ASSERT_EQ(Until(SlgMenu_DispStatus_Quit), 1);
}

TEST_F(Status, HeaderShowsTheLastThreeFiguresOfExperience) {
    SlgData_SetExp(CHARA, 12345);
    MenuWindowData* w = SlgMenu_DispStatus0Init(0, 0);
    SlgMenu_DispStatus0Remake(w, CHARA);
    std::vector<int> numbers;
    for (MenuWindowDataStr* s : Texts(w))
        if (s->msg_type == 0 && s->msg_id == 0) numbers.push_back(s->number);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[1], 345);
    SlgMenu_DispStatus0Remake(w, 0);
    EXPECT_TRUE(Texts(w).empty()) << "no character: the background only";
    MenuWindowFree(w);
}

TEST_F(Status, SkillRowsOfCharactersAndMonsters) {
    const int monster = SlgMonster_AttachData(0x10000001);
    ASSERT_NE(SlgMonster_GetMonsterData(monster), nullptr);
    SlgMonster_SetSkill(monster, 0, 0);
    for (int id : {CHARA, monster}) {
        for (int pos = 0; pos < 8; pos++) SlgData_SetSkillForce(id, 0, pos);
        SlgData_SetSkillForce(id, 1, 2);
        SlgData_SetSkillForce(id, 2, 5);
        if (id == monster) {
            for (int pos = 0; pos < 8; pos++) SlgMonster_SetSkill(id, 0, pos);
            SlgMonster_SetSkill(id, 1, 2);
            SlgMonster_SetSkill(id, 2, 5);
        }
        SlgData_SetSkillLevel(id, 1, 3);
        SlgData_SetSkillLevel(id, 2, 1);
    }
    struct Case {
        int id;
        std::vector<int> skill_rows;
        int empty_texts;
    };
    const int slots = SlgMenu_GetEquipSkillMax(CHARA);
    ASSERT_GT(slots, 2);
    int empty_rows = 0;   // below the slot count, without a skill
    for (int i = 0; i < slots; i++) empty_rows += i != 2 && i != 5;
    for (const Case& c : {Case{CHARA, {2, 5}, empty_rows}, Case{monster, {0, 1}, 0}}) {
        MenuWindowData* w = SlgMenu_DispSkillInit(0, 0);
        SlgMenu_DispSkillRemake(w, c.id, 0, 1);
        std::vector<int> rows;
        int empty = 0;
        for (MenuWindowDataStr* s : Texts(w)) {
            if (s->msg_type == 17) rows.push_back((s->ry - 41) / 24);
            if (s->msg_type == 9 && s->msg_id == 18) {
                empty++;
                EXPECT_TRUE(Grey(s));
            }
        }
        EXPECT_EQ(rows, c.skill_rows) << c.id;
        EXPECT_EQ(empty, c.empty_texts) << c.id;
        MenuWindowFree(w);
    }
    SlgMonster_DetachData(monster);
}

// The comparison keeps the record as found and previews only a candidate the
// character may hold; unchanged rows show their base value alone.
TEST_F(Status, ComparisonPreviewsOnlyItemsTheCharacterMayHold) {
    // Every equipment piece raises defence; character 4's position 0 is fixed.
    std::vector<SLG_ITEM_EQUIP_DATA> equips = mk::SampleItemEquips();
    for (SLG_ITEM_EQUIP_DATA& e : equips) e.param[5] = 4;
    tables.entries[SLG_ITEM_EQUIP_DATA_ID] = mk::ItemEquipTable(equips);
    tables.charas[4].equip_info[0].type |= 0x8000;
    tables.Build();
    int wearable = 0;
    for (int item = 11; item <= 30 && !wearable; item++)
        if (SlgData_CheckEquipItem(CHARA, 0, item) > 0) wearable = item;
    ASSERT_NE(wearable, 0);
    ASSERT_LT(SlgData_CheckEquipItem(4, 0, wearable), 1);
    SlgData_SetEquipItemNoEfct(4, 0, 0);
    MenuWindowData* refusing = SlgMenu_DispStatusUpDownInit(4, 0, 0);
    SlgMenu_DispStatusUpDownItemRemake(refusing, 4, 0, wearable);
    EXPECT_EQ(Texts(refusing).size(), 10u) << "a refused item is not previewed";
    EXPECT_EQ(SlgData_GetEquipItem(4, 0), 0);
    MenuWindowFree(refusing);

    SlgData_SetEquipItemNoEfct(CHARA, 0, 0);
    MenuWindowData* w = SlgMenu_DispStatusUpDownInit(CHARA, 0, 0);
    SlgMenu_DispStatusUpDownRemake(w, CHARA);
    EXPECT_EQ(Texts(w).size(), 10u) << "nothing changed: the ten base values";
    EXPECT_TRUE(Textures(w).empty());

    SlgMenu_DispStatusUpDownItemRemake(w, CHARA, 0, wearable);
    EXPECT_GT(Texts(w).size(), 10u) << "the changes of a wearable item";
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 0), 0) << "left as found";
    // A kept item the wearing check would refuse (placed as it came) goes
    // back all the same.
    SlgData_SetEquipItemForce(CHARA, 0, 17);
    ASSERT_LT(SlgData_CheckEquipItem(CHARA, 0, 17), 1);
    SlgMenu_DispStatusUpDownItemRemake(w, CHARA, 0, wearable);
    EXPECT_EQ(SlgData_GetEquipItem(CHARA, 0), 17) << "left as found";
    MenuWindowFree(w);
}

}  // namespace

namespace {

// The level band has seven entries by tens of levels; levels from 70 on (a
// card's experience) keep the last one.
TEST_F(Status, SkillSlotCountByLevelBand) {
    tables.charas[CHARA].equip_skill_nums = 8;
    tables.Build();
    // Experience from a card is not bounded by the level cap: levels up to 99.
    for (const auto& [level, slots] : {std::pair{1, 3}, std::pair{19, 4}, std::pair{45, 7}, std::pair{69, 8}, std::pair{99, 8}}) {
        SlgChara_GetCharaData(CHARA)->exp = static_cast<u32>((level - 1) * 1000);
        ASSERT_EQ(SlgData_GetLevel(CHARA), level);
        EXPECT_EQ(SlgMenu_GetEquipSkillMax(CHARA), slots) << level;
    }
    tables.charas[CHARA].equip_skill_nums = 5;
    tables.Build();
    EXPECT_EQ(SlgMenu_GetEquipSkillMax(CHARA), 5) << "the record's count bounds it";
}

}  // namespace
