/*
 * Works out what a magic does to its target, to its caster and to the battle field, and writes the
 * outcome into an SlgMagicResult. A magic carries four status entries; a target rule decides
 * whether an entry applies to a unit, and the entry's kind then selects damage, recovery, a cure
 * or a status roll. The result functions record the outcome without applying it to the units. The
 * previews run the same target calculation on a local record, after a hit check against the
 * caster's areas. Repeated hits build up in one record, so the first call for a target must come
 * without the ADD flag, which keeps earlier contents.
 */
#include "src/game/slg/slg_calc.h"

#include <algorithm>

#include "src/game/slg/slg_calc_internal.h"

using namespace slg_calc_detail;

// ---- Magic -----------------------------------------------------------------------------------

namespace {
// Entry s runs from 0 to 3. Field 0 is the target rule, 1 the effect kind, 2 the duration, 3 the
// chance or rate in per cent, and 4 a further amount used by the damage and recovery kinds.
int StatusData(int magic_id, int s, int i) { return gSlgMagicGetStatusData(magic_id, s, i); }
bool IsFlyingImmune(int magic_id, int target) {
    return gSlgMagicIsInvalidAirUnit(magic_id) && SlgUnit_IsAirUnit(target);
}
// Bit 8 wards off magic of every type but items. The target result spends the ward by lifting that
// bit.
bool Nullifies(int magic_id, int target) {
    return Has(target, Bit(8)) && gSlgMagicGetMagicType(magic_id) != MAGIC_TYPE_ITEM;
}

// The cell an effect area is anchored at: the cursor when it follows it.
SLGGRID_POS AreaAnchor(const SLGGRID_AREAINFO* area, bool base_when_fixed) {
    if (area->bFollowCursor) {
        const SLGGRID_POS* c = SlgCursor_GetPos();
        return c ? *c : SLGGRID_POS{0, 0};
    }
    // With base_when_fixed false a fixed area is anchored at (0, 0), so its pos entries are read
    // as absolute cells. With true the result is the area's own base cell, as the range test
    // needs.
    return base_when_fixed ? area->base_pos : SLGGRID_POS{0, 0};
}
// The sums are cut to s8 with no check against the map edge, so both have to stay within -128 to
// 127.
SLGGRID_POS Offset(SLGGRID_POS base, SLGGRID_POS off) {
    return {static_cast<s8>(base.v + off.v), static_cast<s8>(base.h + off.h)};
}

// The target flag a preview gives a unit: aimed at attribute cells, a random
// target, or the origin of the caster's effect area.
int PreviewTargetFlag(int source, int target, int magic_id) {
    const int unite_id = SlgUnite_MagicID2UniteID(magic_id);
    // The order sets the priority: attribute cells, then random, then origin. A unite magic takes
    // the attribute flag for partners of the source alone, and it never gets the origin flag.
    if (gSlgMagicIsMagicTargetAttribute(magic_id) && (unite_id == 0 || SlgUnit_IsPartner(source, target)))
        return SLG_MAGIC_TFLAG_ATTRIBUTE;
    if (gSlgMagicIsRandomTarget(magic_id)) return SLG_MAGIC_TFLAG_RANDOM;
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(source);
    if (unite_id == 0 && w && w->magic_effect_area && w->magic_effect_area->pos_nums > 0) {
        const SLGGRID_AREAINFO* a = w->magic_effect_area;
        // Just the first cell of the effect area counts as the origin; units on its other cells
        // get no flag.
        const SLGGRID_POS first = Offset(AreaAnchor(a, false), a->pos[0]);
        if (SlgUnit_GetUnitIndex(&first) == target) return SLG_MAGIC_TFLAG_ORIGIN;
    }
    return 0;
}
}  // namespace

