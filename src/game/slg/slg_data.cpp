#include "src/game/slg/slg_data.h"

#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_chara_love.h"

int SlgData_GetLevel(int) { return 0; }
int SlgData_CheckCharaFlag(int, int) { return 0; }
int SlgData_GetModelIDNow(int) { return 0; }

// Character records are not kept here yet: flags set by scripts are dropped.
void SlgData_SetCharaFlag(int, int, int) {}
int SlgData_GetCharaNameID(int chara_id) { return SlgChara_GetCharaNameID(chara_id); }
int SlgData_GetCharaNameType(int chara_id) { return chara_id >= 0 && chara_id < SLG_CHARA_NUM ? 4 : 5; }
int SlgData_GetFaceTexID(int chara_id, int face_no) { return SlgChara_GetFaceTexID(chara_id, face_no); }

int SlgData_CheckTalkEndFlag(int id_, int love_chara) {
    return Slg_IsCharaID(id_) && Slg_IsCharaID(love_chara) ? SlgChara_CheckTalkEndFlag(id_, love_chara) : 0;
}

namespace {
constexpr int MONSTER_ID_BIT = 0x10000000;
int Floor1(int v) { return v <= 0 ? 1 : v; }
}  // namespace

int Slg_IsCharaID(int id_) { return (id_ & MONSTER_ID_BIT) ? 0 : 1; }
int Slg_IsMonsterID(int id_) { return (id_ & MONSTER_ID_BIT) ? 1 : 0; }
int SlgData_GetGrowType(int id_, int param_id) { return Slg_IsCharaID(id_) ? SlgChara_GetGrowType(id_, param_id) : -1; }
int SlgData_AddParamBase(int id_, int param_id, int value) {
    return Slg_IsCharaID(id_) ? SlgChara_AddParamBase(id_, param_id, value) : -1;
}
int SlgData_SetParamBase(int id_, int param_id, int value) {
    return Slg_IsCharaID(id_) ? SlgChara_SetParamBase(id_, param_id, Floor1(value)) : -1;
}
int SlgData_GetParamBase(int id_, int param_id) {
    return Slg_IsCharaID(id_) ? SlgChara_GetParamBase(id_, param_id) : -1;
}
int SlgData_SetParam(int id_, int param_id, int value) {
    return Slg_IsCharaID(id_) ? SlgChara_SetParam(id_, param_id, Floor1(value)) : -1;
}
int SlgData_GetParam(int id_, int param_id) { return Slg_IsCharaID(id_) ? SlgChara_GetParam(id_, param_id) : -1; }
int SlgData_GetNowHpParam(int id_) { return Slg_IsCharaID(id_) ? SlgChara_GetNowHpParam(id_) : -1; }
int SlgData_SetNowHpParam(int id_, int hp) { return Slg_IsCharaID(id_) ? SlgChara_SetNowHpParam(id_, hp) : -1; }
int SlgData_SetEquipDefence(int id_, int value) {
    return Slg_IsCharaID(id_) ? SlgChara_SetEquipDefence(id_, value) : 0;
}
int SlgData_SetMagicCountMax(int id_, int magic_lv, int count) {
    return Slg_IsCharaID(id_) ? SlgChara_SetMagicCountMax(id_, magic_lv, count) : -1;
}
int SlgData_SetMagicCount(int id_, int magic_lv, int count) {
    return Slg_IsCharaID(id_) ? SlgChara_SetMagicCount(id_, magic_lv, count) : -1;
}
int SlgData_GetWeaponType(int id_) { return Slg_IsCharaID(id_) ? SlgChara_GetWeaponType(id_) : -1; }
int SlgData_GetSkillGrowType(int id_, int skill) {
    return Slg_IsCharaID(id_) ? SlgChara_GetSkillGrowType(id_, skill) : 0;
}
int SlgData_GetEquipItem(int id_, int equip_pos) {
    return Slg_IsCharaID(id_) ? SlgChara_GetEquipItem(id_, equip_pos) : -1;
}
int SlgData_GetEquipSphere(int id_, int equip_pos) {
    return Slg_IsCharaID(id_) ? SlgChara_GetEquipSphere(id_, equip_pos) : -1;
}
int SlgData_SetEquipItem(int id_, int equip_pos, int item_id) {
    if (!Slg_IsCharaID(id_)) return -1;
    const int r = SlgChara_SetEquipItem(id_, equip_pos, item_id);
    SlgData_SetNowHpParam(id_, SlgData_GetParam(id_, 0));
    return r;
}
