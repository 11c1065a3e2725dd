#include "src/game/slg/slg_param.h"

int SlgParam_SetLevelUp(int, int level) { return level > 50 ? -1 : 1; }
int SlgParam_SetLevelInit(int, int) { return 1; }
int SlgParam_SetEquipAddParamAll(int) { return 1; }
