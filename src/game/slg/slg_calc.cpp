#include "src/game/slg/slg_calc.h"

#include <algorithm>

#include "src/game/slg/slg_calc_internal.h"

using namespace slg_calc_detail;

namespace {


// ---- One record's damage ----------------------------------------------------------------------

void CalcAttackDamageMain(SlgAttackResult* ret, int mode) {
    const int source = ret->source_index, target = ret->target_index;
    const bool is_protect = ret->support_action == SLG_SACTION_PROTECT;
    const bool hunter = Sphere(source, SPHERE_HUNTER);
    const int hp = SlgUnit_GetHP(target);
    const int catch_dir = mode ? 0 : SlgUnit_GetCatchType(source, target);
    const int hits = std::clamp(SlgCalc_GetNormalAttackHitCount(source, target, ret->result, mode), 0,
                                SLG_ATTACK_HIT_MAX);
    const bool is_trauma = SlgData_CheckZavTrauma(Chara(source), Chara(target)) != 0;
    ret->hit_count = static_cast<char>(hits);
    int total = 0;
    for (int i = 0; i < hits; i++) {
        int d = SlgCalc_GetNormalAttackDamage(source, target, ret->result, i, catch_dir);
        if (is_protect || mode == 1) d /= 2;
        if (hunter) d = DamageValue(d, 10);
        ret->target_damage[i] = static_cast<short>(d);
        total += d;
    }
    const bool capped = is_protect || is_trauma;
    if (capped && total >= hp) {
        total = hp - 1;
        SlgCalc_DamageValueRelocate(total, hits, ret->target_damage);
        if (is_trauma) ret->is_trauma = 1;
    }
    ret->target_add_damage_atr = static_cast<short>(SlgCalc_GetAddDamageAttribute(source));
    int add = SlgCalc_GetAddDamage(source, target, ret->result, ret->target_add_damage_atr, total);
    if (capped && total + add >= hp) {
        add = hp - total - 1;
        if (is_trauma) ret->is_trauma = 1;
    }
    ret->target_add_damage = static_cast<short>(add);
    ret->target_total_damage = static_cast<short>(total + add);
}

void DropSupportAttack(SlgAttackResult* r0, SlgAttackResult* r2) {
    if (r0->support_action == SLG_SACTION_BATTACK) r0->support_action = SLG_SACTION_NONE;
    r2->be = 0;
}

}  // namespace


void SlgCalc_Init() { SlgCalc_AttackWorkInit(-1, -1); }
void SlgCalc_Quit() { SlgCalc_Init(); }

// ---- The exchange ----------------------------------------------------------------------------

