/*
 * Serves monster data from two sources: the read-only table in the archive, one record per kind,
 * and the work records in the save data, one per monster in play. A monster id carries both keys,
 * the kind in its low 16 bits and the slot plus one above them. SlgMonster_Init finds the table;
 * SlgMonster_AttachData then reserves a slot and returns the full id, SlgMonster_SetPreData fills
 * the record from the table, and SlgMonster_DetachData clears and releases it. Getters answer a
 * fallback, mostly -1 or 0, when the record or the index is missing.
 */
#include "src/game/slg/slg_monster.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_message.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_param.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int MSG_TYPE_MONSTER_NAME = 5;
constexpr int EQUIP_SLOT_NUM = 10;
// Skill ids run from 0 to 39; SlgMonster_SetSkill refuses others.
constexpr int SKILL_NUM = 40;
constexpr int SKILL_SLOT_NUM = 8;
constexpr int SKILL_LEVEL_MAX = 6;
constexpr int PARAM_NUM = 9;
constexpr int PARAM_MAX = 999;
constexpr int SP_ATTACK_NUM = 6;
// Count reported for an attack whose table count is -1. A real count of 9 looks the same to the
// caller.
constexpr int SP_ATTACK_UNLIMITED = 9;
// Makes SlgMonster_GetGrowType answer 0, while the next flag does the same for
// SlgMonster_GetFixParam.
constexpr int FLAG_FIX_PARAM = 0x8;
constexpr int FLAG_FIX_PARAM_ZERO = 0x4;
constexpr int MONSTER_SPHERE_SPECIAL_KIND = 0x1000005F;
constexpr int MONSTER_SPHERE_SPECIAL = 59;

// Level offsets of a monster's skill by growth row and level band (level / 5).
const s8 SKILL_GROW_OFFSET[8][10] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       {-4, -4, -3, -2, -1, 0, 0, 0, 1, 1},
    {-3, -3, -2, -1, 0, 0, 1, 1, 2, 2},   {-3, -2, -1, 0, 0, 1, 2, 2, 3, 3},
    {-2, -1, 0, 1, 2, 2, 3, 3, 3, 4},     {0, 1, 2, 3, 3, 3, 4, 4, 4, 4},
    {0, 1, 2, 2, 2, 2, 2, 2, 2, 2},       {-4, -3, -2, -1, 0, 1, 2, 3, 4, 4},
};

// The slot flags live here, apart from the records in the save data, so clearing this struct loses
// track of which records are in use.
struct MonsterWork {
    const _SMonsterDataPreHeader* header;
    int monster_nums;
    u8 work_use_flag[SLG_MONSTER_WORK_NUM];
};
MonsterWork monster_work;

// For id 0x10030005 the kind is 5 and the slot 2. An id without an attached slot has 0 in those
// bits and gives slot -1, which the range checks turn away.
inline int Kind(int id) { return id & 0xFFFF; }
inline int Slot(int id) { return ((id >> 16) & 0xFFF) - 1; }
inline bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The monster table in its archive entry: the head's count of records of its
// stride.
void MonsterTableShape(const void* head, int* count, int* stride) {
    _SMonsterDataPreHeader h;
    // Copied out, so the head can be read whatever the alignment of the entry's data.
    std::memcpy(&h, head, sizeof h);
    *count = h.data_nums;
    *stride = h.data_size;
}

const _SMonsterDataPreHeader* FindTable() {
    return static_cast<const _SMonsterDataPreHeader*>(SlgMisc_FindRecordTable(
        SLG_MONSTER_DATA_ID, sizeof(_SMonsterDataPreHeader), sizeof(SMonsterDataPre), alignof(SMonsterDataPre),
        MonsterTableShape, "SlgMonster", "monster table"));
}

inline SMonsterDataPre* Pre(int id) { return SlgMonster_GetDataPre(id); }

// The work record, or null with the error message.
SMonsterData* Work(int id) {
    SMonsterData* m = SlgMonster_GetMonsterData(id);
    if (!m) zulibc::printf("ERROR in %s: monster_id_ = %d work_no = %d\n", "WMonster_", Kind(id), Slot(id));
    return m;
}

