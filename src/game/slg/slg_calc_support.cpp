/*
 * Decides which units step in to help during an attack, and keeps the bond points, snap checks,
 * real-death and chant-cancel rolls and experience awards around it. SlgCalc_AttackWorkInit names
 * the two units of an exchange in local_awork; SlgCalc_GetSupportAction then looks for support
 * attackers and a protector, and each unit chosen raises the bond at once. Chances come from small
 * tables indexed by bond level or angry type, with equipment added, and go to Roll. Experience
 * runs through ExpEntry, which turns a level difference into a table row; the attack and magic
 * functions combine base, damage and defeat values from it.
 */
#include "src/game/slg/slg_calc.h"

#include <algorithm>

#include "src/game/slg/slg_calc_internal.h"

using namespace slg_calc_detail;

namespace {

// Protects and support attacks by love level 0-5.
const char protect_lovechara_prob[6] = {0, 30, 40, 40, 40, 50};
// Level 0 adds nothing here, so such a pair can support only through equipment bonuses.
const char support_attack_lovechara_prob[6] = {0, 30, 40, 40, 40, 50};
// Snap chance by angry type 0-7.
const char kireru_prob[8] = {0, 50, 50, 50, 30, 10, 10, 10};

// Experience by level difference (target - actor + 15), clamped at the ends.
const u_short attack_base_exp_table[30] = {
    1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5, 8, 8, 8,
    10, 90, 130, 170, 210, 250, 300, 330, 365, 400, 440, 480, 530, 580, 630,
};
// Percent of the damage dealt: an entry of 60 turns 50 points of damage into 30 experience.
const u_short attack_damage_exp_table[30] = {
    1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5, 8, 8, 8,
    10, 55, 60, 70, 90, 105, 120, 140, 155, 170, 190, 210, 230, 250, 270,
};
// Flat amounts, added once when the target falls.
const u_short attack_defeat_exp_table[30] = {
    6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20,
    40, 320, 370, 430, 500, 570, 650, 730, 800, 870, 950, 1050, 1150, 1350, 1550,
};
// Percent applied to the base value of the magic, skill, item or command, so 155 on a base of 100
// gives 155.
const u_short magic_base_exp_table[30] = {
    6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 15, 15, 15, 15, 15,
    20, 130, 155, 190, 220, 260, 300, 330, 365, 400, 440, 480, 530, 580, 630,
};
// Percent again, used for harm and for recovery alike.
const u_short magic_damage_exp_table[30] = {
    1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5, 8, 8, 8,
    10, 25, 30, 40, 60, 75, 90, 110, 125, 140, 160, 180, 200, 220, 240,
};
// Kept as given, 460 before 420.
const u_short magic_defeat_exp_table[30] = {
    6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20,
    40, 300, 460, 420, 480, 550, 620, 690, 770, 850, 950, 1050, 1150, 1350, 1550,
};
// Carries the length beside the pointer because ExpEntry derives both the middle row and the clamp
// from it.
struct ExpTable {
    const u_short* table;
    u_short table_nums;
};
// Indexed directly by the EXP_ values below, so both orders must change together.
const ExpTable AttackExpTable[6] = {
    {attack_base_exp_table, 30}, {attack_damage_exp_table, 30}, {attack_defeat_exp_table, 30},
    {magic_base_exp_table, 30},  {magic_damage_exp_table, 30},  {magic_defeat_exp_table, 30},
};
// Values 0 to 5, the same range SlgCalc_GetDiffLevelValue accepts.
enum { EXP_ATTACK_BASE, EXP_ATTACK_DAMAGE, EXP_ATTACK_DEFEAT, EXP_MAGIC_BASE, EXP_MAGIC_DAMAGE, EXP_MAGIC_DEFEAT };
// Indexed by magic level after clamping to 0-3.
const u_short magic_exp_base[4] = {100, 100, 100, 100};
// Level 3 has no base award; damage and defeat experience are still added on top.
const u_short skill_exp_base[4] = {100, 100, 100, 0};
constexpr u_short item_exp_base = 100;
constexpr u_short support_command_exp_base = 100;

// The protect record of the exchange in progress.
struct _LOCAL_ATTACK_WORK {
    // -1 marks a free slot. A unit recorded here cannot protect again until SlgCalc_AttackWorkInit
    // clears the record.
    short protect_unit[2];
    // The two units of the exchange, which are barred from protecting as well.
    short target_unit[2];
};
_LOCAL_ATTACK_WORK local_awork = {{-1, -1}, {-1, -1}};

}  // namespace

