#include "src/game/slg/slg_calc.h"

#include <algorithm>
#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/slg/slg_attack.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"

namespace {

constexpr u_long Bit(int n) { return 1ull << n; }

// Statuses that leave a unit unable to evade or defend, to parry, shield or
// guard, and to counter.
constexpr u_long NO_EVADE = Bit(20) | Bit(21) | Bit(23);
constexpr u_long NO_DEFENCE = NO_EVADE | Bit(17);
constexpr u_long NO_COUNTER = NO_DEFENCE | Bit(16);

constexpr int THIEF_CHARA_ID = 50;
constexpr int SPOBJ_TREASURE_BOX = 3;

enum {
    PARAM_HP = 0, PARAM_POW = 1, PARAM_TEC = 2, PARAM_MAG = 3, PARAM_AVOID = 4,
    PARAM_DEF = 5, PARAM_MDEF = 6, PARAM_LUCK = 8,
    PARAM_ATTACK = 9, PARAM_DEFENCE = 10,
};

enum {
    SPHERE_CRITICAL = 36, SPHERE_AVOID = 37, SPHERE_DRAIN = 40, SPHERE_EXP = 47, SPHERE_HUNTER = 48,
    SPHERE_TRICK = 50, SPHERE_BLIND = 51, SPHERE_BALLOON = 52, SPHERE_SILENCE = 53, SPHERE_CHARM = 54,
};

enum { EQUIP_COUNTER = 64, EQUIP_HIT = 65, EQUIP_AVOID = 66, EQUIP_CRITICAL = 67,
       EQUIP_PROTECT = 70, EQUIP_SUPPORT = 71, EQUIP_PROTECTED = 72, EQUIP_SUPPORTED = 73 };

// Per cent by the side the blow comes from (front, side, back, the two
// intermediate classes).
const signed char damage_dir_hosei[5] = {0, 25, 50, 10, 35};
const signed char avoid_dir_hosei[5] = {0, -25, -50, -10, -35};
const signed char counter_dir_hosei[5] = {0, -25, -50, -10, -35};
const signed char base_dir_hosei[5] = {0, -25, -50, -10, -35};

// An invalid side (-1 when the pair cannot be placed) counts as the front.
int DirHosei(const signed char* table, int catch_dir) {
    return catch_dir >= 0 && catch_dir < 5 ? table[catch_dir] : 0;
}
bool NoShieldSide(int catch_dir) { return catch_dir == 2 || catch_dir == 4; }

struct DiffRate {
    short diff, rate;
};
const DiffRate nattack_param_diff_table[18] = {
    {-30, 70}, {-25, 75}, {-20, 80}, {-15, 85}, {-12, 90}, {-9, 93}, {-6, 96}, {-3, 98}, {0, 100},
    {3, 102},  {6, 104},  {9, 107},  {12, 110}, {15, 115}, {20, 120}, {25, 125}, {30, 130}, {10000, 130},
};
const DiffRate mattack_param_diff_table[42] = {
    {-100, 30}, {-90, 31}, {-80, 33}, {-70, 35}, {-60, 45}, {-55, 50}, {-50, 55}, {-45, 60}, {-40, 65},
    {-36, 70},  {-32, 73}, {-28, 76}, {-24, 80}, {-20, 82}, {-17, 85}, {-14, 88}, {-11, 90}, {-8, 92},
    {-5, 95},   {-2, 98},  {0, 100},  {2, 103},  {5, 105},  {8, 108},  {11, 111}, {14, 114}, {17, 117},
    {20, 120},  {24, 123}, {28, 126}, {32, 129}, {36, 132}, {40, 135}, {45, 138}, {50, 140}, {55, 142},
    {60, 144},  {70, 146}, {80, 147}, {90, 148}, {100, 149}, {10000, 150},
};
template <int N>
int DiffRateOf(const DiffRate (&table)[N], int diff) {
    for (const DiffRate& row : table)
        if (row.diff >= diff) return row.rate;
    return table[N - 1].rate;
}

// The statuses a monster's attack may add, by its add-status values; also
// the resistance slots.
const u_long add_status_table[16] = {
    Bit(29), Bit(22), Bit(23), Bit(24), Bit(20), Bit(21), Bit(27), 0, Bit(26), Bit(25), Bit(19), 0, 0, 0, 0, 0,
};
struct StatusAttribute {
    u_long status;
    int attribute;
};
const StatusAttribute add_damage_status[5] = {
    {Bit(10), 1}, {Bit(11), 5}, {Bit(13), 4}, {Bit(14), 3}, {Bit(12), 2},
};
const u_long trick_efct_status[4] = {Bit(26), Bit(25), Bit(20), Bit(24)};
const char support_attack_damage_rate[3] = {50, 75, 100};

// Magic status numbers to unit statuses; 32 and 50 follow the magic's element.
struct MagicStatus {
    int magic_status;
    u_long status;
};
constexpr int STATUS_BY_ATTRIBUTE = -1;
const MagicStatus unit_status_table[27] = {
    {8, Bit(20)}, {9, Bit(21)},  {10, Bit(22)}, {11, Bit(23)}, {12, Bit(24)}, {13, Bit(25)}, {14, Bit(26)},
    {15, Bit(27)}, {17, Bit(29)}, {18, Bit(0)}, {20, Bit(8)},  {21, Bit(3)},  {22, Bit(5)},  {23, Bit(2)},
    {24, Bit(4)}, {30, Bit(15)}, {31, Bit(16)}, {32, 0},       {25, Bit(9)},  {34, Bit(19)}, {39, Bit(18)},
    {42, Bit(34)}, {43, Bit(35)}, {44, Bit(7)}, {45, Bit(6)},
    {47, Bit(22) | Bit(23) | Bit(24) | Bit(25) | Bit(27)}, {50, 0},
};
const MagicStatus game_status_table[1] = {{35, Bit(16)}};

constexpr int MAGIC_STATUS_WEAPON_ELEMENT = 32;
constexpr int MAGIC_STATUS_ELEMENT_WARD = 50;
constexpr int MAGIC_KIND_SLEEP = 11;
constexpr int MAGIC_TYPE_RUNE = 1, MAGIC_TYPE_SKILL = 2, MAGIC_TYPE_ATTACK = 3, MAGIC_TYPE_ITEM = 5;
constexpr int MAGIC_FLAG_FREE_ANCHOR = 64, MAGIC_FLAG_SELF_NEEDS_DAMAGE = 128;
constexpr int AREA_UNITE_EFCT = 1, AREA_UNITE_USE = 4;

// Protects and support attacks by love level 0-5.
const char protect_lovechara_prob[6] = {0, 30, 40, 40, 40, 50};
const char support_attack_lovechara_prob[6] = {0, 30, 40, 40, 40, 50};
// Snap chance by angry type 0-7.
const char kireru_prob[8] = {0, 50, 50, 50, 30, 10, 10, 10};

// Experience by level difference (target - actor + 15), clamped at the ends.
const u_short attack_base_exp_table[30] = {
    1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5, 8, 8, 8,
    10, 90, 130, 170, 210, 250, 300, 330, 365, 400, 440, 480, 530, 580, 630,
};
const u_short attack_damage_exp_table[30] = {
    1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5, 8, 8, 8,
    10, 55, 60, 70, 90, 105, 120, 140, 155, 170, 190, 210, 230, 250, 270,
};
const u_short attack_defeat_exp_table[30] = {
    6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20,
    40, 320, 370, 430, 500, 570, 650, 730, 800, 870, 950, 1050, 1150, 1350, 1550,
};
const u_short magic_base_exp_table[30] = {
    6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 15, 15, 15, 15, 15,
    20, 130, 155, 190, 220, 260, 300, 330, 365, 400, 440, 480, 530, 580, 630,
};
const u_short magic_damage_exp_table[30] = {
    1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5, 8, 8, 8,
    10, 25, 30, 40, 60, 75, 90, 110, 125, 140, 160, 180, 200, 220, 240,
};
// Kept as given, 460 before 420.
const u_short magic_defeat_exp_table[30] = {
    6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20,
    40, 300, 460, 420, 480, 550, 620, 690, 770, 850, 950, 1050, 1150, 1350, 1550,
};
struct ExpTable {
    const u_short* table;
    u_short table_nums;
};
const ExpTable AttackExpTable[6] = {
    {attack_base_exp_table, 30}, {attack_damage_exp_table, 30}, {attack_defeat_exp_table, 30},
    {magic_base_exp_table, 30},  {magic_damage_exp_table, 30},  {magic_defeat_exp_table, 30},
};
enum { EXP_ATTACK_BASE, EXP_ATTACK_DAMAGE, EXP_ATTACK_DEFEAT, EXP_MAGIC_BASE, EXP_MAGIC_DAMAGE, EXP_MAGIC_DEFEAT };
const u_short magic_exp_base[4] = {100, 100, 100, 100};
const u_short skill_exp_base[4] = {100, 100, 100, 0};
constexpr u_short item_exp_base = 100;
constexpr u_short support_command_exp_base = 100;

// The protect record of the exchange in progress.
struct _LOCAL_ATTACK_WORK {
    short protect_unit[2];
    short target_unit[2];
};
_LOCAL_ATTACK_WORK local_awork = {{-1, -1}, {-1, -1}};

// ---- Small readers ---------------------------------------------------------------------------

int Chara(int unit) { return SlgUnit_GetCharaID(unit, 0); }
int CharaParam(int unit, int param) { return SlgData_GetParam(Chara(unit), param); }
int Skill(int unit, int skill, int param = 0) { return SlgUnit_GetSkillParam(unit, skill, param); }
int Equip(int unit, int kind) { return SlgItem_GetEquipItemTotalParamPer(Chara(unit), kind); }
bool Has(int unit, u_long status) { return SlgUnit_CheckStatus(unit, status) != 0; }
bool Sphere(int unit, int sphere) { return SlgUnit_IsEquipSphere(unit, sphere) != 0; }
int Draw(int max) { return SlgRand(1, max); }
bool Roll(int chance) { return Draw(100) < chance; }
bool IsThief(int unit) { return Chara(unit) == THIEF_CHARA_ID; }
bool IsPlayer(int unit) { return SlgUnit_GetUnitType(unit) == SLG_UNIT_TYPE_FRIEND; }
int Clamp100(int p) { return std::clamp(p, 0, 100); }
// Bit 26 with status parameter 2: the unit neither counters nor is supported.
bool BalloonLocked(int unit, u_long status_on) {
    return (status_on & Bit(26)) && SlgUnit_GetStatusParam(unit, Bit(26)) == 2;
}
SLGGRID_POS PosOf(int unit) {
    SLGGRID_POS p = {0, 0};
    SlgUnit_GetPos(unit, &p);
    return p;
}

// Appends one timed status to a magic record; a ninth is dropped.
void AddMagicStatus(SlgMagicResult* r, u_long status, int time) {
    if (r->status_on_nums < 0 || r->status_on_nums >= SLG_MAGIC_STATUS_MAX) return;
    r->status_on[r->status_on_nums] = status;
    r->status_on_time[r->status_on_nums] = static_cast<char>(time);
    r->status_on_nums++;
}

bool CountsAsHit(int result) {
    switch (result) {
    case 1: case 2: case 3: case 4: case 5: case 9: case 12: case 13: case 15: return true;
    default: return false;
    }
}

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

void SlgCalc_Init() { local_awork = {{-1, -1}, {-1, -1}}; }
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

// ---- Magic -----------------------------------------------------------------------------------

namespace {
int StatusData(int magic_id, int s, int i) { return gSlgMagicGetStatusData(magic_id, s, i); }
bool IsFlyingImmune(int magic_id, int target) {
    return gSlgMagicIsInvalidAirUnit(magic_id) && SlgUnit_IsAirUnit(target);
}
bool Nullifies(int magic_id, int target) {
    return Has(target, Bit(8)) && gSlgMagicGetMagicType(magic_id) != MAGIC_TYPE_ITEM;
}

// The cell an effect area is anchored at: the cursor when it follows it.
SLGGRID_POS AreaAnchor(const SLGGRID_AREAINFO* area, bool base_when_fixed) {
    if (area->bFollowCursor) {
        const SLGGRID_POS* c = SlgCursor_GetPos();
        return c ? *c : SLGGRID_POS{0, 0};
    }
    return base_when_fixed ? area->base_pos : SLGGRID_POS{0, 0};
}
SLGGRID_POS Offset(SLGGRID_POS base, SLGGRID_POS off) {
    return {static_cast<s8>(base.v + off.v), static_cast<s8>(base.h + off.h)};
}

// The target flag a preview gives a unit: aimed at attribute cells, a random
// target, or the origin of the caster's effect area.
int PreviewTargetFlag(int source, int target, int magic_id) {
    const int unite_id = SlgUnite_MagicID2UniteID(magic_id);
    if (gSlgMagicIsMagicTargetAttribute(magic_id) && (unite_id == 0 || SlgUnit_IsPartner(source, target)))
        return SLG_MAGIC_TFLAG_ATTRIBUTE;
    if (gSlgMagicIsRandomTarget(magic_id)) return SLG_MAGIC_TFLAG_RANDOM;
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(source);
    if (unite_id == 0 && w && w->magic_effect_area && w->magic_effect_area->pos_nums > 0) {
        const SLGGRID_AREAINFO* a = w->magic_effect_area;
        const SLGGRID_POS first = Offset(AreaAnchor(a, false), a->pos[0]);
        if (SlgUnit_GetUnitIndex(&first) == target) return SLG_MAGIC_TFLAG_ORIGIN;
    }
    return 0;
}
}  // namespace

int MagicCheckGridAttibute(int unit_index, int magic_id) {
    const SLGUNIT_AREA* area = SlgUnit_GetUnitAreaDataFromIndex(unit_index);
    if (!area) return 0;
    const SLGGRID_POS at = PosOf(unit_index);
    for (int i = 0; i < area->grid_nums && i < 7; i++) {
        const SLGGRID_POS cell = Offset(at, area->gpos[i]);
        const int attribute = SlgGrid_GetGridAttribute(&cell);
        for (int no = 0; no < 2; no++) {
            const int want = gSlgMagicGetTargetAttribute(magic_id, no);
            if (want != 0 && attribute == want) return 1;
        }
    }
    return 0;
}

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
    default: return 0;
    }
}

