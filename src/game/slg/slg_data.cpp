/*
 * Answers questions about a fighter by testing bit 28 of its id and forwarding the call to the
 * monster slots when the bit is set, or to the character records when it is clear. Where only one
 * side has the data, the other gets a fixed answer such as 0, 1 or -1. Rules on top go back
 * through the same accessors: a parameter leaves the record and passes through the mount's factor,
 * a skill level through the equipment bonus and a clamp. Item setters end in a shared tail that
 * updates the shield and resets HP, so anything that copies a whole fighter has to write HP after
 * the items. The constants and tables here never change; the fighters' state lives in the records,
 * the units and the save data.
 */
#include "src/game/slg/slg_data.h"

#include <cstring>

#include "src/game/g_event.h"
#include "src/game/g_eye.h"
#include "src/game/g_flag.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_chara_love.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_monster.h"
#include "src/game/slg/slg_param.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/slg/sys/slg_savedata.h"

namespace {

constexpr int ID_MONSTER = 0x10000000;
// The three slot counts bound the loops that copy and search slots, so a slot beyond them is
// neither carried over on joining nor found by a search.
constexpr int EQUIP_SLOT_NUM = 10;
constexpr int SKILL_SLOT_NUM = 8;
constexpr int SPHERE_SLOT_NUM = 3;
constexpr int SKILL_LEVEL_MAX = 6;
constexpr int SKILL_MOVE = 26;
constexpr int SKILL_JUMP = 27;
constexpr int SKILL_MOVE2 = 32;
constexpr int SPHERE_WEEKDAY = 33;
constexpr int SPHERE_RESIST_SLEEP = 0x2B;
constexpr int EQUIP_STATUS_ATTRIBUTE = 0x10;
constexpr u32 EQUIP_FLAG_SHIELD = 0x800;
constexpr u32 EQUIP_FLAG_HEAVY_ARMOR = 0x20;
constexpr int CHARA_FLAG_DEAD = 0x200;

// A monster kind that stands for party characters, and those characters.
struct LevelConv {
    // Holds bit 28 plus the low 16 bits only, the form SlgData_ConvertRealCharaID produces; an id
    // with other bits set would never match.
    s32 monster_id;
    s32 chara_id;
    s32 chara_id2;   // 0 none
};
// No monster id occurs twice, which lets the search stop at its first match. The third row is the
// pattern for two characters: 0x100000A0 sets both 29 and 28.
const LevelConv level_conv_table[11] = {
    {0x1000009F, 20, 0}, {0x1000009E, 21, 0}, {0x100000A0, 29, 28}, {0x10000094, 30, 0},
    {0x10000095, 31, 0}, {0x10000096, 47, 42}, {0x100000A9, 48, 0}, {0x100000A6, 50, 0},
    {0x100000A7, 53, 0}, {0x100000A8, 54, 0}, {0x100000A1, 57, 0},
};

// Percent factors of the mount modifier per ride type 1..4 for strength,
// avoid, defence and speed; 0 leaves the parameter as it is.
struct RideMod {
    // A fraction in integers, so the product can be formed before the division. A den of 0 marks a
    // parameter the mount leaves alone and must be tested before dividing.
    int num, den;
};
// Rows are the ride type minus 1 and columns are the col values chosen in SlgData_GetParam, so
// neither can be reordered alone. 384/256 is a factor of 1.5.
const RideMod ride_mod[4][4] = {
    {{384, 256}, {70, 100}, {0, 0}, {110, 100}},
    {{384, 256}, {70, 100}, {130, 100}, {0, 0}},
    {{130, 100}, {130, 100}, {70, 100}, {130, 100}},
    {{130, 100}, {130, 100}, {90, 100}, {0, 0}},
};

// No id is rejected here: 0 counts as a character, and -1, having bit 28 set, counts as a monster.
// Callers for which such values mean nobody must test for them first.
inline bool IsMon(int id) { return (id & ID_MONSTER) != 0; }
inline bool IsChara(int id) { return !IsMon(id); }

// The mount of a fighter: a character's own record, a monster's unit slot 1.
int MountOf(int id) {
    // A monster's mount is looked up through its unit, while SlgData_GetRideOnChara reads the
    // monster's own record. The movement functions use this lookup; the parameter factors in
    // SlgData_GetParam use the other.
    if (IsChara(id)) return SlgData_GetRideOnChara(id);
    return SlgUnit_GetCharaID(SlgUnit_GetUnitIndexFromCharaID(id, 0), 1);
}

// The setter call is written as the argument for result, so it has finished before this body
// starts and both steps see the record with the setter's work done. HP is set to the maximum
// whatever result says, even if the setter reports a failure.
int SetEquipItemThen(int id, int result) {
    SlgData_DispShield(id);
    SlgData_InitHp(id);
    return result;
}

// A null item pointer gives false, so a slot without equipment data simply lacks the flag.
bool EquipFlag(int id, int pos, u32 flag) {
    const SLG_ITEM_EQUIP_DATA* e = SlgItem_GetEquipItemPointer(SlgData_GetEquipItem(id, pos));
    return e && (e->equip & flag);
}

}  // namespace

// ---- Ids ------------------------------------------------------------------------

int Slg_IsCharaID(int id_) { return IsChara(id_) ? 1 : 0; }
int Slg_IsMonsterID(int id_) { return IsMon(id_) ? 1 : 0; }
// Drops bits 16 to 27 of a monster id and keeps its kind: 0x1002009F becomes 0x1000009F. Character
// ids come back unchanged.
int SlgData_ConvertRealCharaID(int id_) { return IsMon(id_) ? ((id_ & 0xFFFF) | ID_MONSTER) : id_; }
int SlgData_GetDataID(int id_, int data_type) { return gSlgModelGetDataID(SlgData_GetModelIDNow(id_), data_type); }

