// Skill menus: the level cap by companions, usable slots by level, the
// commands offered for a skill, learning at the first level with a cost,
// and the skill-equip menu's refusal of unlearned skills.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_skill.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/sys/s_step.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

// Checks what the skill menus allow: how high a skill may be raised, how many slots are usable,
// which commands a skill offers, and two complete runs through the menus by key presses. Companion
// flags, skill levels, equipped skills and skill points live in the game's own data, while costs,
// character levels and slot counts come from the fakes. Most tests prepare a character with Chara,
// set costs, and then either read the command table through Commands or run a menu function frame
// by frame.
constexpr int SKILL_A = 3, SKILL_B = 7;

class Skill : public PartyMenuTest {
protected:
    void SetUp() override {
        PartyMenuTest::SetUp();
        StepInit();
        fakes.skill_fake = true;
        fakes.skills = {SKILL_A, SKILL_B};
        // Flag 1 marks a companion; clearing it for all 143 ids makes the count start from zero,
        // so Chara leaves a single companion.
        for (int id = 0; id < 143; id++) SlgData_SetCharaFlag(id, 1, 0);
    }
    // Sets the flag for the first n ids and clears it for the rest, which can undo an earlier
    // choice by Chara; a test that needs both sets that character's flag again afterwards.
    static void Companions(int n) {
        for (int id = 0; id < 143; id++) SlgData_SetCharaFlag(id, 1, id < n ? 1 : 0);
    }
    // The commands of the command window for a skill, as id*10 + enabled.
    static std::vector<int> Commands(int chara, int skill, int flag) {
        SlgCamp_SkillMenuRemake(nullptr, chara, skill, flag);
        std::vector<int> out;
        for (int r = 0; SlgCamp_SkillMenuGetCommand(r) >= 0; r++)
            out.push_back(SlgCamp_SkillMenuGetCommand(r) * 10 + SlgCamp_SkillMenuGetFlag(r));
        return out;
    }
    // A character who may join and has one skill at a level.
    static int Chara(int skill_level) {
        // The flag has to be set before the join check and is taken back when the check fails. Id
        // 0 is not tried, which leaves 0 free to mean that nobody was found.
        for (int id = 1; id < 143; id++) {
            SlgData_SetCharaFlag(id, 1, 1);
            if (SlgMenu_CheckJoinBattle(id)) {
                fakes.skill_slots[id] = 8;
                fakes.level[id] = 50;
                for (int i = 0; i < 8; i++) SlgData_SetSkillForce(id, 0, i);
                SlgData_SetSkillLevel(id, SKILL_A, skill_level);
                SlgData_SetSkillLevel(id, SKILL_B, 0);
                return id;
            }
            SlgData_SetCharaFlag(id, 1, 0);
        }
        return 0;
    }
};

// The cap steps up at 5, 20, 40 and 50 companions, tested on both sides of each step. Usable slots
// start at 3 and gain one per ten levels, bounded by the slot count: level 25 gives 3 + 2 = 5, or
// 4 when the character has four slots.
TEST_F(Skill, LevelCapGrowsWithCompanionsAndSlotsWithLevel) {
    for (auto [n, cap] : {std::pair{0, 2}, {4, 2}, {5, 3}, {19, 3}, {20, 4}, {39, 4}, {40, 5}, {49, 5}, {50, 6}, {143, 6}}) {
        Companions(n);
        EXPECT_EQ(SlgMenu_GetSkillLevelMax(), cap) << n << " companions";
    }
    constexpr int C = 5;
    // Levels of 70 and above (reached by no character) keep the last band.
    for (auto [level, slots, usable] : {std::tuple{1, 8, 3}, {9, 8, 3}, {10, 8, 4}, {25, 8, 5}, {49, 8, 7}, {50, 8, 8},
                                        {69, 8, 8}, {70, 8, 8}, {250, 8, 8}, {25, 4, 4}, {0, 8, 3}}) {
        fakes.level[C] = level;
        fakes.skill_slots[C] = slots;
        EXPECT_EQ(SlgMenu_GetEquipSkillMax(C), usable) << "level " << level << ", " << slots << " slots";
    }
}

