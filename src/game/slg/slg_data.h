// Battle character data facade: every fighter's data is read and changed
// here, whether its battle character id names a character (bit 28 clear)
// or a live monster (bit 28 set). Most operations dispatch to the character
// records (SlgChara_*) or the monster slots (SlgMonster_*); a few combine
// records, apply the mount's ride type or hold small rules of their own.
#pragma once
#include "src/game/slg/slg_param.h"
#include "src/game/slg/slg_status.h"

// Parameter ids used by the facade's own rules.
enum {
    SLG_PARAM_HP = 0,
    SLG_PARAM_STR = 1,
    SLG_PARAM_TEC = 2,
    SLG_PARAM_MAG = 3,
    SLG_PARAM_AVOID = 4,
    SLG_PARAM_DEF = 5,
    SLG_PARAM_MDEF = 6,
    SLG_PARAM_SPEED = 7,
    SLG_PARAM_LUCK = 8,
};

// Ride types of a mount character (by its model) and of a mount.
enum {
    SRIDE_CHARA_TYPE_NONE = 0,
    SRIDE_CHARA_TYPE_NORMAL_UMA = 1,
    SRIDE_CHARA_TYPE_ARMOR_UMA = 2,
    SRIDE_CHARA_TYPE_NORMAL_OWL = 3,
    SRIDE_CHARA_TYPE_ARMOR_OWL = 4,
};
enum { SRIDE_TYPE_NONE = 0, SRIDE_TYPE_UMA = 1, SRIDE_TYPE_OWL = 2 };
constexpr int SLG_JPOWER_AIR = 4;

// Ids.
int Slg_IsCharaID(int id_);
int Slg_IsMonsterID(int id_);
int SlgData_ConvertRealCharaID(int id_);
int SlgData_GetDataID(int id_, int data_type);

// Whole-record operations.
int SlgData_SetPreData(int id_, int level);
void SlgData_SetCharaOffsetLevel(int base_id_, int level);
int SlgData_JoinInPartyInBattle(int monster_id, int chara_id);

// Parameters and HP.
int SlgData_SetParamBase(int id_, int param_id, int value);
int SlgData_AddParamBase(int id_, int param_id, int value);
int SlgData_GetParamBase(int id_, int param_id);
int SlgData_SetParam(int id_, int param_id, int value);
// The parameter with the mount's ride modifier.
int SlgData_GetParam(int id_, int param_id);
int SlgData_GetNowHpParam(int id_);
int SlgData_SetNowHpParam(int id_, int hp);
int SlgData_InitHp(int id_);
int SlgData_GetTotalAttack(int id_);
int SlgData_GetTotalDefense(int id_);
int SlgData_SetEquipDefence(int id_, int value);
int SlgData_GetEquipDefence(int id_);
int SlgData_GetGrowType(int id_, int param_id);
int SlgData_GetResistStatus(int id_, int no);
int SlgData_GetMagicResist(int id_, int attribute);

// Experience and level.
int SlgData_SetExp(int id_, int exp);
int SlgData_AddExp(int id_, int exp);
int SlgData_GetExp(int id_);
int SlgData_GetLevel(int id_);

// Weapon.
int SlgData_GetWeaponType(int id_);
int SlgData_GetWeaponAttack(int id_, int level);
int SlgData_GetWeaponAttackNow(int id_);
int SlgData_SetWeaponLv(int id_, int level);
int SlgData_GetWeaponLv(int id_);
int SlgData_GetWeaponName(int id_, int level);
int SlgData_GetAttackArea(int id_);

// Model and looks.
int SlgData_GetModelID(int id_, int model_no);
int SlgData_GetModelIDNow(int id_);
int SlgData_GetModelType(int id_);
void SlgData_SetModelType(int id_, int model_no);
int SlgData_GetModelTypeNums(int id_);
int SlgData_GetModelHeight(int id_);
float SlgData_GetBaseModelScale(int id_);
int SlgData_GetFaceTexID(int id_, int face_id);
int SlgData_GetSizeType(int id_);
int SlgData_GetOld(int id_);
int SlgData_GetGenderType(int id_);
int SlgData_GetStarNameID(int id_);
// Message id of the fighter's name (two names are masked in their stages).
int SlgData_GetCharaNameID(int id_);
// Message table holding that name: 4 for characters, 5 for monsters.
int SlgData_GetCharaNameType(int id_);
int SlgData_GetSerifuMsgID(int id_, int msg_type);
int SlgData_GetDeadSerifuMsgID(int id_, int is_dead);
int SlgData_CheckZavTrauma(int id_, int target_id_);
int SlgData_CheckChildZavTrauma(int id_);

// Element and anger.
int SlgData_GetHaveAttribute(int id_);
int SlgData_SetHaveAttribute(int id_, int attribute);
int SlgData_GetAngryType(int id_);

// Equipment.
int SlgData_GetEquipItem(int id_, int equip_pos);
int SlgData_SetEquipItem(int id_, int equip_pos, int item_id);
int SlgData_SetEquipItemNoEfct(int id_, int equip_pos, int item_id);
int SlgData_SetEquipItemForce(int id_, int equip_pos, int item_id);
int SlgData_RemoveUseItem(int id_, int equip_pos);
int SlgData_CheckEquipItem(int id_, int equip_pos, int item_id);
int SlgData_CheckEquipItemCharaType(int id_, int equip_pos, int item_id);
int SlgData_GetEquipType(int id_, int equip_pos);
int SlgData_IsEquipShield(int id_);
int SlgData_IsEquipHeavyArmor(int id_);
void SlgData_DispShield(int id_);