// ---- Whole records ------------------------------------------------------------------

int SlgData_SetPreData(int id_, int level) {
    // An id of 0 has bit 28 clear and would otherwise be taken for a character.
    if (id_ == 0) return 0;
    // The level has no effect on a character; only the monster path below uses it.
    if (IsChara(id_)) return SlgChara_SetPreData(id_);
    const int r = SlgMonster_SetPreData(id_, level);
    // Also brings the characters this monster kind stands for to the same level; other kinds
    // change nothing here.
    SlgData_SetCharaOffsetLevel(id_, level);
    return r;
}

// Compares the reduced id, so every live copy of a kind finds the same row. Experience is 1000 per
// level counted from level 1: level 1 gives 0 and level 5 gives 4000. An id without a row, which
// includes any character id, leaves all records alone.
void SlgData_SetCharaOffsetLevel(int base_id_, int level) {
    const int real = SlgData_ConvertRealCharaID(base_id_);
    for (const LevelConv& row : level_conv_table) {
        if (row.monster_id != real) continue;
        SlgData_SetExp(row.chara_id, 1000 * level - 1000);
        if (row.chara_id2 != 0) SlgData_SetExp(row.chara_id2, 1000 * level - 1000);
        return;
    }
}

// Turns a monster fighting in the battle into a party character by copying its state field by
// field. The order matters: items before current HP, and base parameters before
// SlgParam_SetEquipAddParamAll. The monster's record is not cleared here, and the result is always
// 1.
int SlgData_JoinInPartyInBattle(int monster_id, int chara_id) {
    // Experience is rebuilt from the level because SlgData_GetExp gives 0 for a monster. Level 12
    // becomes 11000, so progress within the level is not carried over. The base parameters are
    // written later, so the monster's values are the ones that stay.
    SlgData_SetExp(chara_id, 1000 * SlgData_GetLevel(monster_id) - 1000);
    for (int i = 0; i < EQUIP_SLOT_NUM; i++) SlgData_SetEquipItem(chara_id, i, SlgData_GetEquipItem(monster_id, i));
    for (int i = 0; i < SKILL_SLOT_NUM; i++) {
        const int skill = SlgData_GetSkill(monster_id, i);
        SlgData_SetSkill(chara_id, skill, i);
        // The level is read without the equipment bonus because the items have already been
        // copied. With a base of 3 and an item adding 1, storing 4 would make
        // SlgData_GetSkillLevel count the item again and give 5.
        SlgData_SetSkillLevel(chara_id, skill, SlgData_GetSkillLevelNoEquipItem(monster_id, skill));
    }
    for (int i = 0; i < SPHERE_SLOT_NUM; i++) SlgData_SetEquipSphere(chara_id, i, SlgData_GetEquipSphere(monster_id, i));
    // SlgData_SetParamBase raises anything below 1, so a monster's base value of 0 arrives as 1.
    for (int p = 0; p < SLG_PARAM_NUM; p++) SlgData_SetParamBase(chara_id, p, SlgData_GetParamBase(monster_id, p));
    SlgParam_SetEquipAddParamAll(chara_id);
    // Must come after the item loop: each SlgData_SetEquipItem ends in SlgData_InitHp, which would
    // replace the monster's remaining HP with the character's maximum.
    SlgData_SetNowHpParam(chara_id, SlgData_GetNowHpParam(monster_id));
    for (int lv = 0; lv < 4; lv++) {
        // The maximum goes in before the count, so the count is not written against the
        // character's old maximum.
        SlgData_SetMagicCountMax(chara_id, lv, SlgData_GetMagicCountMaxPure(monster_id, lv));
        SlgData_SetMagicCount(chara_id, lv, SlgData_GetMagicCountPure(monster_id, lv));
    }
    SLGUNIT_STATUS* from = SlgData_GetStatusWork(monster_id);
    SLGUNIT_STATUS* to = SlgData_GetStatusWork(chara_id);
    // The status block is copied byte for byte, so SLGUNIT_STATUS has to stay a type that memcpy
    // may copy. If either record has no block, the copy is skipped and the join still succeeds.
    if (from && to) std::memcpy(to, from, sizeof *to);
    return 1;
}

// ---- Parameters and HP --------------------------------------------------------------------

int SlgData_SetParamBase(int id_, int param_id, int value) {
    // No base parameter is stored below 1: both 0 and -5 become 1. SlgData_SetParam applies the
    // same floor.
    if (value <= 0) value = 1;
    return IsMon(id_) ? SlgMonster_SetParamBase(id_, param_id, value) : SlgChara_SetParamBase(id_, param_id, value);
}
int SlgData_AddParamBase(int id_, int param_id, int value) {
    // The amount is passed on as given, so a negative one reaches the record; the floor of 1 in
    // SlgData_SetParamBase is not applied at this level.
    return IsMon(id_) ? SlgMonster_AddParamBase(id_, param_id, value) : SlgChara_AddParamBase(id_, param_id, value);
}
int SlgData_GetParamBase(int id_, int param_id) {
    return IsMon(id_) ? SlgMonster_GetParamBase(id_, param_id) : SlgChara_GetParamBase(id_, param_id);
}
int SlgData_SetParam(int id_, int param_id, int value) {
    if (value <= 0) value = 1;
    return IsMon(id_) ? SlgMonster_SetParam(id_, param_id, value) : SlgChara_SetParam(id_, param_id, value);
}

