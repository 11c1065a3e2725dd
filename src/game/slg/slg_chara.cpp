/*
 * Gives access to two sets of character data: a read-only table found in an archive and the
 * changing records in the save data. A table entry's work index leads to its record, so a
 * character may have an entry but no record, and the accessors then return a default, mostly -1 or
 * 0. SlgChara_Init has to find the table before anything else works. SlgChara_SetPreData fills a
 * record from its entry, and changes to experience or equipment pass on to SlgParam and SlgStatus,
 * which makes the order of writes matter.
 */
#include "src/game/slg/slg_chara.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "src/game/g_eye.h"
#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/slg/slg_chara_love.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_param.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/sys/s_dar.h"

namespace {

constexpr int MSG_TYPE_CHARA_NAME = 4;
constexpr int MSG_TYPE_CHARA_SERIFU = 19;
constexpr int EQUIP_SLOT_NUM = 10;
constexpr int SKILL_NUM = 40;
constexpr int SKILL_SLOT_NUM = 8;
constexpr int SKILL_LEVEL_MAX = 6;
constexpr int PARAM_NUM = 9;
constexpr int PARAM_MAX = 999;
constexpr int WEAPON_LV_NUM = 8;
constexpr int FACE_NUM = 12;
constexpr int MODEL_TYPE_NUM = 4;
// These bits share one word in both the items and the table's equipment slots. The class mask
// covers bits 3 to 12, leaving the low three bits for the kind of slot and the high bits for
// special rules.
constexpr u32 EQUIP_LOCKED = 0x8000;
constexpr u32 EQUIP_CLASS_MASK = 0x1FF8;
constexpr u32 EQUIP_EXCLUSIVE = 0x2000;
constexpr u32 EQUIP_ONCE = 0x4000;
constexpr int SPHERE_HORSE = 31;
constexpr int SPHERE_OWL = 32;
constexpr int WEAPON_TYPE_STAFF = 7;
constexpr int WEAPON_TYPE_BOW = 4;
constexpr int EQUIP_GROUP_BOW = 4;
constexpr u_int GFLAG_MAGIC_COUNT_LOCK = 40;
constexpr u_int GFLAG_FACE_ROW_ONE = 39;

struct CharaWork {
    const _SCharaDataPreHeader* header;
    // Nonzero only while SlgChara_SetPreData writes the starting love levels; other code reads it
    // through SlgChara_GetForceLoveSet.
    int force_love_set;
    // Model types of characters that have no save record. They are zeroed by SlgChara_Init and are
    // not part of the save data.
    struct {
        u8 type;
    } model[SLG_CHARA_NUM];
};
CharaWork chara_work;

// The character table in its archive entry: SLG_CHARA_NUM records of the
// head's stride.
void CharaTableShape(const void* head, int* count, int* stride) {
    // The head is copied out rather than read in place, so this works whatever the alignment of
    // the pointer.
    _SCharaDataPreHeader h;
    std::memcpy(&h, head, sizeof h);
    *count = SLG_CHARA_NUM;
    *stride = h.data_size;
}

const _SCharaDataPreHeader* FindTable() {
    return static_cast<const _SCharaDataPreHeader*>(SlgMisc_FindRecordTable(
        SLG_CHARA_DATA_ID, sizeof(_SCharaDataPreHeader), sizeof(_SCharaDataPre), alignof(_SCharaDataPre),
        CharaTableShape, "SlgChara", "character table"));
}

inline SCharaDataPre* Pre(int id) { return SlgChara_GetDataPre(id); }
inline SCharaData* Rec(int id) { return SlgChara_GetCharaData(id); }
inline bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The operations marked "valid": table record present and work index below 89
// read unsigned.
SCharaDataPre* ValidPre(int id) {
    SCharaDataPre* p = Pre(id);
    return (p && static_cast<u16>(p->work_index) < SLG_CHARA_WORK_NUM) ? p : nullptr;
}

// Caps a stored parameter at 999, so 1200 is kept as 999, and returns the value actually stored.
int StoreParam(u16& slot, int value) {
    u16 v = static_cast<u16>(value);
    if (v >= PARAM_MAX + 1) v = PARAM_MAX;
    slot = v;
    return v;
}

// With `status_calls`, the equipment's conditions follow the change on
// `unit`, the character's unit (-1 when it has none). The caller finds it,
// once for a whole record's slots: the search walks every unit twice.
int SetEquipItemMain(int id, int equip_pos, int item_id, bool status_calls, int unit, bool totals = true) {
    // The check is skipped for item 0, which empties the slot. A refused item returns -1 and
    // leaves the slot, totals and conditions untouched.
    SCharaData* r = Rec(id);
    if (!r || !InRange(equip_pos, 0, EQUIP_SLOT_NUM - 1)) return -1;
    if (item_id != 0 && SlgChara_CheckEquipItem(id, equip_pos, item_id, 1) < 1) return -1;
    // The old item's conditions have to be taken off while the slot still names it; the new item's
    // are added once the slot and the totals are up to date.
    if (status_calls) SlgStatus_DelStatusFromEquipItem(unit, r->equip[equip_pos]);
    r->equip[equip_pos] = static_cast<u16>(item_id);
    if (totals) SlgParam_SetEquipAddParamAll(id);
    if (status_calls) SlgStatus_AddStatusFromEquipItem(unit, item_id);
    return item_id;
}

}  // namespace