// Returns 1 as soon as one cell the unit covers has either of the magic's two target attributes. A
// unit without area data never matches.
int MagicCheckGridAttibute(int unit_index, int magic_id) {
    const SLGUNIT_AREA* area = SlgUnit_GetUnitAreaDataFromIndex(unit_index);
    if (!area) return 0;
    const SLGGRID_POS at = PosOf(unit_index);
    // At most seven cells are read, whatever count the area data gives.
    for (int i = 0; i < area->grid_nums && i < 7; i++) {
        const SLGGRID_POS cell = Offset(at, area->gpos[i]);
        const int attribute = SlgGrid_GetGridAttribute(&cell);
        for (int no = 0; no < 2; no++) {
            const int want = gSlgMagicGetTargetAttribute(magic_id, no);
            // A wanted attribute of 0 means the slot is empty; without this test, cells of
            // attribute 0 would match it.
            if (want != 0 && attribute == want) return 1;
        }
    }
    return 0;
}

// target_data is the entry's target rule, and the result is 1 when the entry applies to this
// target. The flags narrow the choice first: attribute lets through rules 17 to 19 and 22 to 24,
// random or add lets through 28 and 29. With both sorts of flag set, no rule passes.
int SlgCalc_CheckMagicStatusData(int source_index, int target_index, int magic_id, int target_data,
                                 int target_flag) {
    const int kind = target_data;
    if ((target_flag & SLG_MAGIC_TFLAG_ATTRIBUTE) && !((kind >= 17 && kind <= 19) || (kind >= 22 && kind <= 24)))
        return 0;
    const bool random_or_add = target_flag & (SLG_MAGIC_TFLAG_RANDOM | SLG_MAGIC_TFLAG_ADD);
    if (random_or_add && kind != 28 && kind != 29) return 0;
    const bool attribute = target_flag & SLG_MAGIC_TFLAG_ATTRIBUTE;
    const bool origin = target_flag & SLG_MAGIC_TFLAG_ORIGIN;
    const bool self = source_index == target_index;
    // Partner and cell tests are lambdas so that they run just for the rules that need them.
    auto partner = [&] { return SlgUnit_IsPartner(source_index, target_index) != 0; };
    auto on_cell = [&] { return MagicCheckGridAttibute(target_index, magic_id) != 0; };
    switch (kind) {
    case 2: return !partner();
    case 3: return partner();
    case 4: return 1;
    case 13: return !SlgUnit_IsAirUnit(target_index);
    case 14: return self;
    case 15: return partner() && !self;
    case 16: return !self;
    case 17: case 22: return attribute && !partner() && on_cell();
    case 18: case 23: return attribute && partner() && on_cell();
    case 19: case 24: return attribute && on_cell();
    case 25: return origin;
    case 26: return !origin;
    case 27: return !origin && !self;
    case 28: return random_or_add;
    case 29: return random_or_add && !SlgUnit_IsAirUnit(target_index);
    // An empty entry has rule 0 and ends here, which is how the callers' loops skip unused
    // entries.
    default: return 0;
    }
}

// Returns a status mask that may hold several bits, or 0 for a number with no unit status. The two
// element kinds are settled before the table search, where their rows hold 0. With element 3, kind
// 32 gives bit 14 and kind 50 gives bit 44.
u_long _change_magicstatus2unitstatus(int magic_status, int magic_atr) {
    if (magic_status == MAGIC_STATUS_WEAPON_ELEMENT || magic_status == MAGIC_STATUS_ELEMENT_WARD) {
        // By element: fire, wind, earth, thunder, water.
        static const int weapon[6] = {-1, 10, 12, 14, 13, 11};
        static const int ward[6] = {-1, 40, 42, 44, 43, 41};
        // Must come before the lookup: it keeps the index inside the arrays and away from the -1
        // in slot 0, which cannot be used as a shift.
        if (magic_atr < 1 || magic_atr > 5) return 0;
        return Bit(magic_status == MAGIC_STATUS_WEAPON_ELEMENT ? weapon[magic_atr] : ward[magic_atr]);
    }
    for (const MagicStatus& row : unit_status_table)
        if (row.magic_status == magic_status) return row.status;
    return 0;
}

