// Monster table and monster work slots: the read-only table of monster kinds
// (archive entry 52898) and the 26 work records of the monsters taking part
// in a battle, kept in the battle suspend data. A monster's battle character
// id has bit 28 set, its kind in bits 0..15 and its work slot + 1 in bits
// 16..27.
#pragma once
#include <cstddef>

#include "src/game/slg/sys/slg_savedata.h"
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"

// Work slots run from 0 to 25, so the slot field of an id holds 1 to 26 and a 0 there means no
// slot. Kind 5 in slot 0 has the id 0x10010005, and the same kind in slot 25 has 0x101A0005.
constexpr int SLG_MONSTER_WORK_NUM = 26;
constexpr u32 SLG_MONSTER_DATA_ID = 52898;
constexpr u32 SLG_MONSTER_NAME_MSG_ID = 52899;   // message table 5
// Since this bit is part of every monster id, a complete id is never 0, which leaves 0 free as the
// failure result of SlgMonster_AttachData.
constexpr int SLG_MONSTER_ID_FLAG = 0x10000000;

// The fields must add up to 16 bytes: four s16 values take 8 and the two s32 pads the other 8.
struct _SMonsterDataPreHeader {
    s16 version;
    s16 data_size;   // record stride
    s16 data_nums;   // monster kinds
    s16 spad;
    s32 pad[2];
};
static_assert(sizeof(_SMonsterDataPreHeader) == 16);

// Both counters are signed bytes, which lets use_count hold its -1 marker and limits a finite
// count to 127.
struct SMonsterSPAttack {
    s16 magic_id;
    s8 use_count;         // -1 unlimited
    s8 use_probability;
};
static_assert(sizeof(SMonsterSPAttack) == 4);

// Laid out to match the table data byte for byte, so fields can't be moved, resized or inserted
// without changing what the later ones read. The spad members hold places that would otherwise
// shift their neighbours; the asserts below catch most slips at build time.
struct _SMonsterDataPre {
    s16 msg_id;
    u16 model_id;
    u16 hit_radius;
    u16 model_size;
    s32 dead_monster_id;
    s16 spad;
    s8 wp_type;
    s8 old;
    s32 type_flag;
    s32 flag;                 // 0x8 grow_type holds fixed parameters, 0x4 they read 0
    s16 height;
    s16 weapon_msg_id;
    s16 move_power;
    s16 height_move_power;
    // An entry can't be interpreted without looking at flag first: the same nine values are growth
    // kinds for one monster and the finished parameters for another.
    u16 grow_type[9];
    // Fills the gap up to equip_id: grow_type starts at 32 and takes 18 bytes, and these 6 bring
    // the next field to 56.
    u16 spad2[3];
    u16 equip_id[12];
    u16 sphere[3];
    s16 have_attribute;
    // Eight entries here, in skill_level and in skill_grow_type at the end of the record. A
    // different skill count would have to change all three arrays and every offset behind them.
    u16 skill[8];
    u8 skill_level[8];
    u8 magic_type[12];
    u8 magic_resist_type[12];
    u8 attack_add_status[16];
    u8 resist_status[16];
    s32 drop_potch;
    s32 drop_skill_point;
    // Item ids, counts and probabilities are three separate arrays of six, not an array of
    // structs: 12 + 6 + 6 bytes, from offset 176 up to sp_attack at 200.
    s16 item_id[6];
    s8 item_nums[6];
    s8 item_probability[6];
    // Six entries of 4 bytes fill offsets 200 to 223; the two s16 fields that follow put scale on
    // a 4-byte boundary at 228.
    SMonsterSPAttack sp_attack[6];
    s16 angry_type;
    s16 attack_area;
    float scale;
    u8 wp_param[8];
    u16 face_tax[12];
    s32 drop_potch_rate;
    s32 drop_skill_point_rate;
    s16 dead_msg_id;
    // Keeps skill_grow_type at 276. Its 8 bytes then end the record at 284, a multiple of 4, so no
    // tail padding is added.
    s16 spad1;
    u8 skill_grow_type[8];
};
typedef _SMonsterDataPre SMonsterDataPre;
static_assert(sizeof(SMonsterDataPre) == 284);
// The offsets are checked at several points and not just through the total size, because two
// opposite mistakes in field widths could cancel out and still give 284 bytes.
static_assert(offsetof(SMonsterDataPre, type_flag) == 16);
static_assert(offsetof(SMonsterDataPre, grow_type) == 32);
static_assert(offsetof(SMonsterDataPre, equip_id) == 56);
static_assert(offsetof(SMonsterDataPre, have_attribute) == 86);
static_assert(offsetof(SMonsterDataPre, skill_level) == 104);
static_assert(offsetof(SMonsterDataPre, attack_add_status) == 136);
static_assert(offsetof(SMonsterDataPre, drop_potch) == 168);
static_assert(offsetof(SMonsterDataPre, item_id) == 176);
static_assert(offsetof(SMonsterDataPre, sp_attack) == 200);
static_assert(offsetof(SMonsterDataPre, scale) == 228);
static_assert(offsetof(SMonsterDataPre, face_tax) == 240);
static_assert(offsetof(SMonsterDataPre, dead_msg_id) == 272);
static_assert(offsetof(SMonsterDataPre, skill_grow_type) == 276);