void SlgCalc_GetAttackResult(SlgAttackResult* result, int source_index, int target_index) {
    SlgAttackResult* r0 = &result[0];
    SlgAttackResult* r1 = &result[1];
    SlgAttackResult* r2 = &result[2];
    const bool is_tbox = SlgUnit_GetSpecialObjType(target_index) == SPOBJ_TREASURE_BOX;
    std::memset(static_cast<void*>(result), 0, sizeof(SlgAttackResult) * 3);
    r0->source_index = static_cast<short>(source_index);
    r0->target_index = static_cast<short>(target_index);
    r0->result = static_cast<short>(SlgCalc_GetNormalAttackResult(source_index, target_index, &r0->result_counter));
    SlgCalc_GetNormalAttackStatus(r0, source_index, target_index, SlgUnit_GetCatchType(source_index, target_index),
                                  r0->result);
    r1->source_index = static_cast<short>(target_index);
    r1->target_index = static_cast<short>(source_index);

    if (r0->result_counter) {
        if ((r0->target_status_on & NO_COUNTER) || BalloonLocked(target_index, r0->target_status_on)) {
            r0->result_counter = 0;
        } else {
            r1->result = static_cast<short>(SlgCalc_GetCounterAttackResult(target_index, source_index,
                                                                          r0->source_status_on));
            r1->be = 1;
        }
    } else if (r0->result == SLG_ATTACK_RESULT_MISS_CROSS) {
        r1->be = 1;
        r1->result = SLG_ATTACK_RESULT_CROSS;
    }

    if (!BalloonLocked(target_index, r0->target_status_on) && !is_tbox) {
        SlgCalc_GetSupportAction(r0, source_index, target_index);
        if (r0->support_action == SLG_SACTION_PROTECT) r0->target_status_off &= ~Bit(17);
        if (r0->support_action == SLG_SACTION_BATTACK) {
            r2->be = 1;
            r2->source_index = static_cast<short>(source_index);
            r2->target_index = static_cast<short>(target_index);
            r2->result = SLG_ATTACK_RESULT_HIT;
        }
    }

    r0->attack_count = static_cast<char>(SlgCalc_GetNormalAttackCount(source_index, target_index, r0->result, 0));
    r1->attack_count = static_cast<char>(SlgCalc_GetNormalAttackCount(target_index, source_index, r1->result, 1));
    CalcAttackDamageMain(r0, 0);
    if (r1->be) CalcAttackDamageMain(r1, 1);

    if (r2->be) {
        if (r0->target_total_damage <= 0) {
            DropSupportAttack(r0, r2);
        } else {
            const int n = r0->support_action_unit_nums;
            if (n >= 1 && n <= 3)
                r2->target_total_damage =
                    static_cast<short>(r0->target_total_damage * support_attack_damage_rate[n - 1] / 100);
        }
    }

    if (r0->result == SLG_ATTACK_RESULT_CRITICAL && Sphere(source_index, SPHERE_DRAIN))
        r0->source_recover = static_cast<short>(std::max(1, r0->target_total_damage * 30 / 100));
    if (r1->be && r1->result == SLG_ATTACK_RESULT_CRITICAL && Sphere(target_index, SPHERE_DRAIN))
        r1->source_recover = static_cast<short>(std::max(1, r1->target_total_damage * 30 / 100));

    const int target_hp = SlgUnit_GetHP(target_index);
    if (r0->target_total_damage >= target_hp) {
        r0->result_counter = 0;
        r0->target_dead = 1;
        r1->be = 0;
        DropSupportAttack(r0, r2);
    }
    if (r1->be) {
        const int hp = std::min(SlgUnit_GetMaxHP(source_index), SlgUnit_GetHP(source_index) + r0->source_recover);
        if (r1->target_total_damage >= hp) {
            r1->target_dead = 1;
            DropSupportAttack(r0, r2);
        }
    }
    if (r2->be) {
        if (r1->be) {
            const int rest = std::min(SlgUnit_GetMaxHP(target_index),
                                      target_hp - r0->target_total_damage + r1->source_recover);
            if (r2->target_total_damage >= rest) r2->target_dead = 1;
        } else if (r0->target_total_damage + r2->target_total_damage >= target_hp) {
            r2->target_dead = 1;
        }
    }
    if (r1->be)
        SlgCalc_GetNormalAttackStatus(r1, target_index, source_index, SlgUnit_GetCatchType(target_index, source_index),
                                      r1->result);
}

int SlgCalc_GetNormalAttackResult(int source_index, int target_index, short* counter_flag) {
    return SlgCalc_GetNormalAttackResult_Main(source_index, target_index, 0, 0, counter_flag,
                                              SlgUnit_GetCatchType(source_index, target_index));
}

int SlgCalc_GetCounterAttackResult(int source_index, int target_index, u_long status_on) {
    return SlgCalc_GetNormalAttackResult_Main(source_index, target_index, 1, status_on, nullptr, 0);
}

