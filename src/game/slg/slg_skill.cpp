#include "src/game/slg/slg_skill.h"

int SlgSkill_GetParam(int, int, int) { return 0; }
int SlgSkill_MagicID2SkillID(int) { return -1; }
