// Character table and character records: the read-only table of the story
// characters (archive entry 52666) and each character's saved growth record
// in the game-state block, with levels from experience, parameters,
// equipment, sphere and skill slot rules.
#pragma once
#include <cstddef>

#include "src/game/slg/sys/slg_savedata.h"
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"

constexpr int SLG_CHARA_NUM = 143;              // character ids 0..142
constexpr int SLG_CHARA_WORK_NUM = 89;          // saved records 0..88
constexpr u32 SLG_CHARA_DATA_ID = 52666;
constexpr u32 SLG_CHARA_NAME_MSG_ID = 52543;    // message table 4
constexpr u32 SLG_CHARA_SERIFU_MSG_ID = 14975;  // message table 19
constexpr u32 SLG_CHARA_EXP_MAX = 49999;
constexpr int SLG_CHARA_LEVEL_MAX = 50;

struct _SCharaDataPreHeader {
    s16 version;
    s16 data_size;   // record stride
    s32 pad[3];
};
static_assert(sizeof(_SCharaDataPreHeader) == 16);

struct SCharaWeapon {
    u16 change_lv;   // 1-based weapon level from which msg_id names the weapon
    u16 msg_id;
};
struct SCharaEquip {
    u16 type;        // slot's equip-type mask; 0x8000 locked
    u16 item_id;     // starting item
};
struct SCharaLove {
    s32 chara_id;
    u8 value;
    u8 cpad[3];
};

struct _SCharaDataPre {
    u16 chara_id;
    u16 name_msg_id;
    u16 model[4];
    u16 spad0[2];
    u16 hit_radius[4];
    u16 height;
    u16 spad1;
    s16 destiny_star;
    u16 star_msg_id;
    s16 gender_type;
    u8 cpad0, cpad1;
    u32 exp_pre;
    s8 move_power;
    u8 wplv_pre;
    u8 grow_type[9];
    u8 wp_type;
    u8 wp_param[16];
    SCharaWeapon weapon_info[3];
    SCharaEquip equip_info[12];
    u16 sphere[3];
    s16 have_attribute;
    u8 magic_type[12];
    u8 angry_type;
    u8 pad;
    u16 bit_flags;
    SCharaLove love[12];
    u16 skill[8];
    u8 skill_level[8];
    u8 skill_flag[8];
    u8 skill_sense[40];
    s8 height_move_power;
    s8 old;
    s8 equip_skill_nums;
    u8 cpad;
    u16 face_tex[6][12];
    s16 work_index;
    s16 spad;
    u16 talk_event[12][5];
    u16 serifu_msg_id[24];
};
static_assert(sizeof(_SCharaDataPre) == 640);
static_assert(offsetof(_SCharaDataPre, exp_pre) == 36);
static_assert(offsetof(_SCharaDataPre, weapon_info) == 68);
static_assert(offsetof(_SCharaDataPre, equip_info) == 80);
static_assert(offsetof(_SCharaDataPre, bit_flags) == 150);
static_assert(offsetof(_SCharaDataPre, love) == 152);
static_assert(offsetof(_SCharaDataPre, skill) == 248);
static_assert(offsetof(_SCharaDataPre, skill_sense) == 280);
static_assert(offsetof(_SCharaDataPre, height_move_power) == 320);
static_assert(offsetof(_SCharaDataPre, face_tex) == 324);
static_assert(offsetof(_SCharaDataPre, work_index) == 468);
static_assert(offsetof(_SCharaDataPre, talk_event) == 472);
static_assert(offsetof(_SCharaDataPre, serifu_msg_id) == 592);
typedef _SCharaDataPre SCharaDataPre;

// Character flags of the saved record used here.
enum {
    SLG_CHARA_FLAG_PARTY = 0x1,
    SLG_CHARA_FLAG_AWAY = 0x2,
    SLG_CHARA_FLAG_RIDE = 0x10,
    SLG_CHARA_FLAG_DEAD = 0x200,
};

// Life cycle.
void SlgChara_Init();
void SlgChara_Quit();
SCharaDataPre* SlgChara_GetDataPre(int chara_id);
int SlgChara_GetWhoAreYou(int chara_id);
// The saved record, or null.
SCharaData* SlgChara_GetCharaData(int chara_id);

// Table reads.
int SlgChara_GetCharaNameID(int id);
int SlgChara_GetStarNameID(int id);
int SlgChara_GetBflagsNo(int id, int mask);
int SlgChara_GetOld(int id);
int SlgChara_GetEXPPre(int id);
int SlgChara_GetGrowType(int id, int param_id);
int SlgChara_GetWeaponLvPre(int id);
int SlgChara_GetWeaponType(int id);
int SlgChara_GetWeaponAttack(int id, int level);
int SlgChara_GetWeaponName(int id, int level);
int SlgChara_GetEquipType(int id, int equip_pos);
int SlgChara_GetEquipItemPre(int id, int equip_pos);
int SlgChara_GetEquipSpherePre(int id, int equip_pos);
int SlgChara_GetMagicAttribute(int id, int attribute);
int SlgChara_GetAngryType(int id);
int SlgChara_GetGengerType(int id);
int SlgChara_GetHaveAttribute(int id);
int SlgChara_GetMovePower(int id);
int SlgChara_GetHeightMovePower(int id);
int SlgChara_GetModelHeight(int id);
int SlgChara_GetModelID(int id, int model_no);
int SlgChara_GetSerifuMsgID(int id, int msg_type);
int SlgChara_GetDeadSerifuMsgID(int id, int is_dead);
int SlgChara_GetAttackArea(int id);
int SlgChara_GetEquipSkillNums(int id);
int SlgChara_GetSkillGrowType(int id, int skill);
int SlgChara_CheckSkillFlag(int id, int pos, int flag);