u_long _change_magicstatus2unitstatus(int magic_status, int magic_atr) {
    if (magic_status == MAGIC_STATUS_WEAPON_ELEMENT || magic_status == MAGIC_STATUS_ELEMENT_WARD) {
        // By element: fire, wind, earth, thunder, water.
        static const int weapon[6] = {-1, 10, 12, 14, 13, 11};
        static const int ward[6] = {-1, 40, 42, 44, 43, 41};
        if (magic_atr < 1 || magic_atr > 5) return 0;
        return Bit(magic_status == MAGIC_STATUS_WEAPON_ELEMENT ? weapon[magic_atr] : ward[magic_atr]);
    }
    for (const MagicStatus& row : unit_status_table)
        if (row.magic_status == magic_status) return row.status;
    return 0;
}

u_int _change_magicstatus2gamestatus(int magic_status) {
    for (const MagicStatus& row : game_status_table)
        if (row.magic_status == magic_status) return static_cast<u_int>(row.status);
    return 0;
}

void SlgCalc_MagicStatus(SlgMagicResult* result, int magic_id, int source_index, int target_index, int status_no) {
    u_long mask = _change_magicstatus2unitstatus(StatusData(magic_id, status_no, 1), gSlgMagicGetAttribure(magic_id));
    const int time = StatusData(magic_id, status_no, 2);
    const int base = StatusData(magic_id, status_no, 3);
    while (mask) {
        const u_long bit = mask & (~mask + 1);
        mask &= ~bit;
        const int p = SlgCalc_GetStatusChangeProbability(source_index, target_index, magic_id, bit, base);
        if (p < 0 || Draw(100) >= p) continue;
        AddMagicStatus(result, bit, time);
        if (bit == Bit(29)) result->target_dead = 1;
    }
}

