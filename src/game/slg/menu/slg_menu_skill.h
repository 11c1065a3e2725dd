// Skill menus: the camp's party skill menu (learn, level up, equip and
// remove skills with the party's skill points) and the pre-battle
// skill-equip menu of one character (equip and remove only), with the two
// limits they share: the skill level cap and the usable slot count.
#pragma once
#include "src/game/menu/menu_window.h"

enum {
    SLG_CAMP_SKILL_LEARN = 0,
    SLG_CAMP_SKILL_LEVELUP = 1,
    SLG_CAMP_SKILL_EQUIP = 2,
    SLG_CAMP_SKILL_REMOVE = 3,
};

// The highest level a skill may be raised to now (2 to 6), from the number
// of companions.
int SlgMenu_GetSkillLevelMax();
// The usable skill slot count of a character or monster.
int SlgMenu_GetEquipSkillMax(int chara_id);
// The skills the character can have, ascending, into the list below.
void SlgCamp_SkillList(int chara_id);
int SlgCamp_GetSkillListNum();
int SlgCamp_GetSkillListID(int no);
// flag 1: the skill-equip menu (learning not offered, unlearned greyed).
MenuWindowData* SlgCamp_SkillListInit(int chara_id, int flag, int dx, int dy);
void SlgCamp_SkillListRemake(MenuWindowData* wd, int chara_id, int flag);
MenuWindowData* SlgCamp_SkillPointTotalInit();
void SlgCamp_SkillPointTotalRemake(MenuWindowData* wd, int sp);
MenuWindowData* SlgCamp_SkillMenuInit(int chara_id, int skill_id, int flag);
void SlgCamp_SkillMenuRemake(MenuWindowData* wd, int chara_id, int skill_id, int flag);
// The command of a row of the command window last built, and whether it is
// enabled; -1 / 0 beyond its rows.
int SlgCamp_SkillMenuGetCommand(int row);
int SlgCamp_SkillMenuGetFlag(int row);
// One frame of the camp menu; 1 once it has ended.
int SlgCamp_PartySkill();
// One frame of the skill-equip menu; 1 once it has ended.
int SlgMenu_SkillEquip(int chara_id);
