// Skill menus. Only what the status screen asks of them is here so far.
#pragma once

// The usable skill slot count of a character or monster.
int SlgMenu_GetEquipSkillMax(int chara_id);

// The skill equipment screen of a character, per frame; nonzero when left.
int SlgMenu_SkillEquip(int chara_id);