void SlgCalc_GetMagicResult_Target(SlgMagicResult* result, int magic_id, int source_index, int target_index,
                                   int target_flag) {
    if (!(target_flag & SLG_MAGIC_TFLAG_ADD)) std::memset(static_cast<void*>(result), 0, sizeof *result);
    result->unit_index = static_cast<short>(target_index);
    const int unite_id = SlgUnite_MagicID2UniteID(magic_id);
    bool kin = false;
    if (!(target_flag & SLG_MAGIC_TFLAG_NO_KIN)) {
        const int zav = unite_id ? SlgUnite_IsJoinZav(unite_id) : 0;
        kin = SlgData_CheckZavTrauma(zav ? zav : Chara(source_index), Chara(target_index)) != 0;
    }
    const bool nullified = Nullifies(magic_id, target_index);
    if (IsFlyingImmune(magic_id, target_index)) {
        result->result = 0;
        result->is_invalid_air = 1;
        return;
    }
    const int attribute = gSlgMagicGetAttribure(magic_id);
    bool sleep_magic = false;
    int value = 0;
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
            value = SlgCalc_GetMagicDamage(magic_id, source_index, target_index, 0, param) * rate / 100;
            break;
        case 33:
            result->result |= SLG_MAGIC_RESULT_DAMAGE;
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
        if (kin && result->damage >= hp) {
            result->damage = static_cast<short>(hp - 1);
            result->is_trauma = 1;
            if (result->add_damage)
                result->add_damage = static_cast<short>(SlgCalc_GetAddDamage(
                    source_index, target_index, SLG_ATTACK_RESULT_HIT, attribute, result->damage));
        }
        if (kin && result->damage + result->add_damage >= hp) {
            result->add_damage = static_cast<short>(hp - result->damage - 1);
            result->is_trauma = 1;
        }
        if (result->damage + result->add_damage >= hp) result->target_dead = 1;
    }
    if (result->result & (SLG_MAGIC_RESULT_DAMAGE | SLG_MAGIC_RESULT_RECOVER))
        SlgCalc_DamageValueRelocate(result->damage, result->damage_count, result->damage_table);
    if (damage) {
        if (!sleep_magic && Has(target_index, Bit(23))) result->status_off |= Bit(23);
        if (SlgCalc_CheckChantCancel(target_index)) result->status_off |= Bit(17);
        if (source_index != target_index && IsPlayer(source_index) && IsPlayer(target_index))
            AddMagicStatus(result, Bit(27), 3);
    }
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
        if (time > 0) time++;
        if (mask) {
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
        result->damage = result->damage_table[0] = static_cast<short>(SlgUnit_GetHP(source_index) * rate / 100);
    }
}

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