// The work is zeroed first because FindTable's result is stored in it. The two message archives
// registered here are released again in SlgChara_Quit.
void SlgChara_Init() {
    std::memset(&chara_work, 0, sizeof chara_work);
    gMessageSetDarAddress(MSG_TYPE_CHARA_NAME, SLG_CHARA_NAME_MSG_ID);
    gMessageSetDarAddress(MSG_TYPE_CHARA_SERIFU, SLG_CHARA_SERIFU_MSG_ID);
    chara_work.header = FindTable();
}

void SlgChara_Quit() {
    gMessageDeleteDarAddress(MSG_TYPE_CHARA_NAME);
    gMessageDeleteDarAddress(MSG_TYPE_CHARA_SERIFU);
    // Without the header SlgChara_GetDataPre returns null, so later reads fall back to their
    // defaults instead of following an old pointer.
    chara_work.header = nullptr;
}

// Steps by the stride in the table's head, not by the size of the struct, so entries may be longer
// than SCharaDataPre. The const is cast away, but the entry lies in the shared archive data and is
// not a private copy.
SCharaDataPre* SlgChara_GetDataPre(int chara_id) {
    if (!chara_work.header || !InRange(chara_id, 0, SLG_CHARA_NUM - 1)) return nullptr;
    const u8* base = reinterpret_cast<const u8*>(chara_work.header);
    return const_cast<SCharaDataPre*>(reinterpret_cast<const SCharaDataPre*>(
        base + sizeof(_SCharaDataPreHeader) + size_t(chara_id) * size_t(chara_work.header->data_size)));
}

int SlgChara_GetWhoAreYou(int chara_id) { return chara_id; }

// Null means no table, an id out of range, or a work index that names no record. The pointer goes
// straight into the save data, so writes through it change what is saved.
SCharaData* SlgChara_GetCharaData(int chara_id) {
    const SCharaDataPre* p = Pre(SlgChara_GetWhoAreYou(chara_id));
    if (!p || !InRange(p->work_index, 0, SLG_CHARA_WORK_NUM - 1)) return nullptr;
    return &SlgSavedataGetChara()->chara_work[p->work_index];
}

// ---- Table reads ---------------------------------------------------------------