// Spheres and magic counts.
int SlgData_GetEquipSphere(int id_, int equip_pos);
int SlgData_SetEquipSphere(int id_, int equip_pos, int sphere_id);
int SlgData_SetEquipSphereForce(int id_, int equip_pos, int sphere_id);
int SlgData_CheckEquipSphere(int id_, int equip_pos, int sphere_id);
int SlgData_CheckEquipSphereParam(int id_, int equip_pos);
int SlgData_IsEquipSphere(int id_, int sphere_id);
int SlgData_SetMagicCountMax(int id_, int magic_lv, int count);
int SlgData_GetMagicCountMax(int id_, int magic_lv);
int SlgData_GetMagicCountMaxPure(int id_, int magic_lv);
int SlgData_SetMagicCount(int id_, int magic_lv, int count);
int SlgData_GetMagicCount(int id_, int magic_lv);
int SlgData_GetMagicCountPure(int id_, int magic_lv);

// Skills.
int SlgData_SetSkill(int id_, int skill, int pos);
int SlgData_SetSkillForce(int id_, int skill, int pos);
int SlgData_GetSkill(int id_, int pos);
int SlgData_SetSkillLevel(int id_, int skill, int level);
// Skill level with the equipment bonus, kept within 1..6 (0 stays 0).
int SlgData_GetSkillLevel(int id_, int skill);
int SlgData_GetSkillLevelNoEquipItem(int id_, int skill);
int SlgData_GetSkillParam(int id_, int skill_id, int param_type);
int SlgData_CheckSkillFlag(int id_, int pos, int flag);
int SlgData_GetSkillGrowType(int id_, int skill);
int SlgData_CheckEquipSkill(int id_, int skill, int pos);
int SlgData_GetEquipSkillNums(int id_);

// Movement.
int SlgData_GetMovePower(int id_);
int SlgData_GetMovePowerBase(int id_);
int SlgData_GetHeightMovePower(int id_);
int SlgData_GetHeightMovePowerBase(int id_);
int SlgData_SetRideOnChara(int id_, int ride_id_);
int SlgData_GetRideOnChara(int id_);

// Flags and membership.
int SlgData_GetBflagsNo(int id_, int mask);
int SlgData_IsBattle(int id_);
int SlgData_IsSupport(int id_);
int SlgData_IsNoDeadFlag(int id_);
int SlgData_IsEnableAway(int id_);
int SlgData_IsDispStageCamera(int id_);
int SlgData_IsInvalidDir(int id_);
int SlgData_IsDead(int id_);
int SlgData_SetCharaFlag(int id_, int flag, int onoff);
int SlgData_CheckCharaFlag(int id_, int flag);
int SlgData_CheckTypeFlag(int id_, int flag);
void SlgData_SetDeadType(int id_, int type_);
int SlgData_GetDeadType(int id_);
void SlgData_SetDeadStage(int id_, int stage);
int SlgData_GetDeadStage(int id_);
void SlgData_SetDeadMap(int id_, int map);
int SlgData_GetDeadMap(int id_);
SLGUNIT_STATUS* SlgData_GetStatusWork(int id_);

// Unite and leave points.
int SlgData_GetUnitePoint(int id_, int no);
int SlgData_SetUnitePoint(int id_, int no, int value);
int SlgData_GetLeavePoint(int id_);
int SlgData_SetLeavePoint(int id_, int value);

// Affection between two characters (both must be character ids).
int SlgData_GetLoveCharaID(int id_, int pos);
int SlgData_GetLovePoint(int id_, int love_chara);
int SlgData_SetLovePoint(int id_, int love_chara, int value);
int SlgData_GetLoveLevel(int id_, int love_chara);
int SlgData_SetLoveLevel(int id_, int love_chara, int level);
int SlgData_GetTalkEventID(int id_, int love_chara, int love_level);
int SlgData_SetTalkEndFlag(int id_, int love_chara, int onoff);
int SlgData_CheckTalkEndFlag(int id_, int love_chara);

// Monster drops, steals, special attacks and groups.
int SlgData_GetDeadMonsterID(int id_);
int SlgData_GetSPAttackID(int id_, int no);
int SlgData_GetSPAttackCount(int id_, int no);
int SlgData_GetSPAttackCountMax(int id_, int no);
int SlgData_DecSPAttackCount(int id_, int no);
int SlgData_GetSPAttackProbability(int id_, int no);
int SlgData_GetAttackAddStatus(int id_, int status);
int SlgData_GetDropItemID(int id_, int no);
int SlgData_GetDropItemNums(int id_, int no);
int SlgData_GetDropItemProbability(int id_, int no);
int SlgData_GetStealItemID(int id_, int no);
int SlgData_GetStealItemNums(int id_, int no);
int SlgData_GetStealItemProbability(int id_, int no);
int SlgData_SetDropItemData(int id_, int no, int item_id, int nums, int probability);
int SlgData_SetStealItemData(int id_, int no, int item_id, int nums, int probability);
int SlgData_SetStealItemFlag(int id_, int no, int onoff);
int SlgData_CheckStealItemFlag(int id_, int no);
int SlgData_GetDropPotch(int id_);
int SlgData_GetDropSkillPoint(int id_);
int SlgData_GetGroupIndex(int id_);
int SlgData_SetGroupIndex(int id_, int group_index);