// A table record for the operations marked "valid": kind and slot in range.
SMonsterDataPre* ValidPre(int id) {
    SMonsterDataPre* p = Pre(id);
    return MonsterIDIsValid_(id, p) ? p : nullptr;
}

// The order matters: the old item's status effects are removed while its id is still in the slot,
// then the new id is stored, and the added parameters are recomputed from it before its own
// effects go on. Returns the stored id, cut to 16 bits.
int SetEquipItemMain(int id, int equip_pos, int item_id, bool status_calls) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(equip_pos, 0, EQUIP_SLOT_NUM - 1)) return -1;
    const int unit = SlgUnit_GetUnitIndexFromCharaIDAll(id);
    if (status_calls) SlgStatus_DelStatusFromEquipItem(unit, m->equip[equip_pos]);
    m->equip[equip_pos] = static_cast<u16>(item_id);
    SlgParam_SetEquipAddParamAll(id);
    if (status_calls) SlgStatus_AddStatusFromEquipItem(unit, item_id);
    return m->equip[equip_pos];
}

// When a skill sits in several slots the first one counts, so its level is read and written there
// alone.
int FirstSkillSlot(const SMonsterData* m, int skill) {
    for (int i = 0; i < SKILL_SLOT_NUM; i++)
        if (m->skill[i] == skill) return i;
    return -1;
}

// Clamps to 0 to 6 and returns the level really stored, or -1 when the monster lacks the skill.
int StoreSkillLevel(SMonsterData* m, int skill, int level) {
    const int slot = FirstSkillSlot(m, skill);
    if (slot < 0) return -1;
    if (level < 0) level = 0;
    if (level > SKILL_LEVEL_MAX) level = SKILL_LEVEL_MAX;
    m->skill_level[slot] = static_cast<u8>(level);
    return level;
}

// Starts from the table's base levels and not from the current ones, so repeated level-ups do not
// add offsets twice. Levels stored through SlgMonster_SetSkillLevel are overwritten for the skills
// in the table.
void RegrowSkills(int id) {
    const SMonsterDataPre* p = Pre(id);
    if (!p) return;
    for (int i = 0; i < SKILL_SLOT_NUM; i++)
        SlgMonster_SetSkillLevelByGrow(id, p->skill[i], p->skill_level[i], p->skill_grow_type[i]);
}

}  // namespace

// Checks the ranges and `data` only; it does not tell whether the slot is in use.
bool MonsterIDIsValid_(int monster_id, const void* data) {
    return data && Kind(monster_id) < monster_work.monster_nums && InRange(Slot(monster_id), 0, SLG_MONSTER_WORK_NUM - 1);
}

// Releases all slots as well, so monsters restored with the save data need SlgMonster_ResumeData
// afterwards. Without a table the count stays 0 and lookups by kind fail.
void SlgMonster_Init() {
    std::memset(&monster_work, 0, sizeof monster_work);
    monster_work.header = FindTable();
    if (monster_work.header) monster_work.monster_nums = monster_work.header->data_nums;
    gMessageSetDarAddress(MSG_TYPE_MONSTER_NAME, SLG_MONSTER_NAME_MSG_ID);
}

// Table reads answer their fallbacks from here on, while the slot flags and the count stay until
// the next Init.
void SlgMonster_Quit() {
    gMessageDeleteDarAddress(MSG_TYPE_MONSTER_NAME);
    monster_work.header = nullptr;
}

int SlgMonster_GetDataNums() { return monster_work.header ? monster_work.header->data_nums : 0; }

// Steps by the stride given in the head rather than by the struct's size, so longer records still
// line up. The record is shared by all monsters of the kind: treat it as read-only despite the
// type.
SMonsterDataPre* SlgMonster_GetDataPre(int monster_id) {
    const _SMonsterDataPreHeader* h = monster_work.header;
    if (!h || Kind(monster_id) >= monster_work.monster_nums) return nullptr;
    const u8* base = reinterpret_cast<const u8*>(h) + sizeof *h + size_t(Kind(monster_id)) * size_t(h->data_size);
    return reinterpret_cast<SMonsterDataPre*>(const_cast<u8*>(base));
}