// Takes the record's value, finds the ride type of the mount and scales strength, avoid, defence
// or speed by one cell of ride_mod. Other parameters return unscaled. With ride type 2 a defence
// of 15 becomes 15 * 130 / 100 = 19, while speed stays as it is because its den is 0.
int SlgData_GetParam(int id_, int param_id) {
    const int v = IsMon(id_) ? SlgMonster_GetParam(id_, param_id) : SlgChara_GetParam(id_, param_id);
    const int t = SlgRide_GetRideCharaTypeFromRideCharaID(SlgData_GetRideOnChara(id_));
    int col;
    switch (param_id) {
    case SLG_PARAM_STR: col = 0; break;
    case SLG_PARAM_AVOID: col = 1; break;
    case SLG_PARAM_DEF: col = 2; break;
    case SLG_PARAM_SPEED: col = 3; break;
    default: return v;
    }
    // Keeps t - 1 within the four table rows; having no mount, or one of another type, gives the
    // plain value.
    if (t < SRIDE_CHARA_TYPE_NORMAL_UMA || t > SRIDE_CHARA_TYPE_ARMOR_OWL) return v;
    const RideMod m = ride_mod[t - 1][col];
    // Multiplying first keeps the fraction until the end, and the division then cuts it off: 9 at
    // 70/100 gives 6. Dividing first would turn every 70/100 into 0.
    return m.den ? v * m.num / m.den : v;
}

int SlgData_GetNowHpParam(int id_) { return IsMon(id_) ? SlgMonster_GetNowHpParam(id_) : SlgChara_GetNowHpParam(id_); }
int SlgData_SetNowHpParam(int id_, int hp) {
    return IsMon(id_) ? SlgMonster_SetNowHpParam(id_, hp) : SlgChara_SetNowHpParam(id_, hp);
}
// The HP parameter has no column in ride_mod, so the amount does not depend on the mount.
int SlgData_InitHp(int id_) { return SlgData_SetNowHpParam(id_, SlgData_GetParam(id_, SLG_PARAM_HP)); }
// The mount scales the strength part only. With weapon attack 30, strength 20 and ride type 1 the
// total is 30 + 20 * 384 / 256 = 60.
int SlgData_GetTotalAttack(int id_) { return SlgData_GetWeaponAttackNow(id_) + SlgData_GetParam(id_, SLG_PARAM_STR); }
// As with attack, equipment stays outside the mount's factor: equipment 10 and defence 20 on ride
// type 3 give 10 + 14 = 24.
int SlgData_GetTotalDefense(int id_) { return SlgData_GetEquipDefence(id_) + SlgData_GetParam(id_, SLG_PARAM_DEF); }
int SlgData_SetEquipDefence(int id_, int value) {
    return IsMon(id_) ? SlgMonster_SetEquipDefence(id_, value) : SlgChara_SetEquipDefence(id_, value);
}
int SlgData_GetEquipDefence(int id_) { return IsMon(id_) ? SlgMonster_GetEquipDefence(id_) : SlgChara_GetEquipDefence(id_); }
int SlgData_GetGrowType(int id_, int param_id) {
    return IsMon(id_) ? SlgMonster_GetGrowType(id_, param_id) : SlgChara_GetGrowType(id_, param_id);
}

int SlgData_GetResistStatus(int id_, int no) {
    // The sphere settles status 4 at 100 at once, without adding the monster's own value or the
    // equipment.
    if (no == 4 && SlgData_IsEquipSphere(id_, SPHERE_RESIST_SLEEP)) return 100;
    int r = IsMon(id_) ? SlgMonster_GetResistStatus(id_, no) : 0;
    // A mapping of 0 means no equipment status matches this number, so nothing is added. A
    // character starts from 0 and a monster from its own value; 30 plus 15 from items gives 45.
    // The sum is not capped here.
    const int e = SlgItem_RegistStatus2EquipItemStatusID(no);
    if (e != 0) r += SlgItem_GetEquipItemTotalParamPer(id_, e);
    return r;
}

// Characters have the same 20 for every attribute; only monsters look the attribute up.
int SlgData_GetMagicResist(int id_, int attribute) { return IsMon(id_) ? SlgMonster_GetMagicResist(id_, attribute) : 20; }

// ---- Experience ----------------------------------------------------------------------

int SlgData_SetExp(int id_, int exp) { return IsMon(id_) ? SlgMonster_SetExp(id_, exp) : SlgChara_SetExp(id_, exp); }
int SlgData_AddExp(int id_, int exp) { return IsMon(id_) ? SlgMonster_AddExp(id_, exp) : SlgChara_AddExp(id_, exp); }
// Monsters report 0 even though SlgData_SetExp and SlgData_AddExp do reach their records, so
// compare fighters by level instead.
int SlgData_GetExp(int id_) { return IsMon(id_) ? 0 : SlgChara_GetExp(id_); }
int SlgData_GetLevel(int id_) { return IsMon(id_) ? SlgMonster_GetLevel(id_) : SlgChara_GetLevel(id_); }

// ---- Weapon ----------------------------------------------------------------------------

int SlgData_GetWeaponType(int id_) { return IsMon(id_) ? SlgMonster_GetWeaponType(id_) : SlgChara_GetWeaponType(id_); }
int SlgData_GetWeaponAttack(int id_, int level) {
    return IsMon(id_) ? SlgMonster_GetWeaponAttack(id_, level) : SlgChara_GetWeaponAttack(id_, level);
}
int SlgData_GetWeaponAttackNow(int id_) {
    return IsMon(id_) ? SlgMonster_GetWeaponAttackNow(id_) : SlgChara_GetWeaponAttackNow(id_);
}
int SlgData_SetWeaponLv(int id_, int level) {
    return IsMon(id_) ? SlgMonster_SetWeaponLv(id_, level) : SlgChara_SetWeaponLv(id_, level);
}
int SlgData_GetWeaponLv(int id_) { return IsMon(id_) ? SlgMonster_GetWeaponLv(id_) : SlgChara_GetWeaponLv(id_); }
int SlgData_GetWeaponName(int id_, int level) {
    // The level selects the name only for a character; a monster ignores it.
    return IsMon(id_) ? SlgMonster_GetWeaponNameID(id_) : SlgChara_GetWeaponName(id_, level);
}
int SlgData_GetAttackArea(int id_) { return IsMon(id_) ? SlgMonster_GetAttackArea(id_) : SlgChara_GetAttackArea(id_); }