// Life cycle and slots.
void SlgMonster_Init();
void SlgMonster_Quit();
int SlgMonster_GetDataNums();
// The id with the lowest free slot in bits 16..27; 0 when all 26 are used.
int SlgMonster_AttachData(int monster_id);
// The freed slot can be handed out again by the next attach, which takes the lowest free one. An
// id kept after this call may therefore come to name another monster: kind 5 detached from slot 0
// and attached again gets 0x10010005 once more.
int SlgMonster_DetachData(int monster_id);
int SlgMonster_IsAttachData(int monster_id);
int SlgMonster_ResumeData(int monster_id);
// The table record of the id's kind, or null.
SMonsterDataPre* SlgMonster_GetDataPre(int monster_id);
// The work record of the id, or null (not attached, kind or slot out of range).
SMonsterData* SlgMonster_GetMonsterData(int monster_id);
bool MonsterIDIsValid_(int monster_id, const void* data);

// Scene character.
SubCharacter* SlgMonster_Create(int monster_id, SCFunc func);
void SlgMonster_Delete(SubCharacter* scp);

// Table reads.
int SlgMonster_GetModelID(int monster_id);
// The reads in this group concern the kind, so two monsters of one kind share the same table
// record whatever their slots are.
int SlgMonster_GetDeadMonsterID(int monster_id);
int SlgMonster_GetMonsterNameID(int monster_id);
int SlgMonster_GetWeaponNameID(int monster_id);
int SlgMonster_GetGrowType(int monster_id, int param_id);
int SlgMonster_GetFixParam(int monster_id, int param_id);
int SlgMonster_GetAngryType(int monster_id);
int SlgMonster_GetMagicAttribute(int monster_id, int attribute);
int SlgMonster_GetMagicResist(int monster_id, int attribute);
int SlgMonster_GetMovePower(int monster_id);
int SlgMonster_GetHeightMovePower(int monster_id);
int SlgMonster_GetAttackArea(int monster_id);
int SlgMonster_CheckFlag(int monster_id, int flag_id);
int SlgMonster_CheckTypeFlag(int monster_id, int flag_id);
int SlgMonster_GetSizeType(int monster_id);
int SlgMonster_GetWeaponType(int monster_id);
int SlgMonster_GetWeaponAttack(int monster_id, int level);
int SlgMonster_GetSPAttackID(int monster_id, int no);
int SlgMonster_GetSPAttackCountMax(int monster_id, int no);
int SlgMonster_GetSPAttackProbability(int monster_id, int no);
int SlgMonster_GetAttackAddStatus(int monster_id, int status);
int SlgMonster_GetResistStatus(int monster_id, int status);
int SlgMonster_GetFaceTexID(int monster_id, int face_id);
int SlgMonster_GetOld(int monster_id);
int SlgMonster_GetDropPotch(int monster_id);
int SlgMonster_GetDropSkillPoint(int monster_id);
float SlgMonster_GetBaseModelScale(int monster_id);
int SlgMonster_GetDeadSerifuMsgID(int monster_id);
int SlgMonster_GetModelHeight(int monster_id);