// Null for an unknown kind, a slot out of range, a slot not attached or absent save data.
SMonsterData* SlgMonster_GetMonsterData(int monster_id) {
    const int slot = Slot(monster_id);
    if (Kind(monster_id) >= monster_work.monster_nums || !InRange(slot, 0, SLG_MONSTER_WORK_NUM - 1) ||
        !monster_work.work_use_flag[slot])
        return nullptr;
    SlgMonsterData* all = SlgSavedataGetMonster();
    return all ? &all->monster_work[slot] : nullptr;
}

// Takes the first free slot and puts its number plus one into the id, so 0x10000005 in slot 2
// becomes 0x10030005. The id passed in must have those bits clear, because they are combined with
// OR. The record keeps its old contents until SlgMonster_SetPreData; 0 means that no slot is free.
int SlgMonster_AttachData(int monster_id) {
    for (int s = 0; s < SLG_MONSTER_WORK_NUM; s++) {
        if (monster_work.work_use_flag[s]) continue;
        monster_work.work_use_flag[s] = 1;
        return monster_id | ((s + 1) << 16);
    }
    return 0;
}

int SlgMonster_DetachData(int monster_id) {
    const int slot = Slot(monster_id);
    if (!InRange(slot, 0, SLG_MONSTER_WORK_NUM - 1)) return 0;
    // Has to come before the flag is cleared, since Work no longer finds the record afterwards.
    if (SMonsterData* m = Work(monster_id)) std::memset(m, 0, sizeof *m);
    monster_work.work_use_flag[slot] = 0;
    return 1;
}

int SlgMonster_IsAttachData(int monster_id) {
    const int slot = Slot(monster_id);
    return InRange(slot, 0, SLG_MONSTER_WORK_NUM - 1) && monster_work.work_use_flag[slot] ? 1 : 0;
}

// Marks the slot of a complete id as used and leaves its record alone, for a monster whose data is
// already in the save data.
int SlgMonster_ResumeData(int monster_id) {
    const int slot = Slot(monster_id);
    if (!InRange(slot, 0, SLG_MONSTER_WORK_NUM - 1)) return 0;
    monster_work.work_use_flag[slot] = 1;
    return 1;
}

// Needs only the table, so an id without a slot works too. The full id is stored in the character,
// which lets its work record be found from the model.
SubCharacter* SlgMonster_Create(int monster_id, SCFunc func) {
    const SMonsterDataPre* p = Pre(monster_id);
    if (!p) return nullptr;
    SubCharacter* scp = gSlgModelCreate(p->model_id, p->hit_radius, func);
    if (!scp) return nullptr;
    SCSetScale(scp, p->scale);
    scp->chara_id = monster_id;
    return scp;
}

void SlgMonster_Delete(SubCharacter* scp) { gSlgModelDelete(scp); }

// ---- Table reads ----------------------------------------------------------------

int SlgMonster_GetModelID(int id) { return Pre(id) ? Pre(id)->model_id : -1; }
// A missing record answers 0 here, unlike the neighbouring reads, which answer -1.
int SlgMonster_GetDeadMonsterID(int id) { return Pre(id) ? Pre(id)->dead_monster_id : 0; }
int SlgMonster_GetMonsterNameID(int id) { return Pre(id) ? Pre(id)->msg_id : -1; }
int SlgMonster_GetWeaponNameID(int id) { return Pre(id) ? Pre(id)->weapon_msg_id : -1; }