TEST_F(Skill, CommandsFollowLevelPointsCapAndSlots) {
    const int c = Chara(0);
    ASSERT_GT(c, 0);
    Companions(4);   // cap 2 (the character's own flag is among the four)
    SlgData_SetCharaFlag(c, 1, 1);
    // Costs are keyed by skill and target level. Level 1 costs nothing, so learning goes on to
    // level 2 and needs 300 points: 299 shows the command disabled, 300 enables it.
    fakes.skill_cost = {{{SKILL_A, 1}, 0}, {{SKILL_A, 2}, 300}, {{SKILL_A, 3}, 500}, {{SKILL_A, 6}, 900}};
    SlgGameWork_SetSkillPoint(299);
    EXPECT_EQ(Commands(c, SKILL_A, 0), (std::vector<int>{SLG_CAMP_SKILL_LEARN * 10 + 0}));
    SlgGameWork_SetSkillPoint(300);
    EXPECT_EQ(Commands(c, SKILL_A, 0), (std::vector<int>{SLG_CAMP_SKILL_LEARN * 10 + 1}));

    SlgData_SetSkillLevel(c, SKILL_A, 2);
    SlgGameWork_SetSkillPoint(5000);
    EXPECT_EQ(Commands(c, SKILL_A, 0), (std::vector<int>{SLG_CAMP_SKILL_LEVELUP * 10 + 0, SLG_CAMP_SKILL_EQUIP * 10 + 1}))
        << "cap 2 holds the level-up back";
    EXPECT_EQ(Commands(c, SKILL_A, 1), (std::vector<int>{SLG_CAMP_SKILL_EQUIP * 10 + 1})) << "no level-up before a battle";

    SlgData_SetSkillLevel(c, SKILL_A, 6);
    ASSERT_NE(SlgData_SetSkillForce(c, SKILL_A, 1), -1);
    EXPECT_EQ(Commands(c, SKILL_A, 0), (std::vector<int>{SLG_CAMP_SKILL_REMOVE * 10 + 1})) << "level 6: nothing to raise";

    // With the slot emptied and the skill refused, remove and equip both drop out, and level 6
    // rules out a raise, so the list is empty.
    SlgData_SetSkillForce(c, 0, 1);
    fakes.skill_refused = {SKILL_A};
    EXPECT_EQ(Commands(c, SKILL_A, 0), (std::vector<int>{})) << "no slot takes it: no equip";
}

TEST_F(Skill, LearningPaysTheFirstLevelWithACostInTheCamp) {
    const int c = Chara(0);
    ASSERT_GT(c, 0);
    // Level 2 is the first with a cost, so the skill goes from 0 to 2 at once and 1000 - 300 = 700
    // points remain. One companion gives a cap of 2, which just allows it.
    fakes.skill_cost = {{{SKILL_A, 2}, 300}};
    SlgGameWork_SetSkillPoint(1000);
    ASSERT_NE(SlgMenu_CreateTitlebar(), nullptr);
    menu_input.on = true;
    for (int i = 0; i < 60 && SlgCamp_PartySkill() == 0; i++) {}
    // Member, then the first skill of the list, then the only command.
    for (int i = 0; i < 3; i++) {
        Press(SlgCamp_PartySkill, true);
        for (int f = 0; f < 60; f++) SlgCamp_PartySkill();
    }
    EXPECT_EQ(SlgData_GetSkillLevelNoEquipItem(c, SKILL_A), 2);
    EXPECT_EQ(SlgGameWork_GetSkillPoint(), 700);
    // Out again: skill list, member list.
    Press(SlgCamp_PartySkill, false, true);
    for (int f = 0; f < 60; f++) SlgCamp_PartySkill();
    Press(SlgCamp_PartySkill, false, true);
    EXPECT_EQ(Until(SlgCamp_PartySkill), 1);
    SlgMenu_DeleteTitlebar();
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

TEST_F(Skill, SkillEquipGreysAndRefusesUnlearnedSkills) {
    const int c = Chara(3);
    ASSERT_GT(c, 0);
    fakes.skill_cost = {{{SKILL_A, 4}, 300}, {{SKILL_B, 1}, 100}};
    menu_input.on = true;
    for (int i = 0; i < 60; i++) SlgMenu_SkillEquip(c);
    ASSERT_EQ(MenuWindowGlobalList().size(), 3u);
    MenuWindowData* list = MenuWindowGlobalList().back();
    std::vector<bool> grey;
    for (MenuWindowDataStr* s : Texts(list)) grey.push_back(Grey(s));
    // Row 0 (learned): name, letter, cost greyed as the last text; row 1
    // (unlearned): all greyed.
    EXPECT_EQ(grey, (std::vector<bool>{false, false, true, true, true, true}));
    Key([&] { return SlgMenu_SkillEquip(c); }, PAD_DOWN);
    // Drops the sounds made so far, so that the last one heard belongs to the refusal.
    menu_input.sounds.clear();
    Press([&] { return SlgMenu_SkillEquip(c); }, true);
    EXPECT_EQ(LastSound(), 15) << "refused with the error sound";
    EXPECT_EQ(MenuWindowGlobalList().back(), list) << "no command window";

    Key([&] { return SlgMenu_SkillEquip(c); }, PAD_UP);
    Press([&] { return SlgMenu_SkillEquip(c); }, true);   // the learned skill: its command window
    for (int f = 0; f < 30; f++) SlgMenu_SkillEquip(c);
    Press([&] { return SlgMenu_SkillEquip(c); }, true);   // equip
    for (int f = 0; f < 30; f++) SlgMenu_SkillEquip(c);
    Key([&] { return SlgMenu_SkillEquip(c); }, PAD_DOWN);
    Press([&] { return SlgMenu_SkillEquip(c); }, true);   // slot 1
    EXPECT_EQ(SlgData_GetSkill(c, 1), SKILL_A);
    for (int f = 0; f < 30; f++) SlgMenu_SkillEquip(c);
    Press([&] { return SlgMenu_SkillEquip(c); }, false, true);
    EXPECT_EQ(Until([&] { return SlgMenu_SkillEquip(c); }), 1);
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

}  // namespace
