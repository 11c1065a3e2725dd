#include "src/game/slg/slg_chara_love.h"

int SlgChara_SetLoveLevel(int, int, int) { return -1; }
int SlgChara_GetLovePoint(int, int) { return -1; }
int SlgChara_SetLovePoint(int, int, int) { return -1; }
int SlgChara_GetLoveLevel(int, int) { return -1; }
int SlgChara_GetTalkEventID(int, int, int) { return -1; }
int SlgChara_SetTalkEndFlag(int, int, int) { return 0; }
int SlgChara_CheckTalkEndFlag(int, int) { return 0; }
int SlgChara_GetLoveCharaID(int, int) { return -1; }