// ---- Support actions and bonds ---------------------------------------------------------------

void SlgCalc_AttackWorkInit(int target_unit0, int target_unit1) {
    // Must run before the support searches of a new exchange, or the protectors of the last one
    // stay barred and keep the slots filled.
    local_awork.protect_unit[0] = local_awork.protect_unit[1] = -1;
    local_awork.target_unit[0] = static_cast<short>(target_unit0);
    local_awork.target_unit[1] = static_cast<short>(target_unit1);
}

// Takes the first free slot; with both taken the call changes nothing.
void add_protect_unit(int unit_index) {
    for (short& p : local_awork.protect_unit)
        if (p == -1) {
            p = static_cast<short>(unit_index);
            return;
        }
}

// Pass a real unit index: -1 would match a free slot and report the unit as used.
int check_protect_unit(int unit_index) {
    for (int i = 0; i < 2; i++)
        if (local_awork.protect_unit[i] == unit_index || local_awork.target_unit[i] == unit_index) return 1;
    return 0;
}

namespace {
// Overwrites the action and slot 0, so a protector takes precedence over support attackers found
// earlier in the same search.
void ChooseProtector(SlgAttackResult* result, int protector, int target) {
    result->support_action = SLG_SACTION_PROTECT;
    result->support_action_unit[0] = static_cast<short>(protector);
    SlgCalc_AddLovePointAfterSupport(protector, target);
    add_protect_unit(protector);
}
}  // namespace

// Searches in three stages: up to three attackers among the units bonded to the source, then one
// protector among those bonded to the target, then the charm fallback. A later protector replaces
// an attack already chosen.
void SlgCalc_GetSupportAction(SlgAttackResult* result, int source_index, int target_index) {
    result->support_action = SLG_SACTION_NONE;
    result->support_action_unit_nums = 0;
    switch (result->result) {
    // These result codes, like anything below 1, leave the exchange without support.
    case 4: case 5: case 6: case 7: case 8: case 10: case 11: return;
    default:
        if (result->result < 1) return;
        break;
    }
    // The list holds at most 12 units and ends at the first -1.
    for (int i = 0; i < 12 && result->support_action_unit_nums < 3; i++) {
        const int u = SlgUnit_GetLoveMeUnit(source_index, i);
        if (u == -1) break;
        // The chance is rolled in the middle of this chain, after the partner and usability tests
        // but before reach and trauma. Reordering the tests changes which units roll.
        if (SlgUnit_IsPartner(target_index, u) || !SlgUnit_CheckUsableSupportAction(u, source_index, 2) ||
            !SlgCalc_CheckSAAttackProb(u, source_index) || !SlgUnit_CheckEnableAttack(u, target_index) ||
            SlgData_CheckZavTrauma(Chara(u), Chara(target_index)))
            continue;
        result->support_action = SLG_SACTION_BATTACK;
        result->support_action_unit[result->support_action_unit_nums++] = static_cast<short>(u);
        SlgCalc_AddLovePointAfterSupport(u, source_index);
    }
    // Runs even when support attackers were found; the first unit to pass its roll ends the
    // search.
    for (int i = 0; i < 12; i++) {
        const int u = SlgUnit_GetLoveMeUnit(target_index, i);
        if (u == -1) break;
        // check_protect_unit bars both members of the exchange and whoever has already protected
        // in it.
        if (u == source_index || check_protect_unit(u) || !SlgUnit_CheckUsableSupportAction(u, target_index, 1) ||
            !SlgCalc_CheckSAProtectProb(u, target_index, 0))
            continue;
        ChooseProtector(result, u, target_index);
        return;
    }
    // The charm needs no bond, but it works only when neither search above produced anything.
    if (result->support_action != SLG_SACTION_NONE || !Sphere(target_index, SPHERE_CHARM)) return;
    const u_long busy = 0x3F0000ull | Bit(23) | Bit(27);   // bits 16-21, 23, 27
    const SLGGRID_POS tpos = PosOf(target_index);
    // Candidates are tried in index order, each with its own roll, so low indices get the first
    // chance.
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (u == source_index || u == target_index || !SlgUnit_GetUnitWork(u)) continue;
        if (check_protect_unit(u) || Has(u, busy) || !SlgUnit_IsPartner(target_index, u)) continue;
        const SLGGRID_POS upos = PosOf(u);
        // A partner must stand within two grid steps.
        if (SlgGrid_GetDist(&upos, &tpos) >= 3) continue;
        if (SlgCalc_CheckSAProtectProb(u, target_index, 1)) {
            ChooseProtector(result, u, target_index);
            return;
        }
    }
}