int SlgCalc_GetNormalAttackResult_Main(int source_index, int target_index, int type, u_long status_on,
                                       short* counter_flag, int catch_dir) {
    if (SlgUnit_GetUnitType(target_index) == SLG_UNIT_TYPE_OBJ) return SLG_ATTACK_RESULT_HIT;
    const int s = source_index, t = target_index;
    int hit = SlgCalc_GetAttackHitProbability(s, t, catch_dir);
    const int counter = SlgCalc_GetAttackCounterProbability(s, t, catch_dir, type, nullptr, nullptr);
    const int critical = SlgCalc_GetCriticalProbability(s, t, catch_dir);
    int parry = SlgCalc_GetParingProbability(s, t, catch_dir);
    int shield = SlgCalc_GetShieldGuardProbability(s, t, catch_dir);
    SlgCalc_GetArmorGuardProbability(s, t, catch_dir);
    const int full_defence = SlgCalc_GetCriticalGuardProbability(s, t, catch_dir);
    int guard = SlgCalc_GetNormalGuardProbability(s, t, catch_dir);
    int spinning = SlgCalc_GetSpinningShieldProbability(s, t, catch_dir);
    const int crush = SlgCalc_GetCrushProbability(s, t, catch_dir);
    if (status_on & NO_EVADE) hit = 100;

    int result = SLG_ATTACK_RESULT_MISS;
    if (hit > 0) result = Draw(100) < hit ? SLG_ATTACK_RESULT_HIT : SLG_ATTACK_RESULT_MISS;
    if (result == SLG_ATTACK_RESULT_HIT) {
        if (Draw(100) < Skill(s, 20, 1) || (status_on & NO_DEFENCE)) parry = spinning = shield = guard = 0;
        if (counter_flag && Draw(100) < counter) *counter_flag = 1;
        if (Draw(100) < crush)
            result = SLG_ATTACK_RESULT_CRUSH;
        else if (Draw(100) < critical)
            result = SLG_ATTACK_RESULT_CRITICAL;
        if (Roll(parry)) return SLG_ATTACK_RESULT_PARRY;
        if (Roll(spinning)) return SLG_ATTACK_RESULT_SPINNING;
        if (Roll(full_defence)) return SLG_ATTACK_RESULT_FULLDEF;
        if (Roll(shield)) return SLG_ATTACK_RESULT_SHIELD;
        if (Roll(guard)) return SLG_ATTACK_RESULT_GUARD;
        return result;
    }
    if (Draw(100) < counter) {
        if (Skill(t, 3, 0)) return SLG_ATTACK_RESULT_MISS_CROSS;
        if (counter_flag) *counter_flag = 1;
    }
    return SLG_ATTACK_RESULT_MISS;
}

// ---- Chances ---------------------------------------------------------------------------------

int SlgCalc_GetHitProbability(int unit_index) {
    int p = Chara(unit_index) == THIEF_CHARA_ID ? 50 : 100;
    p += CharaParam(unit_index, PARAM_TEC) + Skill(unit_index, 20) + Skill(unit_index, 6) + Skill(unit_index, 30) +
         Equip(unit_index, EQUIP_HIT);
    if (Has(unit_index, Bit(7))) p += 10;
    if (Has(unit_index, Bit(25))) p /= 2;
    return p;
}

int SlgCalc_GetAvoidProbability(int unit_index) {
    int p = 2 * CharaParam(unit_index, PARAM_AVOID) + CharaParam(unit_index, PARAM_LUCK) / 2 +
            Skill(unit_index, 21) + Equip(unit_index, EQUIP_AVOID);
    if (Has(unit_index, Bit(6))) p += 10;
    if (Sphere(unit_index, SPHERE_AVOID)) p = p * 120 / 100;
    return p;
}

int SlgCalc_GetAttackHitProbabilityMain(int source_index, int target_index, int catch_dir) {
    // Held in 16 bits, as the chances always were.
    const short hit = static_cast<short>(SlgCalc_GetHitProbability(source_index));
    short avoid = static_cast<short>(SlgCalc_GetAvoidProbability(target_index));
    if (Has(target_index, NO_EVADE) || !SlgData_IsEnableAway(Chara(target_index))) return 100;
    avoid = static_cast<short>(avoid + DirHosei(avoid_dir_hosei, catch_dir) * (100 - Skill(target_index, 23)) / 100);
    return Clamp100(hit - avoid);
}

namespace {
bool HasSomethingToSteal(int chara) {
    for (int no = 0; no < 2; no++)
        if (SlgData_GetStealItemID(chara, no) > 0 && SlgData_GetStealItemNums(chara, no) > 0 &&
            !SlgData_CheckStealItemFlag(chara, no) && SlgData_GetStealItemProbability(chara, no) > 0)
            return true;
    return false;
}
}  // namespace