// Fixed-parameter monsters report row 0 for each parameter, because their grow_type entries hold
// plain values instead.
int SlgMonster_GetGrowType(int id, int param_id) {
    const SMonsterDataPre* p = Pre(id);
    if (!p || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    return (p->flag & FLAG_FIX_PARAM) ? 0 : p->grow_type[param_id];
}

// Reads the same grow_type array as SlgMonster_GetGrowType, taken as values; its own flag turns
// them to 0.
int SlgMonster_GetFixParam(int id, int param_id) {
    const SMonsterDataPre* p = Pre(id);
    if (!p || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    return (p->flag & FLAG_FIX_PARAM_ZERO) ? 0 : p->grow_type[param_id];
}

int SlgMonster_GetAngryType(int id) { return Pre(id) ? Pre(id)->angry_type : -1; }

// Like the resistance below, this needs an id with a slot, not just a kind.
int SlgMonster_GetMagicAttribute(int id, int attribute) {
    const SMonsterDataPre* p = ValidPre(id);
    return p && InRange(attribute, 0, 11) ? p->magic_type[attribute] : -1;
}

int SlgMonster_GetMagicResist(int id, int attribute) {
    const SMonsterDataPre* p = ValidPre(id);
    return p && InRange(attribute, 0, 11) ? p->magic_resist_type[attribute] : -1;
}

int SlgMonster_GetMovePower(int id) { return Pre(id) ? Pre(id)->move_power : -1; }
int SlgMonster_GetHeightMovePower(int id) { return Pre(id) ? Pre(id)->height_move_power : -1; }
int SlgMonster_GetAttackArea(int id) { return Pre(id) ? Pre(id)->attack_area : -1; }
// Returns the masked bits and not 1, so test for nonzero.
int SlgMonster_CheckFlag(int id, int flag_id) { return Pre(id) ? (Pre(id)->flag & flag_id) : 0; }
int SlgMonster_CheckTypeFlag(int id, int flag_id) { return Pre(id) ? (Pre(id)->type_flag & flag_id) : 0; }
int SlgMonster_GetSizeType(int id) { return Pre(id) ? Pre(id)->model_size : 0; }
int SlgMonster_GetWeaponType(int id) { return Pre(id) ? Pre(id)->wp_type : 0; }

// Reads one raw entry; SlgMonster_GetWeaponAttackNow uses entries 0 and 1 as a base and a rate.
int SlgMonster_GetWeaponAttack(int id, int level) {
    const SMonsterDataPre* p = Pre(id);
    return p && InRange(level, 0, 7) ? p->wp_param[level] : 0;
}

int SlgMonster_GetSPAttackID(int id, int no) {
    const SMonsterDataPre* p = Pre(id);
    return p && InRange(no, 0, SP_ATTACK_NUM - 1) ? p->sp_attack[no].magic_id : 0;
}

// The starting count from the table; what is left in the current battle comes from
// SlgMonster_GetSPAttackCount.
int SlgMonster_GetSPAttackCountMax(int id, int no) {
    const SMonsterDataPre* p = Pre(id);
    if (!p || !InRange(no, 0, SP_ATTACK_NUM - 1)) return 0;
    return p->sp_attack[no].use_count == -1 ? SP_ATTACK_UNLIMITED : p->sp_attack[no].use_count;
}

int SlgMonster_GetSPAttackProbability(int id, int no) {
    const SMonsterDataPre* p = Pre(id);
    return p && InRange(no, 0, SP_ATTACK_NUM - 1) ? p->sp_attack[no].use_probability : 0;
}

int SlgMonster_GetAttackAddStatus(int id, int status) {
    const SMonsterDataPre* p = Pre(id);
    return p && InRange(status, 0, 15) ? p->attack_add_status[status] : 0;
}

int SlgMonster_GetResistStatus(int id, int status) {
    const SMonsterDataPre* p = Pre(id);
    return p && InRange(status, 0, 15) ? p->resist_status[status] : 0;
}

int SlgMonster_GetFaceTexID(int id, int face_id) {
    const SMonsterDataPre* p = ValidPre(id);
    return p && InRange(face_id, 0, 11) ? p->face_tax[face_id] : -1;
}

int SlgMonster_GetOld(int id) { return ValidPre(id) ? ValidPre(id)->old : -1; }

// Grows in a straight line with the level: a base of 10 and a rate of 3 give 25 at level 5. The
// monster must be attached, as the level comes from its work record.
int SlgMonster_GetDropPotch(int id) {
    const SMonsterDataPre* p = ValidPre(id);
    return p ? p->drop_potch + p->drop_potch_rate * SlgMonster_GetLevel(id) : 0;
}

int SlgMonster_GetDropSkillPoint(int id) {
    const SMonsterDataPre* p = ValidPre(id);
    return p ? p->drop_skill_point + p->drop_skill_point_rate * SlgMonster_GetLevel(id) : 0;
}

// The fallback is a usable scale rather than an error value, so the caller need not check it.
float SlgMonster_GetBaseModelScale(int id) { return ValidPre(id) ? ValidPre(id)->scale : 0.65f; }
int SlgMonster_GetDeadSerifuMsgID(int id) { return Pre(id) ? Pre(id)->dead_msg_id : -1; }
int SlgMonster_GetModelHeight(int id) { return Pre(id) ? Pre(id)->height : -1; }

// ---- Work records -----------------------------------------------------------------

int SlgMonster_SetPreData(int id, int level) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    const SMonsterDataPre* p = Pre(id);
    if (!p) return -1;
    std::memset(m, 0, sizeof *m);
    SlgStatus_InitWork(id, &m->unit_status);
    // Lowest experience of the level: level 5 gives 4000, which SlgMonster_GetLevel turns back
    // into 5.
    SlgMonster_SetExp(id, (level - 1) * 1000);
    for (int i = 0; i < SKILL_SLOT_NUM; i++) {
        // The skill has to be in its slot first, because the level is stored by searching for the
        // skill id.
        SlgMonster_SetSkill(id, p->skill[i], i);
        SlgMonster_SetSkillLevelByGrow(id, p->skill[i], p->skill_level[i], p->skill_grow_type[i]);
    }
    for (int i = 0; i < 3; i++) SlgMonster_SetEquipSphere(id, i, p->sphere[i]);
    // The mask drops the slot bits, so the test holds in whichever slot the monster sits. It
    // follows the loop so that it replaces the table's third sphere.
    if ((id & 0x1000FFFF) == MONSTER_SPHERE_SPECIAL_KIND) SlgMonster_SetEquipSphere(id, 2, MONSTER_SPHERE_SPECIAL);
    for (int i = 0; i < EQUIP_SLOT_NUM; i++) SlgMonster_SetEquipItem(id, i, p->equip_id[i]);
    // An unlimited attack keeps its -1 here, which SlgMonster_DecSPAttackCount leaves alone.
    for (int i = 0; i < SP_ATTACK_NUM; i++) m->sp_attack_count[i] = p->sp_attack[i].use_count;
    // Entries 0 to 3 are the drops and 4 and 5 the items to steal.
    for (int i = 0; i < 6; i++) {
        m->item_id[i] = p->item_id[i];
        m->item_nums[i] = p->item_nums[i];
        m->item_probability[i] = p->item_probability[i];
    }
    return 0;
}

// The level is not stored but derived: 0 to 999 points are level 1, 1000 to 1999 level 2.
int SlgMonster_GetLevel(int id) {
    const SMonsterData* m = Work(id);
    return m ? static_cast<int>(m->exp / 1000 + 1) : -1;
}

int SlgMonster_SetExp(int id, int exp) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    // As an unsigned number a negative amount becomes huge and ends at the maximum, so pass 0 or
    // more.
    const u32 e = static_cast<u32>(exp);
    m->exp = e > SLG_CHARA_EXP_MAX ? SLG_CHARA_EXP_MAX : e;
    // Runs on each call, even when the level is unchanged.
    SlgParam_SetLevelInit(id, static_cast<int>(m->exp / 1000 + 1));
    return static_cast<int>(m->exp);
}