// Returns a value and not a bit mask: 35 gives 16, other numbers give 0.
u_int _change_magicstatus2gamestatus(int magic_status) {
    for (const MagicStatus& row : game_status_table)
        if (row.magic_status == magic_status) return static_cast<u_int>(row.status);
    return 0;
}

// Appends the statuses of one entry that pass their roll. Each bit is rolled on its own against
// the target's resistance to it, so a kind with five statuses can add some and miss others.
void SlgCalc_MagicStatus(SlgMagicResult* result, int magic_id, int source_index, int target_index, int status_no) {
    u_long mask = _change_magicstatus2unitstatus(StatusData(magic_id, status_no, 1), gSlgMagicGetAttribure(magic_id));
    const int time = StatusData(magic_id, status_no, 2);
    const int base = StatusData(magic_id, status_no, 3);
    while (mask) {
        // Isolates the lowest set bit: 1100 in binary gives 0100, and clearing it leaves 1000 for
        // the next turn.
        const u_long bit = mask & (~mask + 1);
        mask &= ~bit;
        const int p = SlgCalc_GetStatusChangeProbability(source_index, target_index, magic_id, bit, base);
        // A draw equal to the chance fails, and a chance of 0 lets nothing through.
        if (p < 0 || Draw(100) >= p) continue;
        AddMagicStatus(result, bit, time);
        // Bit 29 kills outright, so the target is marked dead here without regard to its HP.
        if (bit == Bit(29)) result->target_dead = 1;
    }
}

