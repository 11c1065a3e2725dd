/*
 * Answers which effect a blow's mark uses and which rotate type turns it, from the attacker, the
 * mark type and the number of the hit. Normal and critical marks go through by_attacker to the
 * character or monster functions, which choose by weapon type, by a per-hit sequence or by a
 * cycling list; other mark types have fixed answers. Monster effect lookups step counters that all
 * monsters share, so their answer can depend on earlier calls, while the rotate lookups change
 * nothing. An effect ID of 0 means no mark.
 */
#include "src/game/slg/slg_bashi_mark_data.h"

#include "src/game/efct/slg/slg_chara_efct_data.h"
#include "src/game/slg/slg_data.h"

namespace {

constexpr int fullGuradBashiDarID = 47100;
constexpr int paringBashiDarID = 54334;
constexpr int umaBashiDarID = 50266;
constexpr int birdBashiDarID = 50268;
constexpr int umaCriticalBashiDarID = 50272;
constexpr int birdCriticalBashiDarID = 50270;
constexpr int shieldDefenceBashiDarID = 47102;
constexpr int narcyBashiDarID = 58799;
constexpr int spiningShieldBashiDarID = 47104;
constexpr int stealBashiDarID = 58705;
constexpr int stealMissBashiDarID = 14918;

// Type 4 turns the attacker's matrix by a fixed 90 degrees about X, so these marks do not depend
// on the swing.
constexpr int kRotateFixed = 4;
constexpr int kMonsterKindBit = 0x10000000;

// Indexed by the mark type minus SLG_BASHI_TYPE_ADD_EFFECT. The last two entries are 0 and show no
// mark.
const int slgAddEffectBashiDataTable[7] = {54399, 54406, 54402, 54409, 54412, 0, 0};

// This table and the three after it are indexed by weapon type, 0 to 16, one for each pairing of
// character or monster with normal or critical. Weapon type 7 gives 11118 for a character's normal
// blow, 48599 for a monster's, and 11120 for a critical by either.
const int slgNormalBashiDataTable[SLG_BASHI_WEAPON_TYPE_NUM] = {
    51622, 51622, 11662, 51622, 58757, 54728, 54728, 11118, 11356, 53937, 53937, 11114, 11114, 53937, 11670, 58757, 51622};
const int slgCriticalBashiDataTable[SLG_BASHI_WEAPON_TYPE_NUM] = {
    54123, 54123, 11665, 54123, 58760, 54731, 54731, 11120, 11359, 53940, 53940, 11116, 11116, 53940, 11673, 58760, 54123};
const int slgMonsterNormalBashiDataTable[SLG_BASHI_WEAPON_TYPE_NUM] = {
    48557, 48557, 11662, 48557, 48583, 54728, 54728, 48599, 48602, 48611, 48611, 11114, 11114, 48611, 11670, 48583, 51622};
const int slgMonsterCriticalBashiDataTable[SLG_BASHI_WEAPON_TYPE_NUM] = {
    54123, 54123, 11665, 54123, 48586, 54731, 54731, 11120, 48605, 48608, 48608, 11116, 11116, 48608, 11673, 48586, 54123};

// One list fills all four rotate tables, so a critical turns like a normal blow of the same weapon
// type. An edit here changes characters and monsters together.
#define SLG_BASHI_ROTATE_TABLE {2, 0, 0, 0, 0, 0, 0, 0, 4, 3, 0, 2, 2, 3, 0, 0, 0}
const int slgNormalBashiRotateTypeTable[SLG_BASHI_WEAPON_TYPE_NUM] = SLG_BASHI_ROTATE_TABLE;
const int slgCriticalBashiRotateTypeTable[SLG_BASHI_WEAPON_TYPE_NUM] = SLG_BASHI_ROTATE_TABLE;
const int slgMonsterNormalBashiRotateTypeTable[SLG_BASHI_WEAPON_TYPE_NUM] = SLG_BASHI_ROTATE_TABLE;
const int slgMonsterCriticalBashiRotateTypeTable[SLG_BASHI_WEAPON_TYPE_NUM] = SLG_BASHI_ROTATE_TABLE;
#undef SLG_BASHI_ROTATE_TABLE

// Five weapon types, five rotate types, the count in use.
const int slglin0NormalBashiType[11] = {8, 3, 8, 0, 0, 4, 0, 5, 0, 0, 3};
const int slgdri0NormalBashiType[11] = {13, 13, 13, 0, 0, 6, 3, 4, 0, 0, 3};
const int slgnre0NormalBashiType[11] = {13, 13, 13, 0, 0, 6, 3, 3, 0, 0, 3};
const int slgbsk0NormalBashiType[11] = {8, 3, 3, 0, 0, 4, 0, 0, 0, 0, 3};
const int slgshr0NormalBashiType[11] = {3, 3, 8, 0, 0, 3, 0, 4, 0, 0, 3};
const int slgPlebNormalBashiType[11] = {8, 3, 8, 0, 0, 4, 0, 5, 0, 0, 3};
const int slgChoNormalBashiType[11] = {8, 3, 3, 0, 0, 4, 0, 0, 0, 0, 3};

// Five effect entries, five rotate types, the count in use.
const int slgMonsterBashiMarkDarIDTable[2][11] = {
    {54328, 11331, 11334, 11337, 0, 0, 0, 0, 0, 0, 4},
    {8584, 8584, 8584, 0, 0, 0, 0, 0, 0, 0, 3},
};
const int slgMonsterCriticalBashiMarkDarIDTable[2][11] = {
    {54331, 54331, 54331, 0, 0, 0, 0, 0, 0, 0, 3},
    {8584, 8584, 8584, 0, 0, 0, 0, 0, 0, 0, 3},
};

// Shared by all monsters and both list rows, so a cycle begun by one monster goes on with the
// next. Normal and critical blows count separately.
int monsterBashiCounter = 0;
int monsterCBashiCounter = 0;

// Entry (count mod n) of a sequence; negative counts wrap as positive ones.
int seq_index(const int* seq, int count) {
    const int n = seq[10];
    // The remainder takes the sign of count in C++: for -1 and n = 3 it is -1, adding 3 gives 2,
    // and the second remainder brings sums of 3 or more back into range.
    return ((count % n) + n) % n;
}
int seq_weapon(const int* seq, int count) { return seq[seq_index(seq, count)]; }
int seq_rotate(const int* seq, int count) { return seq[5 + seq_index(seq, count)]; }

// The sequence a character's blows follow; null for one weapon type.
const int* chara_sequence(int charaID) {
    switch (charaID) {
    case 10:
    case 30: return slgbsk0NormalBashiType;
    case 15: return slgdri0NormalBashiType;
    case 16: return slgnre0NormalBashiType;
    case 28:
    case 29: return slgshr0NormalBashiType;
    case 42:
    case 46:
    case 56: return slglin0NormalBashiType;
    default: return nullptr;
    }
}

// Outside the table the answer is 0, which means no mark for an effect ID and rotate type 0 for a
// rotation.
int by_weapon(const int* table, int weapon) {
    return weapon >= 0 && weapon < SLG_BASHI_WEAPON_TYPE_NUM ? table[weapon] : 0;
}

// The characters named here keep one effect for every hit; the others go by the weapon type of
// this hit, which may come from their sequence.
int chara_dar(int charaID, int count, bool critical) {
    switch (charaID) {
    case 57: return critical ? 43621 : 43612;
    case 1:
    case 85: return critical ? 11673 : 11670;
    case 75: return critical ? 43627 : 43624;
    default:
        return by_weapon(critical ? slgCriticalBashiDataTable : slgNormalBashiDataTable,
                         slgCharaWType(charaID, count));
    }
}

// Monster kinds by the rule their marks follow.
enum MonsterRule { RULE_PLEB, RULE_CHO, RULE_LIST1, RULE_FIRST, RULE_WEAPON };

// Effect and rotate lookups both sort monsters here, so a kind moved to another rule changes both.
MonsterRule monster_rule(int kind) {
    switch (kind) {
    case 30:
    case 78:
    case 123: return RULE_PLEB;
    case 33:
    case 85:
    case 89:
    case 171:
    case 179:
    case 190:
    case 198: return RULE_CHO;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 54:
    case 56: return RULE_LIST1;
    case 47:
    case 164: return RULE_FIRST;
    default: return RULE_WEAPON;
    }
}

// The entry of a list row at a cycling counter, which starts again at 0 at
// or past the row's count.
int list_entry(const int* row, int* counter) {
    if (*counter >= row[10] || *counter < 0) *counter = 0;
    return row[*counter];
}

int monster_dar(int charaID, int count, bool critical) {
    // The low 16 bits name the kind; the weapon type lookup further down still takes the whole ID.
    const int kind = charaID & 0xFFFF;
    const int own = SlgCharaSpecificEfctDataGetBashiEfctDarID(kind | kMonsterKindBit, critical ? 1 : 0);
    // An effect of the monster's own wins over every rule, and returning here leaves the counters
    // alone.
    if (own != 0) return own;
    const int* data = critical ? slgMonsterCriticalBashiDataTable : slgMonsterNormalBashiDataTable;
    const int(*list)[11] = critical ? slgMonsterCriticalBashiMarkDarIDTable : slgMonsterBashiMarkDarIDTable;
    // The critical counter steps on every critical request that gets here;
    // the normal one only when a list entry is taken with it.
    int* counter = critical ? &monsterCBashiCounter : &monsterBashiCounter;
    int result = 0;
    bool listed = false;
    switch (monster_rule(kind)) {
    case RULE_PLEB: result = by_weapon(data, seq_weapon(slgPlebNormalBashiType, count)); break;
    case RULE_CHO: result = by_weapon(data, seq_weapon(slgChoNormalBashiType, count)); break;
    case RULE_LIST1:
        // All three entries of row 1 are the same, yet taking one still moves the counter that row
        // 0 uses.
        result = list_entry(list[1], counter);
        listed = true;
        break;
    case RULE_FIRST: result = list[0][0]; break;
    case RULE_WEAPON: {
        const int weapon = SlgData_GetWeaponType(charaID);
        // Weapon type 0 cycles through row 0 instead of using the weapon table. Starting from
        // counter 0, normal blows give 54328, 11331, 11334 and 11337; the fifth finds the counter
        // at 4, wraps and gives 54328 again.
        listed = weapon == 0;
        result = listed ? list_entry(list[0], counter) : by_weapon(data, weapon);
        break;
    }
    }
    // Stepped after the read, so the entry at the current count is used first.
    if (critical || listed) ++*counter;
    return result;
}

// Uses no counter, so it may be called any number of times without disturbing the effect cycle.
int monster_rotate(int charaID, int count, bool critical) {
    const int kind = charaID & 0xFFFF;
    const int* table = critical ? slgMonsterCriticalBashiRotateTypeTable : slgMonsterNormalBashiRotateTypeTable;
    switch (monster_rule(kind)) {
    case RULE_PLEB: return seq_rotate(slgPlebNormalBashiType, count);
    case RULE_CHO: return seq_rotate(slgChoNormalBashiType, count);
    case RULE_LIST1:
        // Kind 56 takes its effect from the list but its rotation from its weapon type, as
        // RULE_WEAPON does.
        if (kind != 56) return 0;
        break;
    case RULE_FIRST: return 0;
    case RULE_WEAPON: break;
    }
    const int weapon = SlgData_GetWeaponType(charaID);
    // Weapon type 0 is answered apart because its table entry is 2, which would leave the mark
    // unturned.
    return weapon == 0 ? 0 : by_weapon(table, weapon);
}

bool is_normal(int type) { return type == SLG_BASHI_TYPE_NORMAL || type == SLG_BASHI_TYPE_NORMAL2; }

bool is_critical(int type) {
    return type == SLG_BASHI_TYPE_CRITICAL || type == SLG_BASHI_TYPE_CRITICAL2 || type == SLG_BASHI_TYPE_CRITICAL3;
}

}  // namespace