int SlgMonster_AddExp(int id, int exp) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    // Skills are recomputed only on a positive result, which spares the work for gains that change
    // nothing.
    if (SlgChara_AddExpMain(id, &m->exp, exp) > 0) RegrowSkills(id);
    return static_cast<int>(m->exp);
}

int SlgMonster_GetNowHpParam(int id) { return Work(id) ? Work(id)->hp : -1; }

// Does not compare with the maximum; the caller has to limit the value. Only 16 bits are kept, and
// the return value is cut in the same way.
int SlgMonster_SetNowHpParam(int id, int hp) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    m->hp = static_cast<u16>(hp);
    return hp & 0xFFFF;
}

// Base values are stored without the limit of 999 that SlgMonster_SetParam applies.
int SlgMonster_SetParamBase(int id, int param_id, int value) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    m->base_param[param_id] = static_cast<u16>(value);
    return m->base_param[param_id];
}

// `value` may be negative, but the sum must stay from 0 to 65535 or it wraps in the 16-bit field.
int SlgMonster_AddParamBase(int id, int param_id, int value) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    m->base_param[param_id] = static_cast<u16>(m->base_param[param_id] + value);
    return m->base_param[param_id];
}

int SlgMonster_GetParamBase(int id, int param_id) {
    const SMonsterData* m = Work(id);
    return m && InRange(param_id, 0, PARAM_NUM - 1) ? m->base_param[param_id] : -1;
}

