#include "src/game/slg/slg_data.h"

#include "src/game/slg/slg_chara.h"

int SlgData_GetLevel(int) { return 0; }
int SlgData_CheckCharaFlag(int, int) { return 0; }
int SlgData_GetModelIDNow(int) { return 0; }
int SlgData_CheckTalkEndFlag(int, int) { return 0; }

// Character records are not kept here yet: flags set by scripts are dropped.
void SlgData_SetCharaFlag(int, int, int) {}
int SlgData_GetCharaNameID(int chara_id) { return SlgChara_GetCharaNameID(chara_id); }
int SlgData_GetCharaNameType(int chara_id) { return chara_id >= 0 && chara_id < SLG_CHARA_NUM ? 4 : 5; }
int SlgData_GetFaceTexID(int chara_id, int face_no) { return SlgChara_GetFaceTexID(chara_id, face_no); }
int SlgData_IsEnableAway(int) { return 1; }
