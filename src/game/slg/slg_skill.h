// Skill table: names, effect values per skill level and skill-point costs,
// and the skill that strengthens a rune.
#pragma once
#include <cstddef>

#include "zu/zu_types.h"

constexpr u_int SLG_SKILL_DATA_ID = 52832;
constexpr u_int SLG_SKILL_MSG_ID = 52847;   // message table 17
constexpr int SLG_SKILL_LEVEL_NUM = 7;        // skill levels 0..6

struct _SKILL_DATA_HEADER {
    s16 version;
    s16 data_nums;   // number of skills
    s16 data_size;   // record stride
    s16 spad;
    s32 pad[2];
};
static_assert(sizeof(_SKILL_DATA_HEADER) == 16);

struct SKILL_PARAM {
    s16 param[4];   // effect values
    s32 point;      // base skill-point cost
};
static_assert(sizeof(SKILL_PARAM) == 12);

struct _SKILL_DATA {
    s16 msg_id;
    s16 explain_id;
    SKILL_PARAM data[SLG_SKILL_LEVEL_NUM];
};
static_assert(sizeof(_SKILL_DATA) == 88);
static_assert(offsetof(_SKILL_DATA, data) == 4);

void SlgSkill_Init();
void SlgSkill_Quit();
// The record, or null.
_SKILL_DATA* SlgSkill_GetData(int skill_id);
int SlgSkill_GetNameID(int skill_id);
int SlgSkill_GetExplainID(int skill_id);
int SlgSkill_GetParam(int skill_id, int skill_lv, int param_type);
// Skill points the character pays for a skill level.
int SlgSkill_GetPoint(int chara_id, int skill_id, int skill_lv);
int SlgSkill_MagicID2SkillID(int magic_id);