int SlgMonster_SetParam(int id, int param_id, int value) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    // The cut to 16 bits comes before the limit: 1200 is stored as 999, and so is -1, which
    // becomes 65535.
    u16 v = static_cast<u16>(value);
    if (v >= PARAM_MAX + 1) v = PARAM_MAX;
    m->param[param_id] = v;
    return v;
}

int SlgMonster_GetParam(int id, int param_id) {
    const SMonsterData* m = Work(id);
    if (!m || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    // Limited again on reading, so a value written straight into the record cannot exceed 999 for
    // the caller.
    return m->param[param_id] >= PARAM_MAX + 1 ? PARAM_MAX : m->param[param_id];
}

int SlgMonster_GetEquipSphere(int id, int equip_pos) {
    const SMonsterData* m = Work(id);
    return m && InRange(equip_pos, 0, 2) ? m->sphere[equip_pos] : -1;
}

// Only stores the id; unlike equipment, it sets off no recalculation here.
int SlgMonster_SetEquipSphere(int id, int equip_pos, int sphere_id) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(equip_pos, 0, 2)) return -1;
    m->sphere[equip_pos] = static_cast<u8>(sphere_id);
    return m->sphere[equip_pos];
}

int SlgMonster_GetEquipItem(int id, int equip_pos) {
    const SMonsterData* m = Work(id);
    return m && InRange(equip_pos, 0, EQUIP_SLOT_NUM - 1) ? m->equip[equip_pos] : -1;
}

int SlgMonster_SetEquipItem(int id, int equip_pos, int item_id) { return SetEquipItemMain(id, equip_pos, item_id, true); }
// Still recomputes the equipment's parameters and leaves out only the status effects.
int SlgMonster_SetEquipItemNoEfct(int id, int equip_pos, int item_id) {
    return SetEquipItemMain(id, equip_pos, item_id, false);
}

int SlgMonster_GetSkill(int id, int pos) {
    const SMonsterData* m = Work(id);
    return m && InRange(pos, 0, SKILL_SLOT_NUM - 1) ? m->skill[pos] : -1;
}

// Leaves the level of the slot as it was, so set the level after changing the skill.
int SlgMonster_SetSkill(int id, int skill, int pos) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(pos, 0, SKILL_SLOT_NUM - 1) || !InRange(skill, 0, SKILL_NUM - 1)) return -1;
    m->skill[pos] = static_cast<u16>(skill);
    return skill;
}

// Takes a skill id, not a slot; -1 means that the monster does not have it.
int SlgMonster_GetSkillLevel(int id, int skill) {
    const SMonsterData* m = Work(id);
    if (!m) return -1;
    const int slot = FirstSkillSlot(m, skill);
    return slot < 0 ? -1 : m->skill_level[slot];
}

int SlgMonster_SetSkillLevel(int id, int skill, int level) {
    SMonsterData* m = Work(id);
    return m ? StoreSkillLevel(m, skill, level) : -1;
}