int SlgCalc_GetAttackHitProbability(int source_index, int target_index, int catch_dir) {
    const int p = SlgCalc_GetAttackHitProbabilityMain(source_index, target_index, catch_dir);
    if (!IsThief(source_index)) return p;
    const int chara = Chara(target_index);
    if (SlgData_GetDropPotch(chara) > 0 || HasSomethingToSteal(chara)) return p;
    return 0;
}

int SlgCalc_GetCounterProbability(int unit_index) {
    int c = Skill(unit_index, 1);
    if (c <= 0) c = Skill(unit_index, 3, 1);
    if (c <= 0) return c;
    c += Equip(unit_index, EQUIP_COUNTER);
    if (Sphere(unit_index, SPHERE_AVOID)) c = c * 120 / 100;
    return c;
}

int SlgCalc_GetAttackCounterProbability(int source_index, int target_index, int catch_dir, int type,
                                        const SLGGRID_POS* source_pos, const SLGGRID_POS* target_pos) {
    if (IsThief(source_index)) return 0;
    int c = SlgCalc_GetCounterProbability(target_index);
    if (c == 0 || Has(target_index, NO_COUNTER) || SlgUnit_IsPartner(source_index, target_index) ||
        SlgData_CheckChildZavTrauma(Chara(target_index)))
        return 0;
    const SLGGRID_POS spos = source_pos ? *source_pos : PosOf(source_index);
    const SLGGRID_POS tpos = target_pos ? *target_pos : PosOf(target_index);
    if (catch_dir == -1) {
        const SLGUNIT_WORK* tw = SlgUnit_GetUnitWork(target_index);
        catch_dir = SlgUnit_GetCatchTypeByPos(source_index, target_index, &spos, &tpos, tw ? tw->dir : 0);
    }
    c += DirHosei(counter_dir_hosei, catch_dir) * (100 - Skill(target_index, 23)) / 100;
    if (type != 0 || !SlgUnit_CheckEnableAttackSpecifyPos(target_index, source_index, &tpos, &spos)) c = 0;
    return Clamp100(c);
}

int SlgCalc_GetCriticalProbability(int source_index, int target_index, int) {
    const int s = source_index, t = target_index;
    int p = (256 * CharaParam(s, PARAM_TEC) + 128 * CharaParam(s, PARAM_LUCK) - 128 * CharaParam(t, PARAM_AVOID) -
             64 * CharaParam(t, PARAM_LUCK)) / 4 / 256;
    p = std::max(p, 2);
    p += Skill(s, 6, 1) + Skill(s, 22) + Equip(s, EQUIP_CRITICAL);
    if (Sphere(s, SPHERE_CRITICAL)) p = p * 120 / 100;
    return p;
}

namespace {
bool CannotDefend(int target) { return SlgUnit_IsRideOn(target) || Has(target, NO_DEFENCE); }
}  // namespace

int SlgCalc_GetParingProbability(int, int target_index, int catch_dir) {
    if (CannotDefend(target_index)) return 0;
    return Skill(target_index, 2) + DirHosei(base_dir_hosei, catch_dir);
}

int SlgCalc_GetShieldGuardProbability(int, int target_index, int catch_dir) {
    if (CannotDefend(target_index) || !SlgData_IsEquipShield(Chara(target_index)) || NoShieldSide(catch_dir))
        return 0;
    return Skill(target_index, 8) + DirHosei(base_dir_hosei, catch_dir);
}

int SlgCalc_GetArmorGuardProbability(int, int target_index, int) {
    if (CannotDefend(target_index) || !SlgData_IsEquipHeavyArmor(Chara(target_index))) return 0;
    return Skill(target_index, 9) ? 100 : 0;
}

int SlgCalc_GetCriticalGuardProbability(int, int target_index, int) {
    if (CannotDefend(target_index) || !SlgData_IsEquipHeavyArmor(Chara(target_index))) return 0;
    return Skill(target_index, 9, 1);
}

int SlgCalc_GetNormalGuardProbability(int, int target_index, int catch_dir) {
    if (CannotDefend(target_index)) return 0;
    return Skill(target_index, 28) + DirHosei(base_dir_hosei, catch_dir);
}