int SlgCalc_GetMagicDamage(int magic_id, int source_index, int target_index, int type, int param) {
    const int attack = SlgUnit_GetParam(source_index, PARAM_MAG);
    int defence = SlgUnit_GetParam(target_index, PARAM_MDEF);
    const int skill_id = SlgSkill_MagicID2SkillID(magic_id);
    const int skill = skill_id ? Skill(source_index, skill_id) : 0;
    if (type == 1) {
        if (gSlgMagicGetMagicType(magic_id) == MAGIC_TYPE_ITEM) return param;
        defence = 0;
    }
    const int guard = defence * SlgUnit_GetMagicAttributeValue(target_index, gSlgMagicGetAttribure(magic_id), 1) / 100;
    const int rate = DiffRateOf(mattack_param_diff_table, attack - guard);
    int d = ((attack + param) * rate / 100) * (100 + skill) / 100 - guard;
    d = d * (110 - Draw(20)) / 100;
    return std::max(1, d);
}

int SlgCalc_GetUniteAttackDamage(int unite_id, int target_index, int param_rate, int base_damage, int type) {
    const int defence = SlgUnit_GetParam(target_index, type == 41 ? PARAM_DEF : PARAM_MDEF);
    int power = 0;
    const int members = SlgUnite_GetJoinCharaNums(unite_id);
    for (int no = 0; no < members; no++) {
        const int u = SlgUnite_GetJoinUnitIndex(unite_id, no);
        if (u < 0) continue;
        power += std::max(SlgUnit_GetParam(u, PARAM_POW), SlgUnit_GetParam(u, PARAM_MAG));
    }
    int d = power * (param_rate + 100) / 100 - defence;
    d = (d + base_damage) * (110 - Draw(20)) / 100;
    return std::max(1, d);
}