// Adds the offset for the level band to the base: level 27 is band 5, and grow type 4 gives +2
// there, so base 3 becomes 5. Base 3 with grow type 1 at level 4 gives -1, which is stored as 0.
int SlgMonster_SetSkillLevelByGrow(int id, int skill, int base_level, int grow_type) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    const int level = SlgMonster_GetLevel(id);
    if (level < 0 || !InRange(grow_type, 0, 7)) return -1;
    int r = level / 5;
    // The table ends with band 9, so level 50 and above use its last column.
    if (r > 9) r = 9;
    return StoreSkillLevel(m, skill, base_level + SKILL_GROW_OFFSET[grow_type][r]);
}

int SlgMonster_SetEquipDefence(int id, int value) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    m->equip_defense = static_cast<s16>(value);
    return m->equip_defense;
}

// A missing record counts as no defence, 0, and not as -1.
int SlgMonster_GetEquipDefence(int id) { return Work(id) ? Work(id)->equip_defense : 0; }

// Sets the limit alone; the current count is separate, and SlgMonster_SetMagicCount does not check
// it against this.
int SlgMonster_SetMagicCountMax(int id, int magic_lv, int count) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(magic_lv, 0, 3)) return -1;
    m->max_magic_count[magic_lv] = static_cast<u8>(count);
    return m->max_magic_count[magic_lv];
}

int SlgMonster_GetMagicCountMax(int id, int magic_lv) {
    const SMonsterData* m = Work(id);
    return m && InRange(magic_lv, 0, 3) ? m->max_magic_count[magic_lv] : -1;
}

int SlgMonster_SetMagicCount(int id, int magic_lv, int count) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(magic_lv, 0, 3)) return -1;
    m->magic_count[magic_lv] = static_cast<u8>(count);
    return m->magic_count[magic_lv];
}

int SlgMonster_GetMagicCount(int id, int magic_lv) {
    const SMonsterData* m = Work(id);
    return m && InRange(magic_lv, 0, 3) ? m->magic_count[magic_lv] : -1;
}

int SlgMonster_GetHaveAttribute(int id) { return Work(id) ? Work(id)->have_attribute : -1; }

int SlgMonster_SetHaveAttribute(int id, int attribute) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    m->have_attribute = static_cast<u8>(attribute);
    return m->have_attribute;
}

// Returns 0 on failure, which cannot be told from storing level 0.
int SlgMonster_SetWeaponLv(int id, int level) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(level, 0, 7)) return 0;
    m->wp_lv = static_cast<u8>(level);
    return level;
}

int SlgMonster_GetWeaponLv(int id) { return Work(id) ? Work(id)->wp_lv : -1; }

int SlgMonster_GetWeaponAttackNow(int id) {
    const SMonsterDataPre* p = Pre(id);
    const int level = SlgMonster_GetLevel(id);
    if (!p || level < 0) return 0;
    // Multiplies before dividing to keep small rates from vanishing: entries 20 and 50 at level 10
    // give 20 + 1000 / 100 = 30.
    return p->wp_param[0] + (p->wp_param[1] * 2 * level) / 100;
}

int SlgMonster_GetSPAttackCount(int id, int no) {
    const SMonsterData* m = Work(id);
    const SMonsterDataPre* p = Pre(id);
    if (!m || !p || !InRange(no, 0, SP_ATTACK_NUM - 1)) return 0;
    // Unlimited is decided by the table, whatever the work record holds.
    return p->sp_attack[no].use_count == -1 ? SP_ATTACK_UNLIMITED : m->sp_attack_count[no];
}

// Stops at 0 and passes a negative count back unchanged, so unlimited attacks are not used up.
// From 2, three calls return 1, 0 and 0.
int SlgMonster_DecSPAttackCount(int id, int no) {
    SMonsterData* m = Work(id);
    if (!m || !InRange(no, 0, SP_ATTACK_NUM - 1)) return 0;
    s8& c = m->sp_attack_count[no];
    if (c < 0) return c;
    if (c > 0) c = static_cast<s8>(c - 1);
    return c;
}