int SlgCalc_GetSpinningShieldProbability(int source_index, int target_index, int catch_dir) {
    if (CannotDefend(target_index) || !SlgUnit_IsThrowWeapon(source_index) || NoShieldSide(catch_dir)) return 0;
    return Skill(target_index, 4) + DirHosei(base_dir_hosei, catch_dir);
}

int SlgCalc_GetCrushProbability(int source_index, int, int) { return Skill(source_index, 5); }

// ---- Damage ----------------------------------------------------------------------------------

int SlgCalc_GetNormalAttackDamage(int source_index, int target_index, int attack_result, int hit_count,
                                  int catch_dir) {
    const int s = source_index, t = target_index;
    const int attack = SlgUnit_GetParam(s, PARAM_ATTACK);
    int defence = SlgUnit_GetParam(t, PARAM_DEFENCE);
    const int diff = SlgUnit_GetParam(s, PARAM_POW) - SlgUnit_GetParam(t, PARAM_DEF);
    if (attack_result == SLG_ATTACK_RESULT_CRUSH) defence -= SlgUnit_GetParam(t, PARAM_DEF);
    int d = std::max(0, (attack - defence) * DiffRateOf(nattack_param_diff_table, diff) / 100);
    d += d * DirHosei(damage_dir_hosei, catch_dir) / 100;
    if (const int multi = Skill(s, 7)) d = d * multi / 100;
    if (SlgAttack_IsDoubleHit(s, SlgAttack_HitCount2AttackCount(s, hit_count))) d /= 2;
    d = std::max(1, d * (110 - Draw(20)) / 100);
    switch (attack_result) {
    case SLG_ATTACK_RESULT_CRITICAL: d *= 2; [[fallthrough]];
    case SLG_ATTACK_RESULT_HIT:
    case SLG_ATTACK_RESULT_MAGIC_SWORD:
        if (SlgCalc_GetArmorGuardProbability(s, t, catch_dir)) d = std::max(1, d - d * Skill(t, 9) / 100);
        break;
    case SLG_ATTACK_RESULT_GUARD: d /= 2; break;
    case SLG_ATTACK_RESULT_SHIELD: case SLG_ATTACK_RESULT_FULLDEF: case SLG_ATTACK_RESULT_MISS:
    case SLG_ATTACK_RESULT_MISS_CROSS: case SLG_ATTACK_RESULT_PARRY: case SLG_ATTACK_RESULT_NODAMAGE:
    case SLG_ATTACK_RESULT_SPINNING:
        d = 0;
        break;
    case SLG_ATTACK_RESULT_CROSS: {
        int reflected = SlgCalc_GetNormalAttackTotalDamage(t, s, SLG_ATTACK_RESULT_HIT, 0, 0);
        if (Sphere(s, SPHERE_HUNTER)) reflected = DamageValue(reflected, 10);
        d += reflected * Skill(s, 3) / 100;
        break;
    }
    default: break;
    }
    return d;
}

int SlgCalc_GetNormalAttackTotalDamage(int source_index, int target_index, int attack_result, int catch_dir,
                                       int is_counter) {
    if (IsThief(source_index)) return 0;
    const int n = SlgCalc_GetNormalAttackHitCount(source_index, target_index, attack_result, 0);
    const bool hunter = Sphere(source_index, SPHERE_HUNTER) && attack_result != SLG_ATTACK_RESULT_MAGIC_SWORD;
    int sum = 0;
    for (int i = 0; i < n; i++) {
        int d = SlgCalc_GetNormalAttackDamage(source_index, target_index, attack_result, i, catch_dir);
        if (is_counter) d /= 2;
        if (hunter) d = DamageValue(d, 10);
        sum += d;
    }
    return sum + SlgCalc_GetAddDamage(source_index, target_index, attack_result,
                                      SlgCalc_GetAddDamageAttribute(source_index), sum);
}

namespace {
int AverageTotalDamage(int source_index, int target_index, int catch_dir, int is_counter) {
    SlgRand_SetAverageMode(1);
    const int d = SlgCalc_GetNormalAttackTotalDamage(source_index, target_index, SLG_ATTACK_RESULT_HIT, catch_dir,
                                                     is_counter);
    SlgRand_SetAverageMode(0);
    return d;
}
}  // namespace

