#include "src/game/slg/slg_monster.h"

int SlgMonster_CheckFlag(int, int) { return 0; }
int SlgMonster_GetFixParam(int, int) { return -1; }