// Work record reads and writes.
int SlgMonster_SetPreData(int monster_id, int level);
// From here on the values belong to the work slot, so two monsters of the same kind keep separate
// levels, HP and equipment. The id has to be one that is attached, as an id without a slot has no
// work record.
int SlgMonster_GetLevel(int monster_id);
int SlgMonster_SetExp(int monster_id, int exp);
int SlgMonster_AddExp(int monster_id, int exp);
int SlgMonster_GetNowHpParam(int monster_id);
int SlgMonster_SetNowHpParam(int monster_id, int hp);
int SlgMonster_SetParamBase(int monster_id, int param_id, int value);
int SlgMonster_AddParamBase(int monster_id, int param_id, int value);
int SlgMonster_GetParamBase(int monster_id, int param_id);
int SlgMonster_SetParam(int monster_id, int param_id, int value);
int SlgMonster_GetParam(int monster_id, int param_id);
int SlgMonster_GetEquipSphere(int monster_id, int equip_pos);
int SlgMonster_SetEquipSphere(int monster_id, int equip_pos, int sphere_id);
int SlgMonster_GetEquipItem(int monster_id, int equip_pos);
int SlgMonster_SetEquipItem(int monster_id, int equip_pos, int item_id);
int SlgMonster_SetEquipItemNoEfct(int monster_id, int equip_pos, int item_id);
int SlgMonster_GetSkill(int monster_id, int pos);
int SlgMonster_SetSkill(int monster_id, int skill, int pos);
int SlgMonster_GetSkillLevel(int monster_id, int skill);
int SlgMonster_SetSkillLevel(int monster_id, int skill, int level);
int SlgMonster_SetSkillLevelByGrow(int monster_id, int skill, int base_level, int grow_type);
int SlgMonster_SetEquipDefence(int monster_id, int value);
int SlgMonster_GetEquipDefence(int monster_id);
int SlgMonster_SetMagicCountMax(int monster_id, int magic_lv, int count);
int SlgMonster_GetMagicCountMax(int monster_id, int magic_lv);
int SlgMonster_SetMagicCount(int monster_id, int magic_lv, int count);
int SlgMonster_GetMagicCount(int monster_id, int magic_lv);
int SlgMonster_GetHaveAttribute(int monster_id);
int SlgMonster_SetHaveAttribute(int monster_id, int attribute);
int SlgMonster_SetWeaponLv(int monster_id, int level);
int SlgMonster_GetWeaponLv(int monster_id);
int SlgMonster_GetWeaponAttackNow(int monster_id);
int SlgMonster_GetSPAttackCount(int monster_id, int no);
int SlgMonster_DecSPAttackCount(int monster_id, int no);
int SlgMonster_GetDropItemID(int monster_id, int no);
int SlgMonster_GetDropItemNums(int monster_id, int no);
int SlgMonster_GetDropItemProbability(int monster_id, int no);
int SlgMonster_GetStealItemID(int monster_id, int no);
int SlgMonster_GetStealItemNums(int monster_id, int no);
int SlgMonster_GetStealItemProbability(int monster_id, int no);
int SlgMonster_SetDropItemData(int monster_id, int no, int item_id, int nums, int probability);
int SlgMonster_SetStealItemData(int monster_id, int no, int item_id, int nums, int probability);
int SlgMonster_SetStealItemFlag(int monster_id, int no, int onoff);
int SlgMonster_CheckStealItemFlag(int monster_id, int no);
SLGUNIT_STATUS* SlgMonster_GetStatusWork(int monster_id);
int SlgMonster_SetGroupIndex(int monster_id, int group_index);
int SlgMonster_GetGroupIndex(int monster_id);
int SlgMonster_SetRideOnChara(int monster_id, int ride_chara_id_);
int SlgMonster_GetRideOnChara(int monster_id);