// Starts from 25 for a charm or from the bond table, halves that unless the attacked unit has bit
// 28, then adds equipment. Level 5 without the bit gives 50 / 2 = 25, and equipment worth 10 makes
// 35; a charm alone gives 12 after integer division.
int SlgCalc_CheckSAProtectProb(int protect_unit, int attacked_unit, int is_charm) {
    int chance;
    if (is_charm) {
        chance = 25;
    } else {
        const int level = SlgUnit_GetLoveLevel(protect_unit, attacked_unit);
        // Keeps the table index in range; an unknown level ends without a roll, whatever the
        // equipment.
        if (level < 0 || level > 5) return 0;
        chance = protect_lovechara_prob[level];
    }
    if (!Has(attacked_unit, Bit(28))) chance /= 2;
    // Added after the halving, so equipment counts in full.
    chance += Equip(protect_unit, EQUIP_PROTECT) + Equip(attacked_unit, EQUIP_PROTECTED);
    return Roll(chance);
}

// Unlike the protect check, a level outside 0-5 only zeroes the base, and equipment can still give
// a chance.
int SlgCalc_CheckSAAttackProb(int support_unit, int attack_unit) {
    const int level = SlgUnit_GetLoveLevel(support_unit, attack_unit);
    const int base = level >= 0 && level <= 5 ? support_attack_lovechara_prob[level] : 0;
    return Roll(base + Equip(support_unit, EQUIP_SUPPORT) + Equip(attack_unit, EQUIP_SUPPORTED));
}

namespace {
// Raises one direction of a bond: 2 points if the source could support the target, 3 more if they
// stand side by side, capped at 100 each time. 96 becomes 98 and then 100. Bonds at level 0 or
// below do not grow, nor do those where either unit has bit 29.
void _add_love_point(int source, int target) {
    if (SlgUnit_GetLoveLevel(source, target) <= 0) return;
    if (Has(source, Bit(29)) || Has(target, Bit(29))) return;
    int p = SlgUnit_GetLovePoint(source, target);
    if (SlgUnit_CheckUsableSupportAction(source, target, 0)) p = std::min(100, p + 2);
    const SLGGRID_POS a = PosOf(source), b = PosOf(target);
    if (SlgGrid_GetDist(&a, &b) == 1) p = std::min(100, p + 3);
    SlgUnit_SetLovePoint(source, target, p);
}
bool LovesIn(int unit, int i, int other) { return SlgUnit_GetLoveUnit(unit, i) == other; }
}  // namespace

// Covers both directions: first the bonds the unit holds itself, then a scan of every unit for
// bonds pointing back at it.
void SlgCalc_AddLovePointAfterTurn(int source_index) {
    for (int i = 0; i < 12; i++) {
        const int u = SlgUnit_GetLoveUnit(source_index, i);
        if (u >= 0) _add_love_point(source_index, u);
    }
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (!SlgUnit_GetUnitWork(u)) continue;
        for (int i = 0; i < 12; i++)
            if (LovesIn(u, i, source_index)) _add_love_point(u, source_index);
    }
}

// Adds 5 points each way, but only where the bond is listed and its level is not 0, so a one-sided
// bond grows on one side.
void SlgCalc_AddLovePointAfterSupport(int source_index, int target_index) {
    const int pair[2][2] = {{source_index, target_index}, {target_index, source_index}};
    for (const auto& p : pair)
        for (int i = 0; i < 12; i++)
            if (LovesIn(p[0], i, p[1]) && SlgUnit_GetLoveLevel(p[0], p[1]) != 0)
                SlgUnit_SetLovePoint(p[0], p[1], std::min(100, SlgUnit_GetLovePoint(p[0], p[1]) + 5));
}