// A sequence overrides the weapon type from the character data. With slgbsk0NormalBashiType, hits
// 0, 1 and 2 count as weapon types 8, 3 and 3.
int slgCharaWType(int charaID, int count) {
    const int* seq = chara_sequence(charaID);
    return seq ? seq_weapon(seq, count) : SlgData_GetWeaponType(charaID);
}

int charaBashiTypeGetDarID(int charaID, int count) { return chara_dar(charaID, count, false); }
int charaCriticalBashiTypeGetDarID(int charaID, int count) { return chara_dar(charaID, count, true); }

// For a character with a sequence the rotation comes from the same entry as the weapon type, so
// effect and turn stay paired on every hit.
int charaBashiRotateTypeGet(int charaID, int count) {
    const int* seq = chara_sequence(charaID);
    return seq ? seq_rotate(seq, count) : by_weapon(slgNormalBashiRotateTypeTable, SlgData_GetWeaponType(charaID));
}

int charaCriticalBashiRotateTypeGet(int charaID, int count) {
    const int* seq = chara_sequence(charaID);
    // Character 46 has a sequence, but its criticals turn by the weapon type of the hit. Its third
    // hit is weapon type 8, so the critical gets rotate type 4 where the normal blow gets 5.
    if (seq && charaID != 46) return seq_rotate(seq, count);
    return by_weapon(slgCriticalBashiRotateTypeTable, slgCharaWType(charaID, count));
}