// Record reads and writes.
int SlgChara_SetExp(int id, int exp);
int SlgChara_AddExp(int id, int exp);
// Adds `exp` to the stored experience of fighter `id` (a character's or a
// monster's record), kept within 0..49,999, with one level-up per level
// gained up to 50, the experience raised by 1000 before each; returns the
// number of levels gained.
int SlgChara_AddExpMain(int id, u32* stored, int exp);
int SlgChara_GetExp(int id);
int SlgChara_GetLevel(int id);
int SlgChara_SetWeaponLv(int id, int weapon_lv);
int SlgChara_GetWeaponLv(int id);
int SlgChara_GetWeaponAttackNow(int id);
int SlgChara_SetEquipDefence(int id, int value);
int SlgChara_GetEquipDefence(int id);
int SlgChara_SetParamBase(int id, int param_id, int value);
int SlgChara_AddParamBase(int id, int param_id, int value);
int SlgChara_GetParamBase(int id, int param_id);
int SlgChara_SetParam(int id, int param_id, int value);
int SlgChara_AddParam(int id, int param_id, int value);
int SlgChara_GetParam(int id, int param_id);
int SlgChara_SetNowHpParam(int id, int hp);
int SlgChara_GetNowHpParam(int id);
int SlgChara_SetMagicCountMax(int id, int magic_lv, int count);
int SlgChara_GetMagicCountMax(int id, int magic_lv);
int SlgChara_SetMagicCount(int id, int magic_lv, int count);
int SlgChara_GetMagicCount(int id, int magic_lv);
int SlgChara_SetFlag(int id, int flag, int onoff);
int SlgChara_CheckFlag(int id, int flag);
int SlgChara_SetDeadType(int id, int type_);
int SlgChara_GetDeadType(int id);
void SlgChara_SetDeadStage(int id, int stage);
int SlgChara_GetDeadStage(int id);
void SlgChara_SetDeadMap(int id, int map);
int SlgChara_GetDeadMap(int id);
int SlgChara_SetUnitePoint(int id, int no, int value);
int SlgChara_GetUnitePoint(int id, int no);
int SlgChara_SetLeavePoint(int id, int value);
int SlgChara_GetLeavePoint(int id);
int SlgChara_SetRideOnChara(int id, int ride_chara_id_);
int SlgChara_GetRideOnChara(int id);
SLGUNIT_STATUS* SlgChara_GetStatusWork(int id);
int SlgChara_SetSkillLevel(int id, int skill, int level);
int SlgChara_GetSkillLevel(int id, int skill);
int SlgChara_SetSkillForce(int id, int skill, int pos);
int SlgChara_GetSkill(int id, int pos);
int SlgChara_SetSkill(int id, int skill, int pos);
int SlgChara_GetEquipItem(int id, int equip_pos);
int SlgChara_GetEquipSphere(int id, int equip_pos);

// Model and scene character.
int SlgChara_SetModelType(int id, int model_no);
int SlgChara_GetModelType(int id);
int SlgChara_GetModelTypeNums(int id);
int SlgChara_GetModelIDNow(int id);
SubCharacter* SlgChara_Create(int id, SCFunc func);
void SlgChara_Delete(SubCharacter* scp);
int SlgChara_GetFaceTexID(int id, int face_id);

// Equipment, spheres, skills.
int SlgChara_CheckEquipItem(int id, int equip_pos, int item_id, int etc_check);
int SlgChara_SetEquipItem(int id, int equip_pos, int item_id);
int SlgChara_SetEquipItemNoEfct(int id, int equip_pos, int item_id);
int SlgChara_SetEquipItemForce(int id, int equip_pos, int item_id);
int SlgChara_CheckEquipSphere(int id, int equip_pos, int sphere_id);
int SlgChara_CheckEquipSphereParam(int id, int equip_pos);
int SlgChara_SetEquipSphere(int id, int equip_pos, int sphere_id);
int SlgChara_SetEquipSphereForce(int id, int equip_pos, int sphere_id);
int SlgChara_CheckEquipSkill(int id, int skill, int pos);

// Battle membership.
// A member of the party as the menus count one: the party flag, not away, a
// battle character with a model (dead or alive).
int SlgChara_CheckMember(int id);
int SlgChara_CheckJoinBattle(int id);
int SlgChara_GetBattleCharaNums();
int SlgChara_GetBattleChara(int no);

// Whole-record operations.
int SlgChara_SetPreData(int id);
int SlgChara_SetPreDataAll();
int SlgChara_ClearGrowData(int id);
int SlgChara_ClearGrowDataAll();
int SlgChara_InitGameData(int id);

// The table record exists and its work index names a saved record.
int CharaIDIsValid_(int chara_id_);
// 1 while the starting affection levels are set: partners are then matched
// by their literal ids.
int SlgChara_GetForceLoveSet();
