#include "src/game/slg/slg_data.h"

int SlgData_GetLevel(int) { return 0; }
int SlgData_CheckCharaFlag(int, int) { return 0; }
int SlgData_GetModelIDNow(int) { return 0; }
int SlgData_CheckTalkEndFlag(int, int) { return 0; }
