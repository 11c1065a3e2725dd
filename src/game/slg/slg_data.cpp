#include "src/game/slg/slg_data.h"

#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/sys/slg_model.h"

int SlgData_GetLevel(int) { return 0; }
int SlgData_CheckCharaFlag(int, int) { return 0; }
int SlgData_GetModelIDNow(int chara_id) { return Slg_IsCharaID(chara_id) ? SlgChara_GetModelIDNow(chara_id) : 0; }
int SlgData_CheckTalkEndFlag(int, int) { return 0; }

// Character records are not kept here yet: flags set by scripts are dropped.
void SlgData_SetCharaFlag(int, int, int) {}
int SlgData_GetCharaNameID(int chara_id) { return SlgChara_GetCharaNameID(chara_id); }
int SlgData_GetCharaNameType(int chara_id) { return chara_id >= 0 && chara_id < SLG_CHARA_NUM ? 4 : 5; }
int SlgData_GetFaceTexID(int chara_id, int face_no) { return SlgChara_GetFaceTexID(chara_id, face_no); }

namespace {
constexpr int MONSTER_BIT = 0x10000000;
}  // namespace

int Slg_IsCharaID(int chara_id) { return (chara_id & MONSTER_BIT) ? 0 : 1; }
int SlgData_ConvertRealCharaID(int chara_id) {
    return Slg_IsCharaID(chara_id) ? chara_id : ((chara_id & 0xFFFF) | MONSTER_BIT);
}
u16 SlgData_GetDataID(int chara_id, int data_type) {
    return gSlgModelGetDataID(SlgData_GetModelIDNow(chara_id), data_type);
}
int SlgData_IsSupport(int) { return 0; }
int SlgData_CheckChildZavTrauma(int chara_id) { return chara_id == 85 && SlgGameWork_GetStageID() == 4000 ? 1 : 0; }
int SlgData_IsDispStageCamera(int) { return 0; }
int SlgData_GetWeaponType(int chara_id) { return Slg_IsCharaID(chara_id) ? SlgChara_GetWeaponType(chara_id) : 0; }