// Fills the record for one target in a fixed order: entries, total damage, kin limit, side effects
// of damage, and last the ward. Later steps rely on the totals left by earlier ones.
void SlgCalc_GetMagicResult_Target(SlgMagicResult* result, int magic_id, int source_index, int target_index,
                                   int target_flag) {
    if (!(target_flag & SLG_MAGIC_TFLAG_ADD)) std::memset(static_cast<void*>(result), 0, sizeof *result);
    result->unit_index = static_cast<short>(target_index);
    const int unite_id = SlgUnite_MagicID2UniteID(magic_id);
    bool kin = false;
    if (!(target_flag & SLG_MAGIC_TFLAG_NO_KIN)) {
        // For a unite magic that SlgUnite_IsJoinZav answers with a nonzero number, that number
        // replaces the caster's character in the kin check.
        const int zav = unite_id ? SlgUnite_IsJoinZav(unite_id) : 0;
        kin = SlgData_CheckZavTrauma(zav ? zav : Chara(source_index), Chara(target_index)) != 0;
    }
    const bool nullified = Nullifies(magic_id, target_index);
    if (IsFlyingImmune(magic_id, target_index)) {
        // Leaves before any entry is read, so an immune flier takes neither damage nor status.
        result->result = 0;
        result->is_invalid_air = 1;
        return;
    }
    const int attribute = gSlgMagicGetAttribure(magic_id);
    bool sleep_magic = false;
    int value = 0;
    // The entries share one value: when several damage or recovery entries apply, the last one
    // sets the amount and they are not added up.
    for (int s = 0; s < 4; s++) {
        if (!SlgCalc_CheckMagicStatusData(source_index, target_index, magic_id, StatusData(magic_id, s, 0),
                                          target_flag))
            continue;
        const int kind = StatusData(magic_id, s, 1);
        const int rate = StatusData(magic_id, s, 3);
        const int param = StatusData(magic_id, s, 4);
        switch (kind) {
        case 1: case 29:
            result->result |= SLG_MAGIC_RESULT_DAMAGE;
            value = SlgCalc_GetMagicDamage(magic_id, source_index, target_index, 0, param);
            break;
        case 40:
            result->result |= SLG_MAGIC_RESULT_DAMAGE;
            // The rate is applied after the minimum of 1 inside SlgCalc_GetMagicDamage, so the
            // amount can drop to 0: 1 at rate 50 gives 0.
            value = SlgCalc_GetMagicDamage(magic_id, source_index, target_index, 0, param) * rate / 100;
            break;
        case 33:
            result->result |= SLG_MAGIC_RESULT_DAMAGE;
            // Uses the normal attack formula and scales it by the entry's parameter: 200 damage at
            // 150 gives 300. The extra damage below is worked out from that scaled amount.
            value = SlgCalc_GetNormalAttackTotalDamage(source_index, target_index, SLG_ATTACK_RESULT_MAGIC_SWORD,
                                                       SlgUnit_GetCatchType(source_index, target_index), 0) *
                    param / 100;
            if (gSlgMagicIsMagicSword(magic_id))
                result->add_damage = static_cast<short>(
                    SlgCalc_GetAddDamage(source_index, target_index, SLG_ATTACK_RESULT_HIT, attribute, value));
            break;
        case 41: case 51:
            result->result |= SLG_MAGIC_RESULT_DAMAGE;
            value = SlgCalc_GetUniteAttackDamage(unite_id, target_index, rate, param, kind);
            break;
        case 2:
            result->result |= SLG_MAGIC_RESULT_RECOVER;
            value = SlgCalc_GetMagicDamage(magic_id, source_index, target_index, 1, param);
            break;
        case 48:
            result->result |= SLG_MAGIC_RESULT_RECOVER;
            value = SlgUnit_GetMaxHP(target_index);
            break;
        case 6:
            result->result |= SLG_MAGIC_RESULT_STATUS;
            result->is_water_recover = 1;
            result->status_off |= 0x0FF80000ull;   // bits 19-27
            break;
        case 36: case 37: case 38:
            result->result |= SLG_MAGIC_RESULT_STATUS;
            // The same kinds and bits appear in SlgCalc_GetRecoverStatus, which previews the cure;
            // keep the two in step.
            result->status_off |= Bit(kind == 36 ? 22 : kind == 37 ? 24 : 26);
            break;
        case 46:
            result->is_change_fishman = 1;
            result->result |= SLG_MAGIC_RESULT_RECOVER;
            break;
        case 49:
            result->result |= SLG_MAGIC_RESULT_STATUS;
            result->is_lasa_level = static_cast<char>(param);
            break;
        default:
            result->result |= SLG_MAGIC_RESULT_STATUS;
            SlgCalc_MagicStatus(result, magic_id, source_index, target_index, s);
            if (kind == MAGIC_KIND_SLEEP) sleep_magic = true;
            break;
        }
    }
    const bool damage = result->result & SLG_MAGIC_RESULT_DAMAGE;
    if (result->result & (SLG_MAGIC_RESULT_DAMAGE | SLG_MAGIC_RESULT_RECOVER)) {
        // With the ADD flag the hit joins the earlier ones: 30 and then 25 leave damage 55 and a
        // count of 2.
        if (target_flag & SLG_MAGIC_TFLAG_ADD) {
            result->damage_count++;
            result->damage = static_cast<short>(result->damage + value);
        } else {
            result->damage = static_cast<short>(value);
            result->damage_count = 1;
        }
    }
    if (damage) {
        const int hp = SlgUnit_GetHP(target_index);
        // A blow on kin must leave 1 HP. With 40 HP and 55 damage, damage becomes 39, and the
        // extra damage is worked out again from that smaller amount.
        if (kin && result->damage >= hp) {
            result->damage = static_cast<short>(hp - 1);
            result->is_trauma = 1;
            if (result->add_damage)
                result->add_damage = static_cast<short>(SlgCalc_GetAddDamage(
                    source_index, target_index, SLG_ATTACK_RESULT_HIT, attribute, result->damage));
        }
        // The extra damage is cut separately, since the sum may still kill. With 40 HP, 30 damage
        // and 15 extra, the extra becomes 9 and the total 39, so the death test below does not
        // fire.
        if (kin && result->damage + result->add_damage >= hp) {
            result->add_damage = static_cast<short>(hp - result->damage - 1);
            result->is_trauma = 1;
        }
        if (result->damage + result->add_damage >= hp) result->target_dead = 1;
    }
    // Runs after the kin limit so that the damage table is built from the final damage. The extra
    // damage is not part of it.
    if (result->result & (SLG_MAGIC_RESULT_DAMAGE | SLG_MAGIC_RESULT_RECOVER))
        SlgCalc_DamageValueRelocate(result->damage, result->damage_count, result->damage_table);
    if (damage) {
        // Damage lifts bit 23, unless this magic carries the sleep kind itself.
        if (!sleep_magic && Has(target_index, Bit(23))) result->status_off |= Bit(23);
        if (SlgCalc_CheckChantCancel(target_index)) result->status_off |= Bit(17);
        // A player unit that damages another player unit gives it bit 27 for a time of 3, with no
        // roll and no resistance check.
        if (source_index != target_index && IsPlayer(source_index) && IsPlayer(target_index))
            AddMagicStatus(result, Bit(27), 3);
    }
    // Has to stay last, since it overrides what the steps above stored. status_off is assigned and
    // not combined, so the ward itself is the one status lifted and any cure is lost.
    if (nullified) {
        result->status_off = Bit(8);
        result->status_on_nums = 0;
        for (int i = 0; i < result->damage_count && i < SLG_MAGIC_DAMAGE_TABLE_MAX; i++) result->damage_table[i] = 0;
        result->damage = 0;
        result->add_damage = 0;
        result->is_invalid_magic = 1;
        result->is_trauma = 0;
        result->is_water_recover = 0;
        result->target_dead = 0;
    }
}

