#include "src/game/slg/slg_data.h"

int SlgData_GetLevel(int) { return 0; }
int SlgData_CheckCharaFlag(int, int) { return 0; }
void SlgData_SetCharaFlag(int, int, int) {}
int SlgData_GetCharaNameID(int) { return -1; }
int SlgData_GetCharaNameType(int) { return 4; }
int SlgData_GetFaceTexID(int, int) { return 0; }