int monsterBashiTypeGetDarID(int charaID, int count) { return monster_dar(charaID, count, false); }
int monsterCriticalBashiTypeGetDarID(int charaID, int count) { return monster_dar(charaID, count, true); }
int monsterBashiRotateTypeGet(int charaID, int count) { return monster_rotate(charaID, count, false); }
int monsterCriticalBashiRotateTypeGet(int charaID, int count) { return monster_rotate(charaID, count, true); }

namespace {

// A normal or critical blow by the attacker: characters with a weapon type
// of their own mark, or monsters. The four functions: character normal,
// character critical, monster normal, monster critical.
int by_attacker(int charaID, int bashiType, int hit_count, int (*const fn[4])(int, int)) {
    const int critical = is_critical(bashiType) ? 1 : 0;
    if (Slg_IsCharaID(charaID)) {
        // The check uses the weapon type from the character data, before any sequence or special
        // case, so a character beyond the table gets 0 whatever its ID.
        if (SlgData_GetWeaponType(charaID) >= SLG_BASHI_WEAPON_TYPE_NUM) return 0;
        return fn[critical](charaID, hit_count);
    }
    return fn[2 + critical](charaID, hit_count);
}

// The order matters: by_attacker adds 1 for a critical and 2 for a monster to find the entry. The
// rotate table below follows the same order.
int (*const kDarFuncs[4])(int, int) = {charaBashiTypeGetDarID, charaCriticalBashiTypeGetDarID,
                                       monsterBashiTypeGetDarID, monsterCriticalBashiTypeGetDarID};
int (*const kRotateFuncs[4])(int, int) = {charaBashiRotateTypeGet, charaCriticalBashiRotateTypeGet,
                                          monsterBashiRotateTypeGet, monsterCriticalBashiRotateTypeGet};

}  // namespace