// Clears the record and fills in what casting does to the caster. The status needs no roll; full
// resistance is the one thing that removes it.
void SlgCalc_GetMagicResult_Source(SlgMagicResult* result, int magic_id, int source_index, int) {
    std::memset(static_cast<void*>(result), 0, sizeof *result);
    result->unit_index = static_cast<short>(source_index);
    const int source_status = gSlgMagicGetSourceStatus(magic_id);
    if (source_status == 49) {
        result->is_lasa_level = 2;
        result->result |= SLG_MAGIC_RESULT_STATUS;
    } else {
        const u_long mask = SlgCalc_CheckResistStatus_Source(
            source_index, _change_magicstatus2unitstatus(source_status, gSlgMagicGetAttribure(magic_id)));
        int time = gSlgMagicGetSourceStatusTime(magic_id);
        // A positive time is stored one higher, so 3 becomes 4; zero and negative times stay as
        // they are.
        if (time > 0) time++;
        if (mask) {
            // The whole mask goes into one slot, even with several bits, unlike the target's
            // record, where SlgCalc_MagicStatus gives every bit its own slot.
            result->status_on[0] = mask;
            result->status_on_time[0] = static_cast<char>(time);
            result->status_on_nums = 1;
            result->result |= SLG_MAGIC_RESULT_STATUS;
        }
    }
    if (gSlgMagicGetEfctType(magic_id, 1) == 2) result->status_off |= Bit(15);
    if (const int rate = gSlgMagicGetSourceDamage(magic_id); rate > 0) {
        result->result |= SLG_MAGIC_RESULT_DAMAGE;
        result->damage_count = 1;
        // A share of current HP, rounded down: 250 HP at rate 10 costs 25, and 5 HP costs 0.
        result->damage = result->damage_table[0] = static_cast<short>(SlgUnit_GetHP(source_index) * rate / 100);
    }
}

// Resets the count but not the slots, and the loop combines new values into them with an OR, so
// the caller has to pass a record whose status_on is zero.
void SlgCalc_GetMagicResult_Game(SlgMagicResult* result, int magic_id) {
    result->status_on_nums = 0;
    for (int s = 0; s < 4; s++) {
        const int kind = StatusData(magic_id, s, 1), chance = StatusData(magic_id, s, 3);
        if (kind == 0 || chance < 0) continue;
        if (Draw(100) < chance && result->status_on_nums < SLG_MAGIC_STATUS_MAX) {
            result->status_on[result->status_on_nums] |= _change_magicstatus2gamestatus(kind);
            result->status_on_time[result->status_on_nums] = static_cast<char>(StatusData(magic_id, s, 2));
            result->status_on_nums++;
        }
    }
}