int SlgChara_GetCharaNameID(int id) { return Pre(id) ? Pre(id)->name_msg_id : -1; }
int SlgChara_GetStarNameID(int id) { return Pre(id) ? Pre(id)->star_msg_id : -1; }
int SlgChara_GetBflagsNo(int id, int mask) { return Pre(id) ? (Pre(id)->bit_flags & mask) : 0; }
int SlgChara_GetOld(int id) { return Pre(id) ? Pre(id)->old : -1; }
int SlgChara_GetEXPPre(int id) { return Pre(id) ? static_cast<int>(Pre(id)->exp_pre) : -1; }
int SlgChara_GetGrowType(int id, int param_id) {
    return (Pre(id) && InRange(param_id, 0, PARAM_NUM - 1)) ? Pre(id)->grow_type[param_id] : -1;
}
int SlgChara_GetWeaponLvPre(int id) { return Pre(id) ? Pre(id)->wplv_pre : -1; }
int SlgChara_GetWeaponType(int id) { return Pre(id) ? Pre(id)->wp_type : -1; }
int SlgChara_GetWeaponAttack(int id, int level) {
    return (Pre(id) && InRange(level, 0, WEAPON_LV_NUM - 1)) ? Pre(id)->wp_param[level] : 0;
}
// Searches from the last name down for the first whose change level has been reached. Levels count
// from 0 here and from 1 in the table: with change levels 1, 5 and 8, level 4 counts as 5 and
// takes the second name.
int SlgChara_GetWeaponName(int id, int level) {
    const SCharaDataPre* p = Pre(id);
    if (!p || !InRange(level, 0, WEAPON_LV_NUM - 1)) return -1;
    for (int i = 2; i >= 0; i--)
        if (p->weapon_info[i].change_lv <= level + 1) return p->weapon_info[i].msg_id;
    return -1;
}
int SlgChara_GetEquipType(int id, int equip_pos) {
    return (Pre(id) && InRange(equip_pos, 0, 11)) ? Pre(id)->equip_info[equip_pos].type : -1;
}
int SlgChara_GetEquipItemPre(int id, int equip_pos) {
    return (Pre(id) && InRange(equip_pos, 0, 11)) ? Pre(id)->equip_info[equip_pos].item_id : -1;
}
int SlgChara_GetEquipSpherePre(int id, int equip_pos) {
    return (Pre(id) && InRange(equip_pos, 0, 2)) ? Pre(id)->sphere[equip_pos] : -1;
}
int SlgChara_GetMagicAttribute(int id, int attribute) {
    return (Pre(id) && InRange(attribute, 0, 11)) ? Pre(id)->magic_type[attribute] : -1;
}
int SlgChara_GetAngryType(int id) { return Pre(id) ? Pre(id)->angry_type : -1; }
int SlgChara_GetGengerType(int id) { return Pre(id) ? Pre(id)->gender_type : -1; }
int SlgChara_GetHaveAttribute(int id) { return ValidPre(id) ? ValidPre(id)->have_attribute : -1; }
int SlgChara_GetMovePower(int id) { return Pre(id) ? Pre(id)->move_power : -1; }
int SlgChara_GetHeightMovePower(int id) { return Pre(id) ? Pre(id)->height_move_power : -1; }
int SlgChara_GetModelHeight(int id) { return Pre(id) ? Pre(id)->height : -1; }
int SlgChara_GetModelID(int id, int model_no) {
    return (Pre(id) && InRange(model_no, 0, MODEL_TYPE_NUM - 1)) ? Pre(id)->model[model_no] : -1;
}
int SlgChara_GetSerifuMsgID(int id, int msg_type) {
    return (Pre(id) && InRange(msg_type, 0, 23)) ? Pre(id)->serifu_msg_id[msg_type] : -1;
}
// Entry 1 of the lines is for a dead character and entry 0 for the other case.
int SlgChara_GetDeadSerifuMsgID(int id, int is_dead) {
    return Pre(id) ? Pre(id)->serifu_msg_id[is_dead ? 1 : 0] : -1;
}
// Groups the weapon types into area numbers. Types without a case, 0 among them, get 47, while -1
// is kept for a missing table entry.
int SlgChara_GetAttackArea(int id) {
    if (!Pre(id)) return -1;
    switch (Pre(id)->wp_type) {
    case 1: case 2: case 3: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 16:
        return 9;
    case 4: case 15:
        return 10;
    case 5: case 6:
        return 11;
    default:
        return 47;
    }
}
int SlgChara_GetEquipSkillNums(int id) { return ValidPre(id) ? ValidPre(id)->equip_skill_nums : 0; }
int SlgChara_GetSkillGrowType(int id, int skill) {
    return (ValidPre(id) && InRange(skill, 0, SKILL_NUM - 1)) ? ValidPre(id)->skill_sense[skill] : 0;
}
int SlgChara_CheckSkillFlag(int id, int pos, int flag) {
    return (ValidPre(id) && InRange(pos, 0, SKILL_SLOT_NUM - 1)) ? (ValidPre(id)->skill_flag[pos] & flag) : 0;
}

// ---- Record reads and writes --------------------------------------------------------

int SlgChara_SetExp(int id, int exp) {
    SCharaData* r = ValidPre(id) ? Rec(id) : nullptr;
    if (!r) return -1;
    const u32 e = static_cast<u32>(exp);
    r->exp = e > SLG_CHARA_EXP_MAX ? SLG_CHARA_EXP_MAX : e;
    SlgParam_SetLevelInit(id, SlgChara_GetLevel(id));
    return static_cast<int>(r->exp);
}

// Returns the number of levels gained, 0 for a loss, and works on whichever counter the caller
// passes. Going from 2500 by 1800 to 4300 crosses two thousands, so SlgParam_SetLevelUp runs for
// levels 4 and 5.
int SlgChara_AddExpMain(int id, u32* stored, int exp) {
    const u32 old = *stored;
    // The sum saturates both ways instead of wrapping.
    s64 sum = s64(old) + exp;
    if (sum < 0) sum = 0;
    const u32 now = sum > s64(SLG_CHARA_EXP_MAX) ? SLG_CHARA_EXP_MAX : u32(sum);
    const int n = int(now / 1000) - int(old / 1000);
    if (n > 0) {
        int done = 0;
        // The counter climbs by 1000 before each call so that it already stands at level k while
        // the level up runs. In the example it reads 3500, then 4500, and the final store sets the
        // exact 4300.
        for (int k = int(old / 1000) + 2; k <= SLG_CHARA_LEVEL_MAX && done < n; k++, done++) {
            *stored += 1000;
            SlgParam_SetLevelUp(id, k);
        }
    }
    *stored = now;
    return n > 0 ? n : 0;
}

// Returns the new total, unlike SlgChara_AddExpMain, which returns the levels gained.
int SlgChara_AddExp(int id, int exp) {
    SCharaData* r = Rec(id);
    if (!r) return -1;
    SlgChara_AddExpMain(id, &r->exp, exp);
    return static_cast<int>(r->exp);
}

int SlgChara_GetExp(int id) { return Rec(id) ? static_cast<int>(Rec(id)->exp) : -1; }
// Each 1000 points make a level, starting from level 1: 0 to 999 is level 1 and 2500 is level 3.
int SlgChara_GetLevel(int id) { return Rec(id) ? static_cast<int>(Rec(id)->exp / 1000 + 1) : -1; }