// Treats the two directions separately. A bond rises when it has exactly 100 points, or at level 0
// whatever its points, which is the way out of 0 since the point functions above skip that level.
// Level 3 with 100 points becomes level 4 with 0.
void SlgCalc_LoveLevelUp(int source_index, int target_index) {
    const int pair[2][2] = {{source_index, target_index}, {target_index, source_index}};
    for (const auto& p : pair)
        for (int i = 0; i < 12; i++) {
            if (!LovesIn(p[0], i, p[1])) continue;
            const int level = SlgUnit_GetLoveLevel(p[0], p[1]);
            if (SlgUnit_GetLovePoint(p[0], p[1]) != 100 && level != 0) continue;
            // Full points are spent even at the top level, which only stops rising.
            SlgUnit_SetLovePoint(p[0], p[1], 0);
            if (level + 1 < 6) SlgUnit_SetLoveLevel(p[0], p[1], level + 1);
        }
}

void SlgCalc_AddLeavePoint(int source_index) {
    SlgUnit_SetLeavePoint(source_index, std::min(100, SlgUnit_GetLeavePoint(source_index) + 1));
}

void SlgCalc_ResetLeavePoint(int source_index) { SlgUnit_SetLeavePoint(source_index, 0); }

int SlgCalc_GetKireruProbability(int unit_index) {
    const int type = SlgData_GetAngryType(Chara(unit_index));
    return type >= 0 && type < 8 ? kireru_prob[type] : 0;
}

// Rolls snaps after a unit was attacked this turn and records them as turn flag 4. The return
// value 1 says only that there was an attacker to consider, not that anyone snapped.
int SlgCalc_CheckKireru(int unit_index) {
    if (!SlgUnit_GetUnitWork(unit_index)) return 0;
    const int attacker = SlgUnit_GetTurnAttackedUnit(unit_index);
    if (attacker == -1 || attacker == unit_index) return 0;
    bool done[SLGUNIT_MAX];
    // Marks the unit itself and everyone who is not its partner in advance, so the loop below
    // needs one test.
    for (int u = 0; u < SLGUNIT_MAX; u++) done[u] = u == unit_index || !SlgUnit_IsPartner(unit_index, u);
    const int hp = SlgUnit_GetHP(unit_index);
    // Goes on only after real damage, and only if the unit has bit 28 or has no HP left.
    if ((!Has(unit_index, Bit(28)) && hp > 0) || SlgUnit_GetTurnDamage(unit_index) <= 0) return 1;
    // A fallen unit does not roll for itself, but those bonded to it still do.
    if (hp > 0 && Roll(SlgCalc_GetKireruProbability(unit_index))) SlgUnit_SetTurnFlag(unit_index, 4, 1);
    for (int i = 0; i < 12; i++) {
        const int u = SlgUnit_GetLoveMeUnit(unit_index, i);
        if (u < 0 || u >= SLGUNIT_MAX || done[u]) continue;
        // Marked before the roll so that a unit listed twice rolls once.
        done[u] = true;
        if (u == attacker) continue;
        if (Roll(SlgCalc_GetKireruProbability(u))) SlgUnit_SetTurnFlag(u, 4, 1);
    }
    return 1;
}

// Real death is possible only for player units that pass the flag tests. With luck 20 and level 10
// the threshold is 10 - 10 + 50 = 50, and a draw of 50 or more is fatal; the floor of 1 keeps the
// threshold above zero.
int SlgCalc_CheckRealDead(int unit_index) {
    const int chara = Chara(unit_index);
    if (!gFlagGetValue(39) || !IsPlayer(unit_index) || SlgData_GetBflagsNo(chara, 16) != 0 ||
        !SlgData_CheckCharaFlag(chara, 1))
        return 0;
    const int survive = std::max(1, SlgUnit_GetParam(unit_index, PARAM_LUCK) / 2 - SlgUnit_GetLevel(unit_index) + 50);
    return Draw(100) >= survive;
}