// Type 1 is recovery; other types are damage. With 100 magic, param 50 and a guard of 40, the
// difference of 60 gives rate 144 and so 216. A skill of 20 raises that to 259, and taking off the
// guard leaves 219 before the random spread.
int SlgCalc_GetMagicDamage(int magic_id, int source_index, int target_index, int type, int param) {
    const int attack = SlgUnit_GetParam(source_index, PARAM_MAG);
    int defence = SlgUnit_GetParam(target_index, PARAM_MDEF);
    const int skill_id = SlgSkill_MagicID2SkillID(magic_id);
    const int skill = skill_id ? Skill(source_index, skill_id) : 0;
    if (type == 1) {
        // An item heals its fixed amount, untouched by the user's magic, skill or the random
        // spread.
        if (gSlgMagicGetMagicType(magic_id) == MAGIC_TYPE_ITEM) return param;
        // Healing ignores the target's magic defence, so the rate follows the caster's magic
        // alone.
        defence = 0;
    }
    const int guard = defence * SlgUnit_GetMagicAttributeValue(target_index, gSlgMagicGetAttribure(magic_id), 1) / 100;
    const int rate = DiffRateOf(mattack_param_diff_table, attack - guard);
    int d = ((attack + param) * rate / 100) * (100 + skill) / 100 - guard;
    // A draw of 1 gives 109 per cent and a draw of 20 gives 90.
    d = d * (110 - Draw(20)) / 100;
    return std::max(1, d);
}

// Kind 41 is met by the target's defence and the other unite kind by its magic defence. Members
// with 80 and 60 make 140; a rate of 50 raises it to 210, a defence of 70 leaves 140, and a base
// of 60 makes 200 before the spread.
int SlgCalc_GetUniteAttackDamage(int unite_id, int target_index, int param_rate, int base_damage, int type) {
    const int defence = SlgUnit_GetParam(target_index, type == 41 ? PARAM_DEF : PARAM_MDEF);
    int power = 0;
    const int members = SlgUnite_GetJoinCharaNums(unite_id);
    for (int no = 0; no < members; no++) {
        const int u = SlgUnite_GetJoinUnitIndex(unite_id, no);
        // A negative index marks a member with no unit, who adds nothing.
        if (u < 0) continue;
        power += std::max(SlgUnit_GetParam(u, PARAM_POW), SlgUnit_GetParam(u, PARAM_MAG));
    }
    int d = power * (param_rate + 100) / 100 - defence;
    d = (d + base_damage) * (110 - Draw(20)) / 100;
    return std::max(1, d);
}

// The position in add_status_table is also the resistance slot. The comparison is exact, so status
// must be a single bit; one that is not in the table counts as no resistance.
int SlgCalc_GetResistStatusProbability(int unit_index, u_long status) {
    for (int i = 0; i < 16; i++)
        if (add_status_table[i] == status) return SlgData_GetResistStatus(Chara(unit_index), i);
    return 0;
}

// The order of the tests matters: full resistance wins even over a base of 100 or more, while
// partial resistance has no effect on such a base.
int SlgCalc_GetStatusChangeProbability(int source_index, int target_index, int magic_id, u_long status,
                                       int base_probability) {
    if (base_probability <= 0) return 0;
    const int resist = SlgCalc_GetResistStatusProbability(target_index, status);
    if (resist >= 100) return 0;
    if (magic_id == 0 && (status & Bit(26)) && SlgUnit_IsThrowWeapon(source_index)) return 0;
    if (base_probability >= 100) return base_probability;
    if (magic_id != 0) {
        const int efct = gSlgMagicGetEfctType(magic_id, 1);
        // These effect types use the base chance as it stands, without comparing parameters.
        if (efct == 5 || efct == 8) return base_probability;
    }
    const int a = CharaParam(source_index, magic_id != 0 && gSlgMagicGetMagicType(magic_id) == MAGIC_TYPE_RUNE
                                               ? PARAM_MAG
                                               : PARAM_TEC);
    // With 80 in the caster's parameter and 30 luck against 60 magic defence, 20 luck and 10
    // resistance, a base of 50 gives 40 + 15 - 30 - 10 - 10 + 50 = 55.
    const int p = a / 2 + CharaParam(source_index, PARAM_LUCK) / 2 - CharaParam(target_index, PARAM_MDEF) / 2 -
                  CharaParam(target_index, PARAM_LUCK) / 2 - resist + base_probability;
    return Clamp100(p);
}