namespace {
// The work record when `no` indexes one of `count` item entries.
SMonsterData* ItemSlot(int id, int no, int count) {
    SMonsterData* m = Work(id);
    return m && InRange(no, 0, count - 1) ? m : nullptr;
}
// The caller must have checked the record with ItemSlot, because it is used here without a test.
// Item id 0 changes nothing and returns the current id, so an entry cannot be emptied this way.
int SetItemData(int id, int at, int item_id, int nums, int probability) {
    SMonsterData* m = Work(id);
    if (item_id != 0) {
        m->item_id[at] = static_cast<s16>(item_id);
        m->item_nums[at] = static_cast<s8>(nums);
        m->item_probability[at] = static_cast<s8>(probability);
    }
    return m->item_id[at];
}
}  // namespace

int SlgMonster_GetDropItemID(int id, int no) { return ItemSlot(id, no, 4) ? Work(id)->item_id[no] : -1; }
int SlgMonster_GetDropItemNums(int id, int no) { return ItemSlot(id, no, 4) ? Work(id)->item_nums[no] : -1; }
int SlgMonster_GetDropItemProbability(int id, int no) {
    return ItemSlot(id, no, 4) ? Work(id)->item_probability[no] : -1;
}
// Steal entry `no`, 0 or 1, lies after the four drops, at 4 + no.
int SlgMonster_GetStealItemID(int id, int no) { return ItemSlot(id, no, 2) ? Work(id)->item_id[4 + no] : -1; }
int SlgMonster_GetStealItemNums(int id, int no) { return ItemSlot(id, no, 2) ? Work(id)->item_nums[4 + no] : -1; }
int SlgMonster_GetStealItemProbability(int id, int no) {
    return ItemSlot(id, no, 2) ? Work(id)->item_probability[4 + no] : -1;
}

int SlgMonster_SetDropItemData(int id, int no, int item_id, int nums, int probability) {
    return ItemSlot(id, no, 4) ? SetItemData(id, no, item_id, nums, probability) : -1;
}

int SlgMonster_SetStealItemData(int id, int no, int item_id, int nums, int probability) {
    return ItemSlot(id, no, 2) ? SetItemData(id, 4 + no, item_id, nums, probability) : -1;
}

// Each steal entry has its own bit, and the return value is the whole flag byte, not just the bit
// changed.
int SlgMonster_SetStealItemFlag(int id, int no, int onoff) {
    SMonsterData* m = ItemSlot(id, no, 2);
    if (!m) return -1;
    if (onoff)
        m->item_steal_flag = static_cast<u8>(m->item_steal_flag | (1 << no));
    else
        m->item_steal_flag = static_cast<u8>(m->item_steal_flag & ~(1 << no));
    return m->item_steal_flag;
}

// Entry 1 answers 2 when set. The -1 for a missing record is nonzero too, so rule it out before
// testing the result as a yes or no.
int SlgMonster_CheckStealItemFlag(int id, int no) {
    const SMonsterData* m = ItemSlot(id, no, 2);
    return m ? (m->item_steal_flag & (1 << no)) : -1;
}

// Points into the work record itself, so changes take effect at once, and detaching the monster
// zeroes what it points to.
SLGUNIT_STATUS* SlgMonster_GetStatusWork(int id) {
    SMonsterData* m = Work(id);
    return m ? &m->unit_status : nullptr;
}

// Stored unchecked. A stored -1 reads the same as a missing record, and SlgMonster_SetPreData
// resets the field to 0.
int SlgMonster_SetGroupIndex(int id, int group_index) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    m->group_index = group_index;
    return group_index;
}

int SlgMonster_GetGroupIndex(int id) { return Work(id) ? Work(id)->group_index : -1; }

// Records the link on this monster alone; the other character's data is not touched.
int SlgMonster_SetRideOnChara(int id, int ride_chara_id_) {
    SMonsterData* m = Work(id);
    if (!m) return -1;
    m->ride_chara_id = ride_chara_id_;
    return ride_chara_id_;
}

int SlgMonster_GetRideOnChara(int id) { return Work(id) ? Work(id)->ride_chara_id : -1; }