// ---- Model and looks ---------------------------------------------------------------------------

int SlgData_GetModelID(int id_, int model_no) {
    return IsMon(id_) ? SlgMonster_GetModelID(id_) : SlgChara_GetModelID(id_, model_no);
}
int SlgData_GetModelIDNow(int id_) { return IsMon(id_) ? SlgMonster_GetModelID(id_) : SlgChara_GetModelIDNow(id_); }
// A monster acts as if it had a single model: type 0, a count of 1, and a SlgData_SetModelType
// that does nothing.
int SlgData_GetModelType(int id_) { return IsMon(id_) ? 0 : SlgChara_GetModelType(id_); }
void SlgData_SetModelType(int id_, int model_no) {
    if (IsChara(id_)) SlgChara_SetModelType(id_, model_no);
}
int SlgData_GetModelTypeNums(int id_) { return IsMon(id_) ? 1 : SlgChara_GetModelTypeNums(id_); }
int SlgData_GetModelHeight(int id_) { return IsMon(id_) ? SlgMonster_GetModelHeight(id_) : SlgChara_GetModelHeight(id_); }

float SlgData_GetBaseModelScale(int id_) {
    if (IsMon(id_)) return SlgMonster_GetBaseModelScale(id_);
    // Bit 4 of a character's flags shrinks the model to 65 percent; a monster takes its scale from
    // its own record.
    return SlgData_GetBflagsNo(id_, 4) ? 0.65f : 1.0f;
}

int SlgData_GetFaceTexID(int id_, int face_id) {
    return IsMon(id_) ? SlgMonster_GetFaceTexID(id_, face_id) : SlgChara_GetFaceTexID(id_, face_id);
}
int SlgData_GetSizeType(int id_) { return IsMon(id_) ? SlgMonster_GetSizeType(id_) : 0; }
int SlgData_GetOld(int id_) { return IsMon(id_) ? SlgMonster_GetOld(id_) : SlgChara_GetOld(id_); }
int SlgData_GetGenderType(int id_) { return IsMon(id_) ? -1 : SlgChara_GetGengerType(id_); }
int SlgData_GetStarNameID(int id_) { return IsMon(id_) ? -1 : SlgChara_GetStarNameID(id_); }

int SlgData_GetCharaNameID(int id_) {
    // Only the local id is swapped, and only to look up the name, so the fighter itself is
    // unaffected. The swap needs an active battle and an event status other than 1. Character 76
    // is renamed throughout stage 2000, but character 6 only until stage 14000 has its clear flag;
    // playing it again shows the usual name.
    if (SlgMain_IsActive() && gEventGetEventStatus() != 1) {
        const int stage = SlgGameWork_GetStageID();
        if (id_ == 76 && stage == 2000) id_ = 141;
        else if (id_ == 6 && stage == 14000 && !SlgStage_CheckClearFlag(14000)) id_ = 142;
    }
    return IsMon(id_) ? SlgMonster_GetMonsterNameID(id_) : SlgChara_GetCharaNameID(id_);
}

int SlgData_GetCharaNameType(int id_) { return IsMon(id_) ? 5 : 4; }
int SlgData_GetSerifuMsgID(int id_, int msg_type) { return IsMon(id_) ? 0 : SlgChara_GetSerifuMsgID(id_, msg_type); }
int SlgData_GetDeadSerifuMsgID(int id_, int is_dead) {
    return IsMon(id_) ? SlgMonster_GetDeadSerifuMsgID(id_) : SlgChara_GetDeadSerifuMsgID(id_, is_dead);
}

int SlgData_CheckZavTrauma(int id_, int target_id_) {
    // Only character 1 can be affected. The target is matched by the model it shows now, not by
    // its id, so a character and a monster are treated alike. Even a listed model gives 0 while
    // flag 40 is 0.
    if (id_ != 1) return 0;
    switch (SlgData_GetModelIDNow(target_id_)) {
    case 72: case 89: case 90: case 162: case 163: case 183: case 221: case 253: case 254: case 263: case 276:
        return static_cast<int>(gFlagGetValue(40));
    default:
        return 0;
    }
}

// Unlike SlgData_CheckZavTrauma this depends on neither a target nor a flag: character 85 is
// affected for the whole of stage 4000.
int SlgData_CheckChildZavTrauma(int id_) { return id_ == 85 && SlgGameWork_GetStageID() == 4000 ? 1 : 0; }

// ---- Element and anger -------------------------------------------------------------------------

int SlgData_GetHaveAttribute(int id_) {
    // Sources are tried from strongest to weakest: a status on the unit, the weekday sphere, the
    // equipment, then the record. A fighter without a unit has a negative index, which must be
    // ruled out before the status is read.
    const int unit = SlgUnit_GetUnitIndexFromCharaID(id_, 0);
    if (unit >= 0 && SlgUnit_CheckStatus(unit, SLG_STATUS_MASK_ATR)) return SlgUnit_GetStatusAttribute(unit);
    // The stored week value is returned directly as the element, so the two must share their
    // numbering. It is returned even when 0, without falling through to the equipment.
    if (SlgData_IsEquipSphere(id_, SPHERE_WEEKDAY)) return SlgSavedataGetWorldmap()->week;
    // The lowest slot with an element wins: with elements on slots 2 and 5, slot 2 decides. An
    // item that converts to 0 is passed over.
    for (int i = 0; i < EQUIP_SLOT_NUM; i++) {
        const int param = SlgItem_GetEquipItemStatusParam(SlgData_GetEquipItem(id_, i), EQUIP_STATUS_ATTRIBUTE);
        const int atr = SlgItem_EquipItemStatusParamID2Atr(param);
        if (atr != 0) return atr;
    }
    return IsMon(id_) ? SlgMonster_GetHaveAttribute(id_) : SlgChara_GetHaveAttribute(id_);
}