// Takes out the statuses the unit resists fully. Partial resistance changes nothing, and statuses
// outside add_status_table pass through.
u_long SlgCalc_CheckResistStatus_Source(int unit_index, u_long status_on) {
    for (u_long st : add_status_table)
        if (st && (status_on & st) && SlgCalc_GetResistStatusProbability(unit_index, st) >= 100) status_on &= ~st;
    return status_on;
}

u_long SlgCalc_GetRecoverStatus(int magic_id) {
    u_long cure = 0;
    for (int s = 0; s < 4; s++) switch (StatusData(magic_id, s, 1)) {
        case 6: cure |= 0x0FF80000ull; break;
        case 36: cure |= Bit(22); break;
        case 37: cure |= Bit(24); break;
        case 38: cure |= Bit(26); break;
        default: break;
        }
    return cure;
}

namespace {
// Names the kinds SlgCalc_GetChangeStatus must not roll as statuses. Kinds 46, 48 and 49 do pass,
// but they map to an empty mask and so add nothing.
bool IsStatusKind(int kind) {
    switch (kind) {
    case 1: case 2: case 6: case 29: case 32: case 33: case 36: case 37: case 38: case 40: case 41: case 51:
        return false;
    default: return true;
    }
}
}  // namespace

// Makes one real roll per status, so two calls with the same arguments can give different masks.
// The local record is zeroed first because SlgCalc_MagicStatus appends to it.
u_long SlgCalc_GetChangeStatus(int source_index, int target_index, int magic_id, int is_origin) {
    SlgMagicResult local;
    std::memset(static_cast<void*>(&local), 0, sizeof local);
    const int flag = gSlgMagicIsMagicTargetAttribute(magic_id) ? SLG_MAGIC_TFLAG_ATTRIBUTE
                     : gSlgMagicIsRandomTarget(magic_id)      ? SLG_MAGIC_TFLAG_RANDOM
                     : is_origin                               ? SLG_MAGIC_TFLAG_ORIGIN
                                                               : 0;
    for (int s = 0; s < 4; s++)
        if (SlgCalc_CheckMagicStatusData(source_index, target_index, magic_id, StatusData(magic_id, s, 0), flag) &&
            IsStatusKind(StatusData(magic_id, s, 1)))
            SlgCalc_MagicStatus(&local, magic_id, source_index, target_index, s);
    u_long all = 0;
    for (int i = 0; i < local.status_on_nums; i++) all |= local.status_on[i];
    return all;
}