int SlgCalc_CheckChantCancel(int unit_index) {
    if (!Has(unit_index, Bit(17))) return 0;
    // A skill value of 0 is replaced by a chance of 100.
    const int chance = Skill(unit_index, 18);
    return Roll(chance ? chance : 100);
}

// ---- Experience ------------------------------------------------------------------------------

int SlgCalc_CheckExpLimit(int exp) { return std::clamp(exp, 5, 10000); }

namespace {
// Centres the table on equal levels. With 30 rows, difference 0 reads row 15, +2 row 17, -20 row 0
// and +20 row 29. The type is not checked here.
int ExpEntry(int type, int level_diff) {
    const ExpTable& t = AttackExpTable[type];
    return t.table[std::clamp(level_diff + t.table_nums / 2, 0, t.table_nums - 1)];
}
}  // namespace

int SlgCalc_GetDiffLevelValue(int source_index, int target_index, int type) {
    if (type < 0 || type > 5) return 0;
    return ExpEntry(type, SlgUnit_GetLevel(target_index) - SlgUnit_GetLevel(source_index));
}

// Adds base, damage share and defeat bonus. A level 10 unit dealing 50 to a level 12 target gets
// 130 + 50 * 60 / 100 = 160, or 530 with the defeat; the experience sphere makes that 689.
void SlgCalc_GetAttackExp(int source_index, int target_index, int, int attack_damage, int is_dead,
                          short* source_exp, short* target_exp) {
    const int base = SlgCalc_GetDiffLevelValue(source_index, target_index, EXP_ATTACK_BASE);
    const int per = SlgCalc_GetDiffLevelValue(source_index, target_index, EXP_ATTACK_DAMAGE);
    const int defeat = SlgCalc_GetDiffLevelValue(source_index, target_index, EXP_ATTACK_DEFEAT);
    // Damage beyond the target's present HP earns nothing; a negative amount counts by its size,
    // uncapped.
    const int d = attack_damage >= 0 ? std::min(attack_damage, SlgUnit_GetHP(target_index)) : -attack_damage;
    int exp = base + d * per / 100;
    if (is_dead) exp += defeat;
    if (Sphere(source_index, SPHERE_EXP)) exp += exp * 30 / 100;
    exp = SlgCalc_CheckExpLimit(exp);
    // Comes after the general limit, so attacking a partner yields between 5 and 100.
    if (SlgUnit_IsPartner(source_index, target_index)) exp = std::min(exp, 100);
    if (source_exp) *source_exp = static_cast<short>(exp);
    if (target_exp) *target_exp = 0;
}

// Scales the base of the magic type by the level table: base 100 for a level 10 unit against level
// 12 gives 155. Types not listed yield 0.
int SlgCalc_GetMagicBaseExp(int unit_index, int target_level, int magic_type, int magic_level) {
    const int level = std::clamp(magic_level, 0, 3);
    int base = 0;
    switch (magic_type) {
    case 1: base = magic_exp_base[level]; break;
    case 2: base = skill_exp_base[level]; break;
    case 4: base = support_command_exp_base; break;
    case 5: base = item_exp_base; break;
    default: break;
    }
    // A negative level means there is no target to compare with, so the average enemy level stands
    // in.
    if (target_level < 0) target_level = SlgGameWork_GetAverageEnemyLevel();
    return base * ExpEntry(EXP_MAGIC_BASE, target_level - SlgUnit_GetLevel(unit_index)) / 100;
}

// Adds to the experience already in s_ret, so the base must be stored first.
void SlgCalc_AddMagicDamageExp(SlgMagicResult* s_ret, const SlgMagicResult* t_ret) {
    const int s = s_ret->unit_index, t = t_ret->unit_index;
    const int per = SlgCalc_GetDiffLevelValue(s, t, EXP_MAGIC_DAMAGE);
    const int defeat = SlgCalc_GetDiffLevelValue(s, t, EXP_MAGIC_DEFEAT);
    int exp = s_ret->exp;
    if (!(t_ret->result & SLG_MAGIC_RESULT_RECOVER)) {
        // Harming a partner leaves the total as it is.
        if (SlgUnit_IsPartner(s, t)) return;
        const int hp = SlgUnit_GetHP(t);
        const int damage = std::min<int>(t_ret->damage, hp);
        exp += damage * per / 100;
        if (damage >= hp || t_ret->target_dead) exp += defeat;
    } else {
        // Recovery has no HP cap and no defeat bonus.
        exp += t_ret->damage * per / 100;
    }
    s_ret->exp = static_cast<short>(exp);
}