// For a character nothing is stored and the result is 0.
int SlgData_SetHaveAttribute(int id_, int attribute) { return IsMon(id_) ? SlgMonster_SetHaveAttribute(id_, attribute) : 0; }
int SlgData_GetAngryType(int id_) { return IsMon(id_) ? SlgMonster_GetAngryType(id_) : SlgChara_GetAngryType(id_); }

// ---- Equipment -------------------------------------------------------------------------------

int SlgData_GetEquipItem(int id_, int equip_pos) {
    return IsMon(id_) ? SlgMonster_GetEquipItem(id_, equip_pos) : SlgChara_GetEquipItem(id_, equip_pos);
}
int SlgData_SetEquipItem(int id_, int equip_pos, int item_id) {
    // Current HP is reset by the shared tail on every call, so a caller that wants to keep it must
    // save it first and write it back afterwards.
    return SetEquipItemThen(id_, IsMon(id_) ? SlgMonster_SetEquipItem(id_, equip_pos, item_id)
                                            : SlgChara_SetEquipItem(id_, equip_pos, item_id));
}
int SlgData_SetEquipItemNoEfct(int id_, int equip_pos, int item_id) {
    // Even this variant goes through the shared tail, so the shield display and current HP still
    // change.
    return SetEquipItemThen(id_, IsMon(id_) ? SlgMonster_SetEquipItemNoEfct(id_, equip_pos, item_id)
                                            : SlgChara_SetEquipItemNoEfct(id_, equip_pos, item_id));
}
int SlgData_SetEquipItemForce(int id_, int equip_pos, int item_id) {
    // Monsters have no forced setter; the ordinary one serves them in both cases.
    return SetEquipItemThen(id_, IsMon(id_) ? SlgMonster_SetEquipItem(id_, equip_pos, item_id)
                                            : SlgChara_SetEquipItemForce(id_, equip_pos, item_id));
}
// Empties the slot by writing item 0. It updates the shield directly instead of using
// SetEquipItemThen, so taking away a used item does not trigger the HP reset.
int SlgData_RemoveUseItem(int id_, int equip_pos) {
    const int r = IsMon(id_) ? SlgMonster_SetEquipItem(id_, equip_pos, 0) : SlgChara_SetEquipItem(id_, equip_pos, 0);
    SlgData_DispShield(id_);
    return r;
}
// A monster accepts any item in any slot. For characters this check and
// SlgData_CheckEquipItemCharaType differ only in the last argument passed on.
int SlgData_CheckEquipItem(int id_, int equip_pos, int item_id) {
    return IsMon(id_) ? 1 : SlgChara_CheckEquipItem(id_, equip_pos, item_id, 1);
}
int SlgData_CheckEquipItemCharaType(int id_, int equip_pos, int item_id) {
    return IsMon(id_) ? 1 : SlgChara_CheckEquipItem(id_, equip_pos, item_id, 0);
}
int SlgData_GetEquipType(int id_, int equip_pos) { return IsMon(id_) ? -1 : SlgChara_GetEquipType(id_, equip_pos); }
// The shield bit is looked for in slot 1 only and the heavy armour bit in slot 0 only; the same
// item in another slot does not count.
int SlgData_IsEquipShield(int id_) { return EquipFlag(id_, 1, EQUIP_FLAG_SHIELD) ? 1 : 0; }
int SlgData_IsEquipHeavyArmor(int id_) { return EquipFlag(id_, 0, EQUIP_FLAG_HEAVY_ARMOR) ? 1 : 0; }

// Works out the display again from what slot 1 holds now, so it has to run after the slot has been
// written. Outside a battle, or for a fighter without a model object, it does nothing, which lets
// the item setters call it unconditionally.
void SlgData_DispShield(int id_) {
    if (!SlgMain_IsActive()) return;
    if (SubCharacter* scp = SlgUnit_GetSCPFromCharaID(id_)) SCSetShieldDisp(scp, SlgData_IsEquipShield(id_));
}

// ---- Spheres and magic counts ---------------------------------------------------------------------

int SlgData_GetEquipSphere(int id_, int equip_pos) {
    return IsMon(id_) ? SlgMonster_GetEquipSphere(id_, equip_pos) : SlgChara_GetEquipSphere(id_, equip_pos);
}
int SlgData_SetEquipSphere(int id_, int equip_pos, int sphere_id) {
    return IsMon(id_) ? SlgMonster_SetEquipSphere(id_, equip_pos, sphere_id)
                      : SlgChara_SetEquipSphere(id_, equip_pos, sphere_id);
}
int SlgData_SetEquipSphereForce(int id_, int equip_pos, int sphere_id) {
    return IsMon(id_) ? SlgMonster_SetEquipSphere(id_, equip_pos, sphere_id)
                      : SlgChara_SetEquipSphereForce(id_, equip_pos, sphere_id);
}
int SlgData_CheckEquipSphere(int id_, int equip_pos, int sphere_id) {
    return IsMon(id_) ? 1 : SlgChara_CheckEquipSphere(id_, equip_pos, sphere_id);
}
int SlgData_CheckEquipSphereParam(int id_, int equip_pos) {
    return IsMon(id_) ? 1 : SlgChara_CheckEquipSphereParam(id_, equip_pos);
}
int SlgData_IsEquipSphere(int id_, int sphere_id) {
    for (int i = 0; i < SPHERE_SLOT_NUM; i++)
        if (SlgData_GetEquipSphere(id_, i) == sphere_id) return 1;
    return 0;
}
int SlgData_SetMagicCountMax(int id_, int magic_lv, int count) {
    return IsMon(id_) ? SlgMonster_SetMagicCountMax(id_, magic_lv, count) : SlgChara_SetMagicCountMax(id_, magic_lv, count);
}
int SlgData_GetMagicCountMax(int id_, int magic_lv) {
    return IsMon(id_) ? SlgMonster_GetMagicCountMax(id_, magic_lv) : SlgChara_GetMagicCountMax(id_, magic_lv);
}
// Gives exactly what SlgData_GetMagicCountMax gives. If a bonus were ever added there, it would
// come through here too, and SlgData_JoinInPartyInBattle would store it in the character's record.
int SlgData_GetMagicCountMaxPure(int id_, int magic_lv) { return SlgData_GetMagicCountMax(id_, magic_lv); }
int SlgData_SetMagicCount(int id_, int magic_lv, int count) {
    return IsMon(id_) ? SlgMonster_SetMagicCount(id_, magic_lv, count) : SlgChara_SetMagicCount(id_, magic_lv, count);
}
int SlgData_GetMagicCount(int id_, int magic_lv) {
    return IsMon(id_) ? SlgMonster_GetMagicCount(id_, magic_lv) : SlgChara_GetMagicCount(id_, magic_lv);
}
int SlgData_GetMagicCountPure(int id_, int magic_lv) { return SlgData_GetMagicCount(id_, magic_lv); }