int SlgCalc_GetResistStatusProbability(int unit_index, u_long status) {
    for (int i = 0; i < 16; i++)
        if (add_status_table[i] == status) return SlgData_GetResistStatus(Chara(unit_index), i);
    return 0;
}

int SlgCalc_GetStatusChangeProbability(int source_index, int target_index, int magic_id, u_long status,
                                       int base_probability) {
    if (base_probability <= 0) return 0;
    const int resist = SlgCalc_GetResistStatusProbability(target_index, status);
    if (resist >= 100) return 0;
    if (magic_id == 0 && (status & Bit(26)) && SlgUnit_IsThrowWeapon(source_index)) return 0;
    if (base_probability >= 100) return base_probability;
    if (magic_id != 0) {
        const int efct = gSlgMagicGetEfctType(magic_id, 1);
        if (efct == 5 || efct == 8) return base_probability;
    }
    const int a = CharaParam(source_index, magic_id != 0 && gSlgMagicGetMagicType(magic_id) == MAGIC_TYPE_RUNE
                                               ? PARAM_MAG
                                               : PARAM_TEC);
    const int p = a / 2 + CharaParam(source_index, PARAM_LUCK) / 2 - CharaParam(target_index, PARAM_MDEF) / 2 -
                  CharaParam(target_index, PARAM_LUCK) / 2 - resist + base_probability;
    return Clamp100(p);
}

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
bool IsStatusKind(int kind) {
    switch (kind) {
    case 1: case 2: case 6: case 29: case 32: case 33: case 36: case 37: case 38: case 40: case 41: case 51:
        return false;
    default: return true;
    }
}
}  // namespace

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