namespace {
// Returns -1 for an empty list, which SlgCalc_GetMagicBaseExp reads as a request for the average
// enemy level.
int HighestTargetLevel(const SlgMagicResult* t_ret, int t_nums) {
    if (t_nums <= 0) return -1;
    int level = 0;
    for (int i = 0; i < t_nums; i++) level = std::max(level, SlgUnit_GetLevel(t_ret[i].unit_index));
    return level;
}
// Adds 30 percent for casters holding the sphere and then applies the limit: 400 becomes 520.
void ExpSphereBonus(SlgMagicResult* s_ret, int s_nums) {
    for (int i = 0; i < s_nums; i++) {
        if (!Sphere(s_ret[i].unit_index, SPHERE_EXP)) continue;
        s_ret[i].exp = static_cast<short>(SlgCalc_CheckExpLimit(s_ret[i].exp + s_ret[i].exp * 30 / 100));
    }
}
}  // namespace

void SlgCalc_GetMagicExp(int sphere_id, int magic_id, SlgMagicResult* s_ret, int s_nums, const SlgMagicResult* t_ret,
                         int t_nums) {
    if (s_nums <= 0) return;
    const int type = gSlgMagicGetMagicType(magic_id);
    const int top_level = HighestTargetLevel(t_ret, t_nums);
    // Items and support commands credit only the first caster, with the base award alone.
    if (gSlgSphereIsItemSphere(sphere_id) || gSlgSphereIsSupportCommandSphere(sphere_id)) {
        s_ret[0].exp = static_cast<short>(SlgCalc_GetMagicBaseExp(s_ret[0].unit_index, top_level, type, 0));
        return;
    }
    if (type == MAGIC_TYPE_RUNE || type == MAGIC_TYPE_SKILL) {
        for (int c = 0; c < s_nums; c++) {
            const int level = SlgUnit_GetMagicLevel(s_ret[c].unit_index, sphere_id, magic_id);
            // Cleared before the level test, so a caster who lacks the magic starts from 0 and not
            // from an old value.
            s_ret[c].exp = 0;
            if (level < 0 || level > 3) continue;
            s_ret[c].exp = static_cast<short>(SlgCalc_GetMagicBaseExp(s_ret[c].unit_index, top_level, type, level));
            for (int i = 0; i < t_nums; i++)
                if (t_ret[i].damage != 0 || t_ret[i].target_dead) SlgCalc_AddMagicDamageExp(&s_ret[c], &t_ret[i]);
        }
        ExpSphereBonus(s_ret, s_nums);
    } else if (type == MAGIC_TYPE_ATTACK) {
        for (int c = 0; c < s_nums; c++) {
            // Attack types average the base over all targets instead of using the highest level:
            // 90 and 130 give 110.
            int sum = 0;
            for (int i = 0; i < t_nums; i++)
                sum += SlgCalc_GetDiffLevelValue(s_ret[c].unit_index, t_ret[i].unit_index, EXP_ATTACK_BASE);
            s_ret[c].exp = static_cast<short>(t_nums > 0 ? sum / t_nums : 0);
            for (int i = 0; i < t_nums; i++)
                if (t_ret[i].damage != 0) SlgCalc_AddMagicDamageExp(&s_ret[c], &t_ret[i]);
        }
        ExpSphereBonus(s_ret, s_nums);
    } else {
        s_ret[0].exp = 0;
    }
}

// Passing -1 compares the unit with the average enemy level. At equal levels success gives 20 and
// failure 10.
int SlgCalc_GetSupportCommandExp(int unit_index, int is_success) {
    const int exp = SlgCalc_GetMagicBaseExp(unit_index, -1, 4, 0);
    return is_success ? exp : exp / 2;
}