// ---- Skills -------------------------------------------------------------------------------------

int SlgData_SetSkill(int id_, int skill, int pos) {
    return IsMon(id_) ? SlgMonster_SetSkill(id_, skill, pos) : SlgChara_SetSkill(id_, skill, pos);
}
int SlgData_SetSkillForce(int id_, int skill, int pos) {
    return IsMon(id_) ? SlgMonster_SetSkill(id_, skill, pos) : SlgChara_SetSkillForce(id_, skill, pos);
}
int SlgData_GetSkill(int id_, int pos) { return IsMon(id_) ? SlgMonster_GetSkill(id_, pos) : SlgChara_GetSkill(id_, pos); }
int SlgData_SetSkillLevel(int id_, int skill, int level) {
    return IsMon(id_) ? SlgMonster_SetSkillLevel(id_, skill, level) : SlgChara_SetSkillLevel(id_, skill, level);
}
int SlgData_GetSkillLevelNoEquipItem(int id_, int skill) {
    return IsMon(id_) ? SlgMonster_GetSkillLevel(id_, skill) : SlgChara_GetSkillLevel(id_, skill);
}

// Equipment can change a skill but not grant one, as a base of 0 returns before the bonus is read.
// A base of 5 with a bonus of 2 is cut from 7 to 6, and a base of 1 with -3 is lifted back to 1.
int SlgData_GetSkillLevel(int id_, int skill) {
    const int base = SlgData_GetSkillLevelNoEquipItem(id_, skill);
    if (base == 0) return 0;
    int level = base + SlgItem_GetEquipItemStatusSkillLv(id_, skill);
    if (level <= 0) level = 1;
    if (level > SKILL_LEVEL_MAX) level = SKILL_LEVEL_MAX;
    return level;
}

// The skill counts only while it sits in one of the eight slots; having a level in it is not
// enough. A skill that is not set gives 0, so callers can add the result without asking first.
int SlgData_GetSkillParam(int id_, int skill_id, int param_type) {
    bool held = false;
    for (int i = 0; i < SKILL_SLOT_NUM && !held; i++) held = SlgData_GetSkill(id_, i) == skill_id;
    if (!held) return 0;
    // Skills 26 and 27 are read at level 1 whatever their level or equipment bonus. Skill 32 is
    // not exempt and follows its current level.
    const int level = (skill_id == SKILL_MOVE || skill_id == SKILL_JUMP) ? 1 : SlgData_GetSkillLevel(id_, skill_id);
    return SlgSkill_GetParam(skill_id, level, param_type);
}

int SlgData_CheckSkillFlag(int id_, int pos, int flag) { return IsMon(id_) ? 0 : SlgChara_CheckSkillFlag(id_, pos, flag); }
int SlgData_GetSkillGrowType(int id_, int skill) { return IsMon(id_) ? 0 : SlgChara_GetSkillGrowType(id_, skill); }
int SlgData_CheckEquipSkill(int id_, int skill, int pos) { return IsMon(id_) ? 1 : SlgChara_CheckEquipSkill(id_, skill, pos); }
// The 8 for monsters equals SKILL_SLOT_NUM and has to change together with it.
int SlgData_GetEquipSkillNums(int id_) { return IsMon(id_) ? 8 : SlgChara_GetEquipSkillNums(id_); }

// ---- Movement -----------------------------------------------------------------------------------

int SlgData_GetMovePowerBase(int id_) { return IsMon(id_) ? SlgMonster_GetMovePower(id_) : SlgChara_GetMovePower(id_); }
int SlgData_GetHeightMovePowerBase(int id_) {
    return IsMon(id_) ? SlgMonster_GetHeightMovePower(id_) : SlgChara_GetHeightMovePower(id_);
}

// Adds up the fighter's own base, its movement skills and the mount's base. With 5, a skill worth
// 1 and a mount of 3 the result is 9.
int SlgData_GetMovePower(int id_) {
    const int mount = MountOf(id_);
    int mp = SlgData_GetMovePowerBase(id_);
    // Skill bonuses need the battle or support flag; without either, only the base values count.
    if (SlgData_IsBattle(id_) || SlgData_IsSupport(id_))
        mp += SlgData_GetSkillParam(id_, SKILL_MOVE, 0) + SlgData_GetSkillParam(id_, SKILL_MOVE2, 0);
    // Zero and negative ids mean no mount. The mount gives only its plain movement power; its own
    // skills are not consulted.
    if (mount > 0) mp += IsMon(mount) ? SlgMonster_GetMovePower(mount) : SlgChara_GetMovePower(mount);
    return mp;
}