int SlgChara_SetWeaponLv(int id, int weapon_lv) {
    if (!Rec(id) || !InRange(weapon_lv, 0, WEAPON_LV_NUM - 1)) return -1;
    Rec(id)->wp_lv = static_cast<u8>(weapon_lv);
    return weapon_lv;
}
int SlgChara_GetWeaponLv(int id) { return Rec(id) ? Rec(id)->wp_lv : -1; }
int SlgChara_GetWeaponAttackNow(int id) {
    // The saved weapon level is checked again because it indexes the table's array of eight attack
    // values.
    if (!Rec(id) || !Pre(id) || Rec(id)->wp_lv >= WEAPON_LV_NUM) return 0;
    return Pre(id)->wp_param[Rec(id)->wp_lv];
}

int SlgChara_SetEquipDefence(int id, int value) {
    if (!Rec(id)) return 0;
    Rec(id)->equip_defense = static_cast<s16>(value);
    return Rec(id)->equip_defense;
}
int SlgChara_GetEquipDefence(int id) { return Rec(id) ? Rec(id)->equip_defense : 0; }

// The value is cut to 16 bits but not capped at 999 as SlgChara_SetParam does, so callers must
// keep base values in range.
int SlgChara_SetParamBase(int id, int param_id, int value) {
    if (!Rec(id) || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    Rec(id)->base_param[param_id] = static_cast<u16>(value);
    return Rec(id)->base_param[param_id];
}
int SlgChara_AddParamBase(int id, int param_id, int value) {
    if (!Rec(id) || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    return SlgChara_SetParamBase(id, param_id, Rec(id)->base_param[param_id] + value);
}
int SlgChara_GetParamBase(int id, int param_id) {
    return (Rec(id) && InRange(param_id, 0, PARAM_NUM - 1)) ? Rec(id)->base_param[param_id] : -1;
}
int SlgChara_SetParam(int id, int param_id, int value) {
    if (!Rec(id) || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    return StoreParam(Rec(id)->param[param_id], value);
}
int SlgChara_AddParam(int id, int param_id, int value) {
    if (!Rec(id) || !InRange(param_id, 0, PARAM_NUM - 1)) return -1;
    return StoreParam(Rec(id)->param[param_id], Rec(id)->param[param_id] + value);
}
int SlgChara_GetParam(int id, int param_id) {
    return (Rec(id) && InRange(param_id, 0, PARAM_NUM - 1)) ? Rec(id)->param[param_id] : -1;
}

// Not limited to the character's full HP; the caller has to do that.
int SlgChara_SetNowHpParam(int id, int hp) {
    if (!Rec(id)) return -1;
    Rec(id)->hp = static_cast<u16>(hp);
    return Rec(id)->hp;
}
int SlgChara_GetNowHpParam(int id) { return Rec(id) ? Rec(id)->hp : -1; }

int SlgChara_SetMagicCountMax(int id, int magic_lv, int count) {
    if (!Rec(id) || !InRange(magic_lv, 0, 3)) return -1;
    Rec(id)->max_magic_count[magic_lv] = static_cast<u8>(count);
    return Rec(id)->max_magic_count[magic_lv];
}
// While the flag is set, character 1 reads as having no uses at magic level 2. The stored counts
// stay as they are and show again once the flag is cleared; SlgChara_GetMagicCount follows the
// same rule.
int SlgChara_GetMagicCountMax(int id, int magic_lv) {
    if (!Rec(id) || !InRange(magic_lv, 0, 3)) return -1;
    if (id == 1 && magic_lv == 2 && gFlagGetValue(GFLAG_MAGIC_COUNT_LOCK)) return 0;
    return Rec(id)->max_magic_count[magic_lv];
}
int SlgChara_SetMagicCount(int id, int magic_lv, int count) {
    if (!Rec(id) || !InRange(magic_lv, 0, 3)) return -1;
    Rec(id)->magic_count[magic_lv] = static_cast<u8>(count);
    return Rec(id)->magic_count[magic_lv];
}
int SlgChara_GetMagicCount(int id, int magic_lv) {
    if (!Rec(id) || !InRange(magic_lv, 0, 3)) return -1;
    if (id == 1 && magic_lv == 2 && gFlagGetValue(GFLAG_MAGIC_COUNT_LOCK)) return 0;
    return Rec(id)->magic_count[magic_lv];
}

int SlgChara_SetFlag(int id, int flag, int onoff) {
    if (!Rec(id)) return -1;
    if (onoff) Rec(id)->flags |= static_cast<u32>(flag);
    else Rec(id)->flags &= ~static_cast<u32>(flag);
    return 1;
}
int SlgChara_CheckFlag(int id, int flag) { return Rec(id) ? static_cast<int>(Rec(id)->flags & u32(flag)) : 0; }

// Also keeps the dead flag in step with the type, so the type should be changed through here and
// not in the record.
int SlgChara_SetDeadType(int id, int type_) {
    if (!Rec(id)) return -1;
    Rec(id)->dead_type = static_cast<s16>(type_);
    SlgChara_SetFlag(id, SLG_CHARA_FLAG_DEAD, type_ != 0);
    return type_;
}
// Reads just the low byte, as a signed number, so types must fit in -128 to 127: a stored 200
// would come back as -56.
int SlgChara_GetDeadType(int id) { return Rec(id) ? static_cast<s8>(Rec(id)->dead_type & 0xFF) : 0; }
void SlgChara_SetDeadStage(int id, int stage) {
    if (Rec(id)) Rec(id)->dead_stage = static_cast<s16>(stage);
}
// A stage counts only while a dead type is set. This also covers a missing record, since the type
// is then 0 and the record is not touched.
int SlgChara_GetDeadStage(int id) {
    return SlgChara_GetDeadType(id) ? static_cast<s16>(Rec(id)->dead_stage) : 0;
}
void SlgChara_SetDeadMap(int id, int map) {
    if (Rec(id)) Rec(id)->dead_map = static_cast<s16>(map);
}
int SlgChara_GetDeadMap(int id) { return SlgChara_GetDeadType(id) ? Rec(id)->dead_map : 0; }

int SlgChara_SetUnitePoint(int id, int no, int value) {
    if (!Rec(id) || !InRange(no, 0, 3)) return -1;
    Rec(id)->unite_attack_point[no] = static_cast<u8>(value);
    return Rec(id)->unite_attack_point[no];
}
int SlgChara_GetUnitePoint(int id, int no) {
    return (Rec(id) && InRange(no, 0, 3)) ? Rec(id)->unite_attack_point[no] : -1;
}
int SlgChara_SetLeavePoint(int id, int value) {
    if (!Rec(id)) return -1;
    Rec(id)->leave_point = static_cast<u8>(value);
    return Rec(id)->leave_point;
}
int SlgChara_GetLeavePoint(int id) { return Rec(id) ? Rec(id)->leave_point : -1; }

// Stores the id alone. SlgChara_GetRideOnChara returns it only while the ride flag is set, so the
// caller has to set that flag as well.
int SlgChara_SetRideOnChara(int id, int ride_chara_id_) {
    if (!Rec(id)) return -1;
    Rec(id)->ride_chara_id = ride_chara_id_;
    return ride_chara_id_;
}
int SlgChara_GetRideOnChara(int id) {
    if (!Rec(id) || !(Rec(id)->flags & SLG_CHARA_FLAG_RIDE)) return -1;
    return Rec(id)->ride_chara_id;
}

SLGUNIT_STATUS* SlgChara_GetStatusWork(int id) { return Rec(id) ? &Rec(id)->unit_status : nullptr; }

int SlgChara_SetSkillLevel(int id, int skill, int level) {
    if (!Rec(id) || !InRange(skill, 0, SKILL_NUM - 1) || !InRange(level, 0, SKILL_LEVEL_MAX)) return -1;
    Rec(id)->skill_level[skill] = static_cast<u8>(level);
    return level;
}
int SlgChara_GetSkillLevel(int id, int skill) {
    return (Rec(id) && InRange(skill, 0, SKILL_NUM - 1)) ? Rec(id)->skill_level[skill] : -1;
}
// Checks only the ranges, not whether the character may use the skill; SlgChara_SetSkill asks
// SlgChara_CheckEquipSkill first.
int SlgChara_SetSkillForce(int id, int skill, int pos) {
    if (!Rec(id) || !InRange(skill, 0, SKILL_NUM - 1) || !InRange(pos, 0, SKILL_SLOT_NUM - 1)) return -1;
    Rec(id)->skill[pos] = static_cast<u8>(skill);
    return skill;
}
int SlgChara_GetSkill(int id, int pos) {
    return (Rec(id) && InRange(pos, 0, SKILL_SLOT_NUM - 1)) ? Rec(id)->skill[pos] : -1;
}
int SlgChara_SetSkill(int id, int skill, int pos) {
    if (!SlgChara_CheckEquipSkill(id, skill, pos)) return -1;
    return SlgChara_SetSkillForce(id, skill, pos);
}
int SlgChara_GetEquipItem(int id, int equip_pos) {
    return (Rec(id) && InRange(equip_pos, 0, EQUIP_SLOT_NUM - 1)) ? Rec(id)->equip[equip_pos] : -1;
}
int SlgChara_GetEquipSphere(int id, int equip_pos) {
    return (Rec(id) && InRange(equip_pos, 0, 2)) ? Rec(id)->sphere[equip_pos] : -1;
}

// ---- Model and scene character ---------------------------------------------------

int SlgChara_SetModelType(int id, int model_no) {
    if (!InRange(id, 0, SLG_CHARA_NUM - 1) || !InRange(model_no, 0, MODEL_TYPE_NUM - 1)) return -1;
    if (SCharaData* r = Rec(id)) r->model_type = static_cast<u8>(model_no);
    else chara_work.model[id].type = static_cast<u8>(model_no);
    return model_no;
}
int SlgChara_GetModelType(int id) {
    if (!InRange(id, 0, SLG_CHARA_NUM - 1)) return -1;
    if (const SCharaData* r = Rec(id)) return r->model_type;
    return chara_work.model[id].type;
}
// Counts the entries with a nonzero model id; they need not be next to each other.
int SlgChara_GetModelTypeNums(int id) {
    if (!InRange(id, 0, SLG_CHARA_NUM - 1) || !Pre(id)) return -1;
    int n = 0;
    for (int i = 0; i < MODEL_TYPE_NUM; i++)
        if (Pre(id)->model[i]) n++;
    return n;
}
int SlgChara_GetModelIDNow(int id) { return SlgChara_GetModelID(id, SlgChara_GetModelType(id)); }

// The model and its hit radius are both taken by the current model type. The id is written into
// the new scene character so that its owner can be found from it.
SubCharacter* SlgChara_Create(int id, SCFunc func) {
    const int type = SlgChara_GetModelType(id);
    const SCharaDataPre* p = Pre(id);
    if (!p || !InRange(type, 0, MODEL_TYPE_NUM - 1)) return nullptr;
    SubCharacter* scp = gSlgModelCreate(p->model[type], p->hit_radius[type], func);
    if (!scp) return nullptr;
    scp->chara_id = static_cast<u32>(id);
    if (p->wp_type == WEAPON_TYPE_BOW) SCSetEquipment(scp, EQUIP_GROUP_BOW);
    return scp;
}
void SlgChara_Delete(SubCharacter* scp) { gSlgModelDelete(scp); }

int SlgChara_GetFaceTexID(int id, int face_id) {
    if (!InRange(id, 0, SLG_CHARA_NUM - 1) || !InRange(face_id, 0, FACE_NUM - 1) || !Pre(id)) return -1;
    int row = SlgChara_GetModelType(id);
    // With the flag set, these four characters take their faces from row 1 whatever model they
    // use.
    if (gFlagGetValue(GFLAG_FACE_ROW_ONE) && (id == 2 || id == 3 || id == 13 || id == 14)) row = 1;
    // A stored model type names no row beyond the four model types.
    if (!InRange(row, 0, MODEL_TYPE_NUM - 1)) return -1;
    return Pre(id)->face_tex[row][face_id];
}

// ---- Equipment, spheres, skills -------------------------------------------------------

int SlgChara_CheckEquipItem(int id, int equip_pos, int item_id, int etc_check) {
    const SCharaDataPre* p = Pre(id);
    const SCharaData* r = Rec(id);
    if (!p || !r || !InRange(equip_pos, 0, EQUIP_SLOT_NUM - 1)) return -1;
    const SLG_ITEM_EQUIP_DATA* e = SlgItem_GetEquipItemPointer(item_id);
    if (!e) return SlgItem_GetUseItemPointer(item_id) ? item_id : -1;
    const u32 t = p->equip_info[equip_pos].type;
    if (t & EQUIP_LOCKED) return -1;
    // Positions 0 and 1 have a bit each and the others share 0x4. An item with 0x4 and 0x8 thus
    // fits position 5 if that slot's type also has 0x8.
    const u32 slot_bit = equip_pos == 0 ? 0x1 : (equip_pos == 1 ? 0x2 : 0x4);
    if (!(e->equip & slot_bit)) return -1;
    if (!(e->equip & t & EQUIP_CLASS_MASK)) return -1;
    // The rules about other worn items concern positions 2 and up only, and a caller can turn them
    // off with etc_check 0.
    if (equip_pos <= 1 || etc_check == 0) return item_id;
    // The slot being filled is passed over, since its item is about to be replaced. Two items with
    // the exclusive bit cannot be worn together, and an item with the once bit cannot be worn
    // twice.
    for (int s = 2; s < EQUIP_SLOT_NUM; s++) {
        if (s == equip_pos) continue;
        const SLG_ITEM_EQUIP_DATA* o = SlgItem_GetEquipItemPointer(r->equip[s]);
        if (!o) continue;
        if (o->equip & e->equip & EQUIP_EXCLUSIVE) return -1;
        if ((e->equip & EQUIP_ONCE) && r->equip[s] == item_id) return -1;
    }
    return item_id;
}

int SlgChara_SetEquipItem(int id, int equip_pos, int item_id) {
    return SetEquipItemMain(id, equip_pos, item_id, true, SlgUnit_GetUnitIndexFromCharaIDAll(id));
}
// Keeps the checks and the totals but leaves the unit's conditions alone, so no unit has to be
// searched for.
int SlgChara_SetEquipItemNoEfct(int id, int equip_pos, int item_id) {
    return SetEquipItemMain(id, equip_pos, item_id, false, -1);
}
// Skips the checks and the conditions. Only the totals follow the change.
int SlgChara_SetEquipItemForce(int id, int equip_pos, int item_id) {
    SCharaData* r = Rec(id);
    if (!r || !InRange(equip_pos, 0, EQUIP_SLOT_NUM - 1)) return -1;
    r->equip[equip_pos] = static_cast<u16>(item_id);
    SlgParam_SetEquipAddParamAll(id);
    return r->equip[equip_pos];
}

// Compares a base parameter with the need of the position, so a base of 59 is too low for position
// 0 and 60 is enough. Staff users and characters with bit 0x2 are measured by parameter 3, the
// rest by parameter 2.
int SlgChara_CheckEquipSphereParam(int id, int equip_pos) {
    static const s8 need[3] = {60, 1, 30};
    const SCharaDataPre* p = Pre(id);
    const SCharaData* r = Rec(id);
    if (!p || !r || !InRange(equip_pos, 0, 2)) return 0;
    const int param = ((p->bit_flags & 0x2) || p->wp_type == WEAPON_TYPE_STAFF) ? 3 : 2;
    return r->base_param[param] >= need[equip_pos] ? 1 : 0;
}

int SlgChara_CheckEquipSphere(int id, int equip_pos, int sphere_id) {
    const SCharaDataPre* p = Pre(id);
    const SCharaData* r = Rec(id);
    if (!p || !r || !InRange(equip_pos, 0, 2)) return 0;
    const int now = r->sphere[equip_pos];
    // A worn sphere with info bit 0x100 can be neither replaced nor taken off. Otherwise id 0,
    // which empties the slot, is accepted here without the tests meant for real spheres.
    if (now > 0) {
        if (gSlgSphereGetInfo(now, 0x100)) return 0;
        if (sphere_id == 0) return 1;
    }
    const int w = p->wp_type, sw = gSlgSphereGetWeaponType(sphere_id);
    // A sphere with weapon type 0 fits every weapon, and weapon type 15 may also use the spheres
    // of type 4.
    if (sw != 0 && sw != w && !(w == 15 && sw == 4)) return 0;
    // The bits do not follow the order of the positions: position 1 tests 0x4 and position 2 tests
    // 0x2.
    static const int slot_bit[3] = {0x1, 0x4, 0x2};
    if (!gSlgSphereGetInfo(sphere_id, slot_bit[equip_pos])) return 0;
    if (!SlgChara_CheckEquipSphereParam(id, equip_pos)) return 0;
    // For characters with bit 0x2 the sphere's 0x200 bit decides alone, so the horse, owl and
    // staff rules below do not reach them.
    if (p->bit_flags & 0x2) return gSlgSphereGetInfo(sphere_id, 0x200) ? 1 : 0;
    if (sphere_id == SPHERE_HORSE && !(p->bit_flags & 0x40)) return 0;
    if (sphere_id == SPHERE_OWL && !(p->bit_flags & 0x80)) return 0;
    // Bit 0x10 keeps a sphere for staff users and bit 0x20 keeps it from them; 0x10 is tested
    // first and so wins if both are set.
    if (gSlgSphereGetInfo(sphere_id, 0x10)) return w == WEAPON_TYPE_STAFF ? 1 : 0;
    if (gSlgSphereGetInfo(sphere_id, 0x20)) return w != WEAPON_TYPE_STAFF ? 1 : 0;
    return 1;
}

int SlgChara_SetEquipSphere(int id, int equip_pos, int sphere_id) {
    if (!SlgChara_CheckEquipSphere(id, equip_pos, sphere_id)) return -1;
    return SlgChara_SetEquipSphereForce(id, equip_pos, sphere_id);
}
// Makes no check of fit, but still renews the equipment totals and returns the id as stored in one
// byte.
int SlgChara_SetEquipSphereForce(int id, int equip_pos, int sphere_id) {
    SCharaData* r = Rec(id);
    if (!r || !InRange(equip_pos, 0, 2)) return -1;
    r->sphere[equip_pos] = static_cast<u8>(sphere_id);
    SlgParam_SetEquipAddParamAll(id);
    return r->sphere[equip_pos];
}

// The position must lie below the character's own number of skill slots as well as the eight in
// the record. A slot with flag bit 1 is locked, and the character needs a sense above 0 for the
// skill.
int SlgChara_CheckEquipSkill(int id, int skill, int pos) {
    const SCharaDataPre* p = Pre(id);
    if (!p || !Rec(id) || !InRange(skill, 0, SKILL_NUM - 1) || pos < 0 || pos >= p->equip_skill_nums ||
        pos >= SKILL_SLOT_NUM)
        return 0;
    return (!(p->skill_flag[pos] & 1) && p->skill_sense[skill] > 0) ? 1 : 0;
}

// ---- Battle membership --------------------------------------------------------------

int SlgChara_CheckMember(int id) {
    if (!Rec(id)) return 0;
    if (!SlgChara_CheckFlag(id, SLG_CHARA_FLAG_PARTY) || SlgChara_CheckFlag(id, SLG_CHARA_FLAG_AWAY)) return 0;
    return SlgChara_GetBflagsNo(id, 0x3) && SlgChara_GetModelIDNow(id) > 0 ? 1 : 0;
}

int SlgChara_CheckJoinBattle(int id) {
    // The record's own checks come before the unit search, which walks every
    // unit slot: the member counts ask this of every character, and few are
    // in the party.
    if (!SlgChara_CheckMember(id) || SlgChara_GetDeadType(id) != 0) return 0;
    return SlgUnit_GetUnitIndexFromCharaID(id, 0) == -1 ? 1 : 0;
}

int SlgChara_GetBattleCharaNums() {
    int n = 0;
    for (int id = 0; id < SLG_CHARA_NUM; id++) n += SlgChara_CheckJoinBattle(id);
    return n;
}

// Counts only those who can join: if these are 2, 5 and 9, number 1 gives 5. Past the end the
// result is 0, which is also a valid id, so keep the number below SlgChara_GetBattleCharaNums.
int SlgChara_GetBattleChara(int no) {
    for (int id = 0; id < SLG_CHARA_NUM; id++)
        if (SlgChara_CheckJoinBattle(id) && no-- == 0) return id;
    return 0;
}

// ---- Whole-record operations -----------------------------------------------------

int SlgChara_SetPreData(int id) {
    const SCharaDataPre* p = Pre(id);
    if (!p || static_cast<u16>(p->work_index) >= SLG_CHARA_WORK_NUM) return 0;
    // Must come first, as it zeroes the whole record, including flags, equipment and dead type.
    SlgChara_ClearGrowData(id);
    SlgChara_SetWeaponLv(id, p->wplv_pre);
    for (int i = 0; i < 3; i++) SlgChara_SetEquipSphereForce(id, i, p->sphere[i]);
    for (int s = 0; s < SKILL_NUM; s++) Rec(id)->skill_level[s] = 0;
    for (int slot = 0; slot < SKILL_SLOT_NUM; slot++) {
        SlgChara_SetSkillForce(id, p->skill[slot], slot);
        SlgChara_SetSkillLevel(id, p->skill[slot], p->skill_level[slot]);
    }
    // Raised only around the love calls, so SlgChara_GetForceLoveSet tells them apart from changes
    // made during play.
    chara_work.force_love_set = 1;
    for (const SCharaLove& l : p->love)
        if (l.chara_id) SlgChara_SetLoveLevel(id, l.chara_id, l.value);
    chara_work.force_love_set = 0;
    // The totals the equipment makes are made by the level replay that
    // setting the experience runs (a record always has a level to replay).
    const int unit = SlgUnit_GetUnitIndexFromCharaIDAll(id);
    // The slots start empty, so each item is checked against those placed before it. An item
    // refused by the check leaves its slot at 0.
    for (int slot = 0; slot < EQUIP_SLOT_NUM; slot++)
        SetEquipItemMain(id, slot, p->equip_info[slot].item_id, true, unit, false);
    SlgChara_SetExp(id, static_cast<int>(p->exp_pre));
    return 0;
}

// The party flags are set in a second pass, because SlgChara_SetPreData clears a record's flags
// when it fills it.
int SlgChara_SetPreDataAll() {
    for (int id = 0; id < SLG_CHARA_NUM; id++) SlgChara_SetPreData(id);
    for (int id : {85, 2, 3, 4, 5}) SlgChara_SetFlag(id, SLG_CHARA_FLAG_PARTY, 1);
    return 0;
}

// The status work is set up again after the record is zeroed, since it lies inside the record.
int SlgChara_ClearGrowData(int id) {
    SCharaData* r = Rec(id);
    if (!r) return -1;
    std::memset(r, 0, sizeof *r);
    SlgStatus_InitWork(id, &r->unit_status);
    return 0;
}

int SlgChara_ClearGrowDataAll() {
    for (int id = 0; id < SLG_CHARA_NUM; id++) SlgChara_ClearGrowData(id);
    return 0;
}

// Readies a record without touching its growth: HP is filled from parameter 0 and the magic counts
// from their maxima, while experience, equipment and dead type stay.
int SlgChara_InitGameData(int id) {
    SCharaData* r = Rec(id);
    if (!r) return 0;
    r->hp = r->param[0];
    // Copies the stored maxima directly, so the flag that makes SlgChara_GetMagicCountMax read as
    // 0 has no effect on what is saved.
    std::memcpy(r->magic_count, r->max_magic_count, sizeof r->magic_count);
    r->leave_point = 0;
    std::memset(&r->unit_status, 0, sizeof r->unit_status);
    r->flags = (r->flags & ~u32(SLG_CHARA_FLAG_AWAY)) | 0x20 | 0x40 | 0x80;
    r->talk_event_flag = 0;
    return 1;
}

int CharaIDIsValid_(int chara_id_) { return ValidPre(chara_id_) ? 1 : 0; }
int SlgChara_GetForceLoveSet() { return chara_work.force_love_set; }