int SlgCalc_GetNormalAttackTotalDamageAverage(int source_index, int target_index, int catch_dir) {
    return AverageTotalDamage(source_index, target_index, catch_dir, 0);
}

int SlgCalc_GetCounterAttackTotalDamageAverage(int source_index, int target_index, int catch_dir) {
    return AverageTotalDamage(source_index, target_index, catch_dir, 1);
}

int SlgCalc_GetNormalAttackTotalDamageAverageWithPos(int source_index, int target_index,
                                                     const SLGGRID_POS* source_gpos) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(source_index);
    if (!w || !source_gpos) return 0;
    const SLGGRID_POS keep = w->gpos;
    w->gpos = *source_gpos;
    const int d = AverageTotalDamage(source_index, target_index, SlgUnit_GetCatchType(source_index, target_index), 0);
    w->gpos = keep;
    return d;
}

int SlgCalc_GetNormalAttackMaxRate() { return nattack_param_diff_table[16].rate; }

int DamageValue(int base, int probability) {
    if (base <= 0) return 0;
    return std::max(1, base * probability / 100);
}

void SlgCalc_DamageValueRelocate(int total, int nums, short* table) {
    // The count may come from effect data: keep it inside the largest table
    // this is used on, and spread a single entry without dividing by zero.
    if (nums <= 0 || !table) return;
    nums = std::min(nums, SLG_MAGIC_DAMAGE_TABLE_MAX);
    if (total <= nums) {
        for (int k = 0; k < nums; k++) {
            table[k] = static_cast<short>(total > 0 ? 1 : 0);
            if (total > 0) total--;
        }
        return;
    }
    const int avg = total / nums, half = nums / 2;
    for (int k = 0; k < nums; k++) {
        int v = avg - (half ? (SlgMisc_CRand() % (nums - k)) / half : 0);
        v = total >= 0 ? std::max(v, 0) : std::min(v, 0);
        table[nums - 1 - k] = static_cast<short>(v);
        total -= v;
    }
    table[0] = static_cast<short>(table[0] + total);
}

int SlgCalc_GetAddDamageAttribute(int source_index) {
    if (Has(source_index, SLG_STATUS_MASK_BODY))
        for (const StatusAttribute& row : add_damage_status)
            if (Has(source_index, row.status)) return row.attribute;
    return Skill(source_index, 29) > 0 ? 10 : 0;
}

int SlgCalc_GetAddDamage(int source_index, int, int result, int attribute, int total_damage) {
    int e;
    if (attribute == 10) {
        const int s = Skill(source_index, 29);
        if (s == 0) return 0;
        e = total_damage * s / 100;
        e = e * (110 - Draw(20)) / 100;
    } else if (attribute >= 1 && attribute <= 5) {
        switch (result) {
        case 5: case 6: case 7: case 8: case 10: case 11: return 0;
        default: break;
        }
        e = SlgUnit_GetParam(source_index, PARAM_MAG) * (110 - Draw(20)) / 100;
    } else {
        return 0;
    }
    if (e <= 0) e = total_damage > 0 ? 1 : 0;
    return e;
}

// ---- Statuses, counts, steals ----------------------------------------------------------------

namespace {
// The sphere that adds a status on a hit, with its base chance.
struct SphereStatus {
    int sphere;
    u_long status;
};
const SphereStatus sphere_status[3] = {{SPHERE_BLIND, Bit(25)}, {SPHERE_BALLOON, Bit(26)}, {SPHERE_SILENCE, Bit(24)}};

// Calls `f(status, base)` for every status the attacker's spheres may add.
template <class F>
void ForEachSphereStatus(int source, F f) {
    for (int slot = 0; slot < 3; slot++) {
        const int sphere = SlgUnit_GetEquipSphere(source, slot);
        for (const SphereStatus& ss : sphere_status)
            if (sphere == ss.sphere) f(ss.status, 30);
        if (sphere == SPHERE_TRICK)
            for (u_long st : trick_efct_status) f(st, 15);
    }
}
}  // namespace