int SlgData_GetHeightMovePower(int id_) {
    const int h = SlgData_GetHeightMovePowerBase(id_);
    // A mount replaces the fighter's own jump height instead of adding to it: 1 on SRIDE_TYPE_UMA
    // and SLG_JPOWER_AIR on SRIDE_TYPE_OWL.
    switch (SlgRide_GetRideTypeFromRideCharaID(MountOf(id_))) {
    case SRIDE_TYPE_UMA: return 1;
    case SRIDE_TYPE_OWL: return SLG_JPOWER_AIR;
    // Skill 27 helps only a base below 3: a base of 2 with a bonus of 1 gives 3, while a base of 3
    // stays 3. Unlike in SlgData_GetMovePower, no battle or support flag is needed.
    default: return h < 3 ? h + SlgData_GetSkillParam(id_, SKILL_JUMP, 0) : h;
    }
}

int SlgData_SetRideOnChara(int id_, int ride_id_) {
    if (IsChara(id_)) return SlgChara_SetRideOnChara(id_, ride_id_);
    // A monster without the battle flag is refused with -1 and its record is left alone; a
    // character can be given a mount at any time.
    return SlgData_IsBattle(id_) ? SlgMonster_SetRideOnChara(id_, ride_id_) : -1;
}
int SlgData_GetRideOnChara(int id_) { return IsMon(id_) ? SlgMonster_GetRideOnChara(id_) : SlgChara_GetRideOnChara(id_); }

// ---- Flags and membership -----------------------------------------------------------------------

int SlgData_GetBflagsNo(int id_, int mask) { return IsMon(id_) ? 0 : SlgChara_GetBflagsNo(id_, mask); }
int SlgData_IsBattle(int id_) { return IsMon(id_) ? SlgMonster_CheckFlag(id_, 1) : SlgChara_GetBflagsNo(id_, 1); }
int SlgData_IsSupport(int id_) { return IsMon(id_) ? SlgMonster_CheckFlag(id_, 2) : SlgChara_GetBflagsNo(id_, 2); }
// The two kinds keep this flag at different bits, 0x40 for monsters and 0x10 for characters. For a
// monster 0x10 is the bit read by SlgData_IsEnableAway, so the masks cannot be merged.
int SlgData_IsNoDeadFlag(int id_) { return IsMon(id_) ? SlgMonster_CheckFlag(id_, 0x40) : SlgChara_GetBflagsNo(id_, 0x10); }
// The monster's bit forbids leaving, hence the inverted test; characters may always leave.
int SlgData_IsEnableAway(int id_) { return IsMon(id_) ? (SlgMonster_CheckFlag(id_, 0x10) == 0 ? 1 : 0) : 1; }
int SlgData_IsDispStageCamera(int id_) { return IsMon(id_) ? SlgMonster_CheckFlag(id_, 0x20) : 0; }
int SlgData_IsInvalidDir(int id_) { return IsMon(id_) ? SlgMonster_CheckFlag(id_, 0x80) : 0; }

// Concerns characters only; a monster always gives 0, so its defeat has to be read elsewhere.
// Either a nonzero dead type or the flag is enough, so bringing a character back means clearing
// both.
int SlgData_IsDead(int id_) {
    if (IsMon(id_)) return 0;
    return SlgData_GetDeadType(id_) != 0 || SlgData_CheckCharaFlag(id_, CHARA_FLAG_DEAD) ? 1 : 0;
}

int SlgData_SetCharaFlag(int id_, int flag, int onoff) { return IsMon(id_) ? 0 : SlgChara_SetFlag(id_, flag, onoff); }
int SlgData_CheckCharaFlag(int id_, int flag) { return IsMon(id_) ? 0 : SlgChara_CheckFlag(id_, flag); }
int SlgData_CheckTypeFlag(int id_, int flag) { return IsMon(id_) ? SlgMonster_CheckTypeFlag(id_, flag) : 0; }
void SlgData_SetDeadType(int id_, int type_) {
    // The type is narrowed to 8 bits, so it has to fit -128 to 127: 256 would be stored as 0 and
    // read back as not dead. Stage and map below are narrowed to 16 bits, which holds a stage id
    // such as 14000.
    if (IsChara(id_)) SlgChara_SetDeadType(id_, static_cast<s8>(type_));
}
int SlgData_GetDeadType(int id_) { return IsMon(id_) ? 0 : SlgChara_GetDeadType(id_); }
void SlgData_SetDeadStage(int id_, int stage) {
    if (IsChara(id_)) SlgChara_SetDeadStage(id_, static_cast<s16>(stage));
}
int SlgData_GetDeadStage(int id_) { return IsMon(id_) ? 0 : SlgChara_GetDeadStage(id_); }
void SlgData_SetDeadMap(int id_, int map) {
    if (IsChara(id_)) SlgChara_SetDeadMap(id_, static_cast<s16>(map));
}
int SlgData_GetDeadMap(int id_) { return IsMon(id_) ? 0 : SlgChara_GetDeadMap(id_); }
// Hands out a pointer through which the record itself can be written, as
// SlgData_JoinInPartyInBattle does. Test it for null as done there.
SLGUNIT_STATUS* SlgData_GetStatusWork(int id_) {
    return IsMon(id_) ? SlgMonster_GetStatusWork(id_) : SlgChara_GetStatusWork(id_);
}

// ---- Unite and leave points ---------------------------------------------------------------------

int SlgData_GetUnitePoint(int id_, int no) { return IsMon(id_) ? 0 : SlgChara_GetUnitePoint(id_, no); }
int SlgData_SetUnitePoint(int id_, int no, int value) { return IsMon(id_) ? 0 : SlgChara_SetUnitePoint(id_, no, value); }
int SlgData_GetLeavePoint(int id_) { return IsMon(id_) ? 0 : SlgChara_GetLeavePoint(id_); }
int SlgData_SetLeavePoint(int id_, int value) { return IsMon(id_) ? 0 : SlgChara_SetLeavePoint(id_, value); }

