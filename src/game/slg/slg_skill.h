// Skill table. Only what the character facade asks of it is here so far,
// answering as for a skill without a record.
#pragma once

int SlgSkill_GetParam(int skill_id, int skill_lv, int param_type);
// The skill that strengthens a magic, -1 when none.
int SlgSkill_MagicID2SkillID(int magic_id);