int SlgCalc_GetMagicHitProbability(int source_index, int target_index, int, int magic_id) {
    if (const int unite_id = SlgUnite_MagicID2UniteID(magic_id)) {
        if (SlgUnit_IsPartner(source_index, target_index)) {
            const int efct = gSlgMagicGetEfctType(magic_id, 0);
            return (efct == 3 || efct == 4) && MagicCheckGridAttibute(target_index, magic_id) ? 100 : 0;
        }
        if (gSlgMagicIsMagicTargetAttribute(magic_id) && !SlgUnit_IsUnitInArea(target_index, AREA_UNITE_USE, magic_id))
            return 0;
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
        const SLGGRID_POS anchor = AreaAnchor(effect, true);
        if (!SlgGrid_CheckAreaHit(w->magic_use_area, &anchor)) return 0;
    }
    const SLGGRID_POS base = AreaAnchor(effect, false);
    const int n = std::min(effect->pos_nums, SLGGRID_AREA_POS_MAX);
    for (int i = 0; i < n; i++) {
        const SLGGRID_POS cell = Offset(base, effect->pos[i]);
        if (SlgUnit_GetUnitIndex(&cell) == target_index) return 100;
    }
    return 0;
}

int SlgCalc_GetMagicTotalDamage(int source_index, int target_index, int magic_id, int add_flag) {
    if (SlgCalc_GetMagicHitProbability(source_index, target_index, SlgUnit_GetCatchType(source_index, target_index),
                                       magic_id) == 0)
        return 0;
    SlgMagicResult local;
    const int flag = PreviewTargetFlag(source_index, target_index, magic_id);
    SlgCalc_GetMagicResult_Target(&local, magic_id, source_index, target_index, flag | add_flag);
    if (source_index == target_index && gSlgMagicGetSourceDamage(magic_id) > 0) {
        SlgCalc_GetMagicResult_Source(&local, magic_id, source_index, target_index);
        return local.damage;
    }
    return local.damage + local.add_damage;
}

int SlgCalc_GetMagicTotalDamageAverage(int source_index, int target_index, int magic_id) {
    SlgRand_SetAverageMode(1);
    const int d = SlgCalc_GetMagicTotalDamage(source_index, target_index, magic_id, SLG_MAGIC_TFLAG_NO_KIN);
    SlgRand_SetAverageMode(0);
    return d;
}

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

// ---- Support actions and bonds ---------------------------------------------------------------

void SlgCalc_AttackWorkInit(int target_unit0, int target_unit1) {
    local_awork.protect_unit[0] = local_awork.protect_unit[1] = -1;
    local_awork.target_unit[0] = static_cast<short>(target_unit0);
    local_awork.target_unit[1] = static_cast<short>(target_unit1);
}

void add_protect_unit(int unit_index) {
    for (short& p : local_awork.protect_unit)
        if (p == -1) {
            p = static_cast<short>(unit_index);
            return;
        }
}

int check_protect_unit(int unit_index) {
    for (int i = 0; i < 2; i++)
        if (local_awork.protect_unit[i] == unit_index || local_awork.target_unit[i] == unit_index) return 1;
    return 0;
}

namespace {
void ChooseProtector(SlgAttackResult* result, int protector, int target) {
    result->support_action = SLG_SACTION_PROTECT;
    result->support_action_unit[0] = static_cast<short>(protector);
    SlgCalc_AddLovePointAfterSupport(protector, target);
    add_protect_unit(protector);
}
}  // namespace

void SlgCalc_GetSupportAction(SlgAttackResult* result, int source_index, int target_index) {
    result->support_action = SLG_SACTION_NONE;
    result->support_action_unit_nums = 0;
    switch (result->result) {
    case 4: case 5: case 6: case 7: case 8: case 10: case 11: return;
    default:
        if (result->result < 1) return;
        break;
    }
    for (int i = 0; i < 12 && result->support_action_unit_nums < 3; i++) {
        const int u = SlgUnit_GetLoveMeUnit(source_index, i);
        if (u == -1) break;
        if (SlgUnit_IsPartner(target_index, u) || !SlgUnit_CheckUsableSupportAction(u, source_index, 2) ||
            !SlgCalc_CheckSAAttackProb(u, source_index) || !SlgUnit_CheckEnableAttack(u, target_index) ||
            SlgData_CheckZavTrauma(Chara(u), Chara(target_index)))
            continue;
        result->support_action = SLG_SACTION_BATTACK;
        result->support_action_unit[result->support_action_unit_nums++] = static_cast<short>(u);
        SlgCalc_AddLovePointAfterSupport(u, source_index);
    }
    for (int i = 0; i < 12; i++) {
        const int u = SlgUnit_GetLoveMeUnit(target_index, i);
        if (u == -1) break;
        if (u == source_index || check_protect_unit(u) || !SlgUnit_CheckUsableSupportAction(u, target_index, 1) ||
            !SlgCalc_CheckSAProtectProb(u, target_index, 0))
            continue;
        ChooseProtector(result, u, target_index);
        return;
    }
    if (result->support_action != SLG_SACTION_NONE || !Sphere(target_index, SPHERE_CHARM)) return;
    const u_long busy = 0x3F0000ull | Bit(23) | Bit(27);   // bits 16-21, 23, 27
    const SLGGRID_POS tpos = PosOf(target_index);
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (u == source_index || u == target_index || !SlgUnit_GetUnitWork(u)) continue;
        if (check_protect_unit(u) || Has(u, busy) || !SlgUnit_IsPartner(target_index, u)) continue;
        const SLGGRID_POS upos = PosOf(u);
        if (SlgGrid_GetDist(&upos, &tpos) >= 3) continue;
        if (SlgCalc_CheckSAProtectProb(u, target_index, 1)) {
            ChooseProtector(result, u, target_index);
            return;
        }
    }
}