// May step a monster counter, so a call made only to look at the answer changes the effect of a
// later blow.
int SlgBashiMarkGetDataID(int charaID, int bashiType, int hit_count) {
    if (is_normal(bashiType) || is_critical(bashiType)) return by_attacker(charaID, bashiType, hit_count, kDarFuncs);
    switch (bashiType) {
    case SLG_BASHI_TYPE_FULL_GUARD: return fullGuradBashiDarID;
    case SLG_BASHI_TYPE_PARING: return paringBashiDarID;
    case SLG_BASHI_TYPE_UMA: return umaBashiDarID;
    case SLG_BASHI_TYPE_BIRD: return birdBashiDarID;
    case SLG_BASHI_TYPE_UMA_CRITICAL: return umaCriticalBashiDarID;
    case SLG_BASHI_TYPE_BIRD_CRITICAL: return birdCriticalBashiDarID;
    case SLG_BASHI_TYPE_SHIELD_DEFENCE: return shieldDefenceBashiDarID;
    case SLG_BASHI_TYPE_NARCY: return narcyBashiDarID;
    case SLG_BASHI_TYPE_SPINING_SHIELD: return spiningShieldBashiDarID;
    case SLG_BASHI_TYPE_STEAL: return stealBashiDarID;
    case SLG_BASHI_TYPE_STEAL_MISS: return stealMissBashiDarID;
    default: break;
    }
    // The table has seven entries, so this range of types must not grow beyond seven without it.
    if (bashiType >= SLG_BASHI_TYPE_ADD_EFFECT && bashiType <= SLG_BASHI_TYPE_ADD_EFFECT_END)
        return slgAddEffectBashiDataTable[bashiType - SLG_BASHI_TYPE_ADD_EFFECT];
    return 0;
}

int SlgBashiMarkGetRotateType(int charaID, int bashiType, int hit_count) {
    if (is_normal(bashiType) || is_critical(bashiType))
        return by_attacker(charaID, bashiType, hit_count, kRotateFuncs);
    // The range test relies on the order of the type values: a type added between these two gets
    // the fixed turn as well.
    if ((bashiType >= SLG_BASHI_TYPE_FULL_GUARD && bashiType <= SLG_BASHI_TYPE_BIRD_CRITICAL) ||
        bashiType == SLG_BASHI_TYPE_SHIELD_DEFENCE || bashiType == SLG_BASHI_TYPE_SPINING_SHIELD)
        return kRotateFixed;
    // For extra-effect and narcy marks the value has no effect, since they stand on the cell and
    // orient skips them.
    return 0;
}
