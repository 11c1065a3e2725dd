// Character data of the battle (character and monster records). Only what the
// game framework asks of it is here so far, answering as for an empty party.
#pragma once

int SlgData_GetLevel(int chara_id);
// Nonzero when any of `flag`'s bits is set in the character's record.
int SlgData_CheckCharaFlag(int chara_id, int flag);
// The current model id of a character or monster (none yet: 0).
int SlgData_GetModelIDNow(int chara_id);
// Nonzero when `chara_id` has finished talking to `target_id` (never yet).
int SlgData_CheckTalkEndFlag(int chara_id, int target_id);
// Sets (value not 0) or clears `flag`'s bits; ids without a record are ignored.
void SlgData_SetCharaFlag(int chara_id, int flag, int value);
// Message id of the character's or monster's name, -1 when it has none.
int SlgData_GetCharaNameID(int chara_id);
// Message type slot holding that name: 4 for characters, 5 for monsters.
int SlgData_GetCharaNameType(int chara_id);
// Texture number of face `face_no`, 0 or less when there is none.
int SlgData_GetFaceTexID(int chara_id, int face_no);

// ---- Dispatch used by the item, growth and affection rules -----------------------
// Character ids (bit 28 clear) reach the character records; monster ids give
// the failure value until the monster records exist.
int Slg_IsCharaID(int id_);
int Slg_IsMonsterID(int id_);
int SlgData_GetGrowType(int id_, int param_id);
int SlgData_AddParamBase(int id_, int param_id, int value);
// Setters keep a parameter at 1 or more.
int SlgData_SetParamBase(int id_, int param_id, int value);
int SlgData_GetParamBase(int id_, int param_id);
int SlgData_SetParam(int id_, int param_id, int value);
int SlgData_GetParam(int id_, int param_id);
int SlgData_GetNowHpParam(int id_);
int SlgData_SetNowHpParam(int id_, int hp);
int SlgData_SetEquipDefence(int id_, int value);
int SlgData_SetMagicCountMax(int id_, int magic_lv, int count);
int SlgData_SetMagicCount(int id_, int magic_lv, int count);
int SlgData_GetWeaponType(int id_);
int SlgData_GetSkillGrowType(int id_, int skill);
int SlgData_GetEquipItem(int id_, int equip_pos);
int SlgData_GetEquipSphere(int id_, int equip_pos);
// Equips and refills the current HP.
int SlgData_SetEquipItem(int id_, int equip_pos, int item_id);