// ---- Affection ------------------------------------------------------------------------------------

int SlgData_GetLoveCharaID(int id_, int pos) { return IsMon(id_) ? 0 : SlgChara_GetLoveCharaID(id_, pos); }
int SlgData_GetLovePoint(int id_, int love_chara) {
    // Both ids are checked, because a monster on either side must not reach the character records;
    // the pair then counts as having 0 points.
    return IsChara(id_) && IsChara(love_chara) ? SlgChara_GetLovePoint(id_, love_chara) : 0;
}
int SlgData_SetLovePoint(int id_, int love_chara, int value) {
    return IsChara(id_) && IsChara(love_chara) ? SlgChara_SetLovePoint(id_, love_chara, value) : 0;
}
int SlgData_GetLoveLevel(int id_, int love_chara) {
    // A pair with a monster gives -1 here, not the 0 its neighbours return, so a caller should
    // check for a negative value before using the level.
    return IsChara(id_) && IsChara(love_chara) ? SlgChara_GetLoveLevel(id_, love_chara) : -1;
}
int SlgData_SetLoveLevel(int id_, int love_chara, int level) {
    return IsChara(id_) && IsChara(love_chara) ? SlgChara_SetLoveLevel(id_, love_chara, level) : 0;
}
int SlgData_GetTalkEventID(int id_, int love_chara, int love_level) {
    return IsChara(id_) && IsChara(love_chara) ? SlgChara_GetTalkEventID(id_, love_chara, love_level) : 0;
}
int SlgData_SetTalkEndFlag(int id_, int love_chara, int onoff) {
    return IsChara(id_) && IsChara(love_chara) ? SlgChara_SetTalkEndFlag(id_, love_chara, onoff) : 0;
}
int SlgData_CheckTalkEndFlag(int id_, int love_chara) {
    return IsChara(id_) && IsChara(love_chara) ? SlgChara_CheckTalkEndFlag(id_, love_chara) : 0;
}

// ---- Monster drops, steals, special attacks and groups ----------------------------------------------

int SlgData_GetDeadMonsterID(int id_) { return IsMon(id_) ? SlgMonster_GetDeadMonsterID(id_) : 0; }
int SlgData_GetSPAttackID(int id_, int no) { return IsMon(id_) ? SlgMonster_GetSPAttackID(id_, no) : 0; }
int SlgData_GetSPAttackCount(int id_, int no) { return IsMon(id_) ? SlgMonster_GetSPAttackCount(id_, no) : 0; }
int SlgData_GetSPAttackCountMax(int id_, int no) { return IsMon(id_) ? SlgMonster_GetSPAttackCountMax(id_, no) : 0; }
int SlgData_DecSPAttackCount(int id_, int no) { return IsMon(id_) ? SlgMonster_DecSPAttackCount(id_, no) : 0; }
int SlgData_GetSPAttackProbability(int id_, int no) {
    return IsMon(id_) ? SlgMonster_GetSPAttackProbability(id_, no) : 0;
}
int SlgData_GetAttackAddStatus(int id_, int status) { return IsMon(id_) ? SlgMonster_GetAttackAddStatus(id_, status) : 0; }
int SlgData_GetDropItemID(int id_, int no) { return IsMon(id_) ? SlgMonster_GetDropItemID(id_, no) : 0; }
int SlgData_GetDropItemNums(int id_, int no) { return IsMon(id_) ? SlgMonster_GetDropItemNums(id_, no) : 0; }
int SlgData_GetDropItemProbability(int id_, int no) {
    return IsMon(id_) ? SlgMonster_GetDropItemProbability(id_, no) : 0;
}
int SlgData_GetStealItemID(int id_, int no) { return IsMon(id_) ? SlgMonster_GetStealItemID(id_, no) : 0; }
int SlgData_GetStealItemNums(int id_, int no) { return IsMon(id_) ? SlgMonster_GetStealItemNums(id_, no) : 0; }
int SlgData_GetStealItemProbability(int id_, int no) {
    return IsMon(id_) ? SlgMonster_GetStealItemProbability(id_, no) : 0;
}
int SlgData_SetDropItemData(int id_, int no, int item_id, int nums, int probability) {
    // Setters for drop and steal data answer -1 for a character and store nothing.
    return IsMon(id_) ? SlgMonster_SetDropItemData(id_, no, item_id, nums, probability) : -1;
}
int SlgData_SetStealItemData(int id_, int no, int item_id, int nums, int probability) {
    return IsMon(id_) ? SlgMonster_SetStealItemData(id_, no, item_id, nums, probability) : -1;
}
int SlgData_SetStealItemFlag(int id_, int no, int onoff) { return IsMon(id_) ? SlgMonster_SetStealItemFlag(id_, no, onoff) : -1; }
// For a character the answer is -1, which a plain truth test would take as set; compare with the
// expected value instead.
int SlgData_CheckStealItemFlag(int id_, int no) { return IsMon(id_) ? SlgMonster_CheckStealItemFlag(id_, no) : -1; }
int SlgData_GetDropPotch(int id_) { return IsMon(id_) ? SlgMonster_GetDropPotch(id_) : 0; }
int SlgData_GetDropSkillPoint(int id_) { return IsMon(id_) ? SlgMonster_GetDropSkillPoint(id_) : 0; }
// A character has no group and gives -1, which stays distinct from a group index of 0.
int SlgData_GetGroupIndex(int id_) { return IsMon(id_) ? SlgMonster_GetGroupIndex(id_) : -1; }
int SlgData_SetGroupIndex(int id_, int group_index) { return IsMon(id_) ? SlgMonster_SetGroupIndex(id_, group_index) : -1; }