int SlgCalc_CheckSAProtectProb(int protect_unit, int attacked_unit, int is_charm) {
    int chance;
    if (is_charm) {
        chance = 25;
    } else {
        const int level = SlgUnit_GetLoveLevel(protect_unit, attacked_unit);
        if (level < 0 || level > 5) return 0;
        chance = protect_lovechara_prob[level];
    }
    if (!Has(attacked_unit, Bit(28))) chance /= 2;
    chance += Equip(protect_unit, EQUIP_PROTECT) + Equip(attacked_unit, EQUIP_PROTECTED);
    return Roll(chance);
}

int SlgCalc_CheckSAAttackProb(int support_unit, int attack_unit) {
    const int level = SlgUnit_GetLoveLevel(support_unit, attack_unit);
    const int base = level >= 0 && level <= 5 ? support_attack_lovechara_prob[level] : 0;
    return Roll(base + Equip(support_unit, EQUIP_SUPPORT) + Equip(attack_unit, EQUIP_SUPPORTED));
}

namespace {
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

void SlgCalc_AddLovePointAfterSupport(int source_index, int target_index) {
    const int pair[2][2] = {{source_index, target_index}, {target_index, source_index}};
    for (const auto& p : pair)
        for (int i = 0; i < 12; i++)
            if (LovesIn(p[0], i, p[1]) && SlgUnit_GetLoveLevel(p[0], p[1]) != 0)
                SlgUnit_SetLovePoint(p[0], p[1], std::min(100, SlgUnit_GetLovePoint(p[0], p[1]) + 5));
}

void SlgCalc_LoveLevelUp(int source_index, int target_index) {
    const int pair[2][2] = {{source_index, target_index}, {target_index, source_index}};
    for (const auto& p : pair)
        for (int i = 0; i < 12; i++) {
            if (!LovesIn(p[0], i, p[1])) continue;
            const int level = SlgUnit_GetLoveLevel(p[0], p[1]);
            if ((SlgUnit_GetLovePoint(p[0], p[1]) == 100 || level == 0) && level + 1 < 6) {
                SlgUnit_SetLovePoint(p[0], p[1], 0);
                SlgUnit_SetLoveLevel(p[0], p[1], level + 1);
            }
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

int SlgCalc_CheckKireru(int unit_index) {
    if (!SlgUnit_GetUnitWork(unit_index)) return 0;
    const int attacker = SlgUnit_GetTurnAttackedUnit(unit_index);
    if (attacker == -1 || attacker == unit_index) return 0;
    bool done[SLGUNIT_MAX];
    for (int u = 0; u < SLGUNIT_MAX; u++) done[u] = u == unit_index || !SlgUnit_IsPartner(unit_index, u);
    const int hp = SlgUnit_GetHP(unit_index);
    if ((!Has(unit_index, Bit(28)) && hp > 0) || SlgUnit_GetTurnDamage(unit_index) <= 0) return 1;
    if (hp > 0 && Roll(SlgCalc_GetKireruProbability(unit_index))) SlgUnit_SetTurnFlag(unit_index, 4, 1);
    for (int i = 0; i < 12; i++) {
        const int u = SlgUnit_GetLoveMeUnit(unit_index, i);
        if (u < 0 || u >= SLGUNIT_MAX || done[u]) continue;
        done[u] = true;
        if (u == attacker) continue;
        if (Roll(SlgCalc_GetKireruProbability(u))) SlgUnit_SetTurnFlag(u, 4, 1);
    }
    return 1;
}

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
    const int chance = Skill(unit_index, 18);
    return Roll(chance ? chance : 100);
}

// ---- Experience ------------------------------------------------------------------------------

int SlgCalc_CheckExpLimit(int exp) { return std::clamp(exp, 5, 10000); }

namespace {
int ExpEntry(int type, int level_diff) {
    const ExpTable& t = AttackExpTable[type];
    return t.table[std::clamp(level_diff + t.table_nums / 2, 0, t.table_nums - 1)];
}
}  // namespace

int SlgCalc_GetDiffLevelValue(int source_index, int target_index, int type) {
    if (type < 0 || type > 5) return 0;
    return ExpEntry(type, SlgUnit_GetLevel(target_index) - SlgUnit_GetLevel(source_index));
}

void SlgCalc_GetAttackExp(int source_index, int target_index, int, int attack_damage, int is_dead,
                          short* source_exp, short* target_exp) {
    const int base = SlgCalc_GetDiffLevelValue(source_index, target_index, EXP_ATTACK_BASE);
    const int per = SlgCalc_GetDiffLevelValue(source_index, target_index, EXP_ATTACK_DAMAGE);
    const int defeat = SlgCalc_GetDiffLevelValue(source_index, target_index, EXP_ATTACK_DEFEAT);
    const int d = attack_damage >= 0 ? std::min(attack_damage, SlgUnit_GetHP(target_index)) : -attack_damage;
    int exp = base + d * per / 100;
    if (is_dead) exp += defeat;
    if (Sphere(source_index, SPHERE_EXP)) exp += exp * 30 / 100;
    exp = SlgCalc_CheckExpLimit(exp);
    if (SlgUnit_IsPartner(source_index, target_index)) exp = std::min(exp, 100);
    if (source_exp) *source_exp = static_cast<short>(exp);
    if (target_exp) *target_exp = 0;
}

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
    if (target_level < 0) target_level = SlgGameWork_GetAverageEnemyLevel();
    return base * ExpEntry(EXP_MAGIC_BASE, target_level - SlgUnit_GetLevel(unit_index)) / 100;
}

void SlgCalc_AddMagicDamageExp(SlgMagicResult* s_ret, const SlgMagicResult* t_ret) {
    const int s = s_ret->unit_index, t = t_ret->unit_index;
    const int per = SlgCalc_GetDiffLevelValue(s, t, EXP_MAGIC_DAMAGE);
    const int defeat = SlgCalc_GetDiffLevelValue(s, t, EXP_MAGIC_DEFEAT);
    int exp = s_ret->exp;
    if (!(t_ret->result & SLG_MAGIC_RESULT_RECOVER)) {
        if (SlgUnit_IsPartner(s, t)) return;
        const int hp = SlgUnit_GetHP(t);
        const int damage = std::min<int>(t_ret->damage, hp);
        exp += damage * per / 100;
        if (damage >= hp || t_ret->target_dead) exp += defeat;
    } else {
        exp += t_ret->damage * per / 100;
    }
    s_ret->exp = static_cast<short>(exp);
}

namespace {
int HighestTargetLevel(const SlgMagicResult* t_ret, int t_nums) {
    if (t_nums <= 0) return -1;
    int level = 0;
    for (int i = 0; i < t_nums; i++) level = std::max(level, SlgUnit_GetLevel(t_ret[i].unit_index));
    return level;
}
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
    if (gSlgSphereIsItemSphere(sphere_id) || gSlgSphereIsSupportCommandSphere(sphere_id)) {
        s_ret[0].exp = static_cast<short>(SlgCalc_GetMagicBaseExp(s_ret[0].unit_index, top_level, type, 0));
        return;
    }
    if (type == MAGIC_TYPE_RUNE || type == MAGIC_TYPE_SKILL) {
        for (int c = 0; c < s_nums; c++) {
            const int level = SlgUnit_GetMagicLevel(s_ret[c].unit_index, sphere_id, magic_id);
            s_ret[c].exp = 0;
            if (level < 0 || level > 3) continue;
            s_ret[c].exp = static_cast<short>(SlgCalc_GetMagicBaseExp(s_ret[c].unit_index, top_level, type, level));
            for (int i = 0; i < t_nums; i++)
                if (t_ret[i].damage != 0 || t_ret[i].target_dead) SlgCalc_AddMagicDamageExp(&s_ret[c], &t_ret[i]);
        }
        ExpSphereBonus(s_ret, s_nums);
    } else if (type == MAGIC_TYPE_ATTACK) {
        for (int c = 0; c < s_nums; c++) {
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

int SlgCalc_GetSupportCommandExp(int unit_index, int is_success) {
    const int exp = SlgCalc_GetMagicBaseExp(unit_index, -1, 4, 0);
    return is_success ? exp : exp / 2;
}