// Answers 0 or 100 and nothing between: the question is whether the target is reached, not a
// matter of luck.
int SlgCalc_GetMagicHitProbability(int source_index, int target_index, int, int magic_id) {
    if (const int unite_id = SlgUnite_MagicID2UniteID(magic_id)) {
        if (SlgUnit_IsPartner(source_index, target_index)) {
            const int efct = gSlgMagicGetEfctType(magic_id, 0);
            return (efct == 3 || efct == 4) && MagicCheckGridAttibute(target_index, magic_id) ? 100 : 0;
        }
        if (gSlgMagicIsMagicTargetAttribute(magic_id) && !SlgUnit_IsUnitInArea(target_index, AREA_UNITE_USE, magic_id))
            return 0;
        // A unite target outside this area is not refused yet; it goes on to the ordinary area
        // checks below.
        if (SlgUnit_IsUnitInArea(target_index, AREA_UNITE_EFCT, magic_id)) return 100;
    }
    if (IsFlyingImmune(magic_id, target_index)) return 0;
    if (source_index == target_index && gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_SELF_NEEDS_DAMAGE))
        return gSlgMagicGetSourceDamage(magic_id) > 0 ? 100 : 0;
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(source_index);
    const SLGGRID_AREAINFO* effect = w ? w->magic_effect_area : nullptr;
    if (!effect || effect->pos_nums <= 0) return 0;
    if (!gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_FREE_ANCHOR) && !gSlgMagicIsMagicTargetAttribute(magic_id) &&
        w->magic_use_area) {
        // This anchor includes the fixed area's base cell, unlike the one used for the cell search
        // below.
        const SLGGRID_POS anchor = AreaAnchor(effect, true);
        if (!SlgGrid_CheckAreaHit(w->magic_use_area, &anchor)) return 0;
    }
    const SLGGRID_POS base = AreaAnchor(effect, false);
    // Caps the count at the size of the pos array.
    const int n = std::min(effect->pos_nums, SLGGRID_AREA_POS_MAX);
    for (int i = 0; i < n; i++) {
        const SLGGRID_POS cell = Offset(base, effect->pos[i]);
        if (SlgUnit_GetUnitIndex(&cell) == target_index) return 100;
    }
    return 0;
}

// A preview of one cast, 0 when the target is not reached. add_flag must not contain the ADD flag,
// because the local record is uninitialised until the target calculation clears it.
int SlgCalc_GetMagicTotalDamage(int source_index, int target_index, int magic_id, int add_flag) {
    if (SlgCalc_GetMagicHitProbability(source_index, target_index, SlgUnit_GetCatchType(source_index, target_index),
                                       magic_id) == 0)
        return 0;
    SlgMagicResult local;
    const int flag = PreviewTargetFlag(source_index, target_index, magic_id);
    SlgCalc_GetMagicResult_Target(&local, magic_id, source_index, target_index, flag | add_flag);
    if (source_index == target_index && gSlgMagicGetSourceDamage(magic_id) > 0) {
        // This call clears the record and fills it again, so a caster aiming at itself sees its
        // own HP cost in place of the target result.
        SlgCalc_GetMagicResult_Source(&local, magic_id, source_index, target_index);
        return local.damage;
    }
    return local.damage + local.add_damage;
}

// Average mode is a shared switch, so it has to be set back before returning. It is set to 0
// whatever it was before, so the call does not nest inside another averaged section.
int SlgCalc_GetMagicTotalDamageAverage(int source_index, int target_index, int magic_id) {
    SlgRand_SetAverageMode(1);
    const int d = SlgCalc_GetMagicTotalDamage(source_index, target_index, magic_id, SLG_MAGIC_TFLAG_NO_KIN);
    SlgRand_SetAverageMode(0);
    return d;
}

// Gives the highest single chance among the statuses that apply, not a combined one: 30 and 55
// give 55. Nothing is rolled, and whether the magic reaches the target is not tested here.
int SlgCalc_GetMagicAddStatusProbabilityAll(int source_index, int target_index, int magic_id, int) {
    if (Nullifies(magic_id, target_index)) return 0;
    const int flag = PreviewTargetFlag(source_index, target_index, magic_id);
    const int attribute = gSlgMagicGetAttribure(magic_id);
    int best = 0;
    for (int s = 0; s < 4; s++) {
        if (!SlgCalc_CheckMagicStatusData(source_index, target_index, magic_id, StatusData(magic_id, s, 0), flag))
            continue;
        u_long mask = _change_magicstatus2unitstatus(StatusData(magic_id, s, 1), attribute);
        while (mask) {
            const u_long bit = mask & (~mask + 1);
            mask &= ~bit;
            best = std::max(best, SlgCalc_GetStatusChangeProbability(source_index, target_index, magic_id, bit,
                                                                     StatusData(magic_id, s, 3)));
        }
    }
    return best;
}