void SlgCalc_GetNormalAttackStatus(SlgAttackResult* result, int source_index, int target_index, int,
                                   int attack_result) {
    const int s = source_index, t = target_index;
    if (IsPlayer(s) && IsPlayer(t)) result->target_status_on |= Bit(27);
    const bool hit = CountsAsHit(attack_result);
    if (hit && attack_result != SLG_ATTACK_RESULT_STEAL_OK) {
        if (Has(t, Bit(23))) result->target_status_off |= Bit(23);
        if (SlgCalc_CheckChantCancel(t)) result->target_status_off |= Bit(17);
        if (attack_result == SLG_ATTACK_RESULT_CRUSH) result->target_status_on |= Bit(20);
    } else if (attack_result == SLG_ATTACK_RESULT_PARRY) {
        if (!SlgUnit_IsThrowWeapon(s)) {
            const int p = SlgCalc_GetStatusChangeProbability(t, s, 0, Bit(20), Skill(t, 2, 1));
            if (Draw(100) < p) result->source_status_on |= Bit(20);
        }
    } else if (attack_result == SLG_ATTACK_RESULT_NODAMAGE) {
        result->target_status_off |= Bit(9);
    }
    result->source_status_off |= Bit(15);
    if (!hit) return;
    ForEachSphereStatus(s, [&](u_long status, int base) {
        const int p = SlgCalc_GetStatusChangeProbability(s, t, 0, status, base);
        if (Draw(100) < p) result->target_status_on |= status;
    });
    if (Slg_IsMonsterID(Chara(s)))
        for (int i = 0; i < 16; i++) {
            const int p = SlgCalc_GetStatusChangeProbability(s, t, 0, add_status_table[i],
                                                             SlgUnit_GetAttackAddStatus(s, i));
            if (p != 0 && Draw(100) < p) result->target_status_on |= add_status_table[i];
        }
    if (SlgUnit_IsThrowWeapon(s)) {
        if (Has(t, Bit(26))) result->target_status_off |= Bit(26);
        result->target_status_on &= ~Bit(26);
    }
}

int SlgCalc_GetNormalAttackCount(int source_index, int, int, int) {
    if (SlgUnit_IsRideOn(source_index) && !SlgUnit_IsThrowWeapon(source_index)) return 1;
    const int n = Skill(source_index, 7, 1);
    return n ? n : 1;
}

int SlgCalc_GetNormalAttackHitCount(int source_index, int target_index, int attack_result, int type) {
    return SlgAttack_AttackCount2HitCount(
        source_index, SlgCalc_GetNormalAttackCount(source_index, target_index, attack_result, type));
}

int SlgCalc_GetAttackAddStatusProbabilityAll(int source_index, int target_index, int) {
    int best = 0;
    ForEachSphereStatus(source_index, [&](u_long status, int base) {
        best = std::max(best, SlgCalc_GetStatusChangeProbability(source_index, target_index, 0, status, base));
    });
    const int chara = Chara(source_index);
    if (Slg_IsMonsterID(chara))
        for (int i = 0; i < 16; i++)
            best = std::max(best, SlgCalc_GetStatusChangeProbability(source_index, target_index, 0,
                                                                     add_status_table[i],
                                                                     SlgData_GetAttackAddStatus(chara, i)));
    return best;
}

int SlgCalc_GetStealResult(int source_index, int target_index, int is_nya) {
    const int base = is_nya ? 100
                            : SlgCalc_GetAttackHitProbability(source_index, target_index,
                                                              SlgUnit_GetCatchType(source_index, target_index));
    const int chara = Chara(target_index);
    for (int no = 0; no < 2; no++) {
        if (SlgData_GetStealItemID(chara, no) <= 0 || SlgData_GetStealItemNums(chara, no) <= 0 ||
            SlgData_CheckStealItemFlag(chara, no))
            continue;
        if (Draw(100) < SlgData_GetStealItemProbability(chara, no) + base) return no;
    }
    return -1;
}

u_int SlgCalc_GetStealPotchResult(int source_index, int target_index) {
    const int p = SlgCalc_GetAttackHitProbability(source_index, target_index,
                                                  SlgUnit_GetCatchType(source_index, target_index));
    if (Draw(100) < p) return static_cast<u_int>(SlgData_GetDropPotch(Chara(target_index)));
    return 0;
}
