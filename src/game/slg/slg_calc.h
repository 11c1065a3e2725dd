// Battle formulas: the whole outcome of a normal attack exchange (hits,
// defences, damage, counters, steals, statuses), what a magic does to each
// unit it reaches, the support actions and love bonds between units, and the
// experience every action earns. Pure calculation over the unit accessors;
// every chance is drawn from battle stream 1, so previews run in the
// streams' average mode and show the middle of every range.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "zu/zu_types.h"

// Result codes of one blow.
enum {
    SLG_ATTACK_RESULT_HIT = 1,
    SLG_ATTACK_RESULT_CRITICAL = 2,
    SLG_ATTACK_RESULT_GUARD = 3,
    SLG_ATTACK_RESULT_SHIELD = 4,
    SLG_ATTACK_RESULT_FULLDEF = 5,
    SLG_ATTACK_RESULT_MISS = 6,
    SLG_ATTACK_RESULT_MISS_CROSS = 7,
    SLG_ATTACK_RESULT_PARRY = 8,
    SLG_ATTACK_RESULT_CRUSH = 9,
    SLG_ATTACK_RESULT_NODAMAGE = 10,
    SLG_ATTACK_RESULT_SPINNING = 11,
    SLG_ATTACK_RESULT_FULLDAMAGE = 12,
    SLG_ATTACK_RESULT_CROSS = 13,
    SLG_ATTACK_RESULT_MAGIC_SWORD = 14,
    SLG_ATTACK_RESULT_STEAL_OK = 15,
    SLG_ATTACK_RESULT_STEAL_NG = 16,
};

constexpr int SLG_ATTACK_HIT_MAX = 6;

// One side of a normal attack exchange.
struct _SlgAttackResult {
    char be;
    char is_trauma;
    char is_invalid_magic;
    short source_index;
    short target_index;
    short result;
    short result_counter;
    char attack_count;
    char hit_count;
    short source_damage;
    short source_recover;
    short target_damage[SLG_ATTACK_HIT_MAX];
    short target_add_damage;
    short target_add_damage_atr;
    short target_recover;
    short target_total_damage;
    char support_action;
    u_char support_action_unit_nums;
    short support_action_unit[3];
    char source_dead;
    char target_dead;
    u_long source_status_on;
    u_long source_status_off;
    u_long target_status_on;
    u_long target_status_off;
};
typedef _SlgAttackResult SlgAttackResult;
// Entry 0 the attack, 1 the counter attack, 2 the friends' support attack.
typedef SlgAttackResult SlgAttackResultAll[3];

// Reaction bits of a magic record.
enum { SLG_MAGIC_RESULT_DAMAGE = 1, SLG_MAGIC_RESULT_RECOVER = 2, SLG_MAGIC_RESULT_STATUS = 2048 };
// Target flags of the magic records.
enum {
    SLG_MAGIC_TFLAG_ATTRIBUTE = 1,
    SLG_MAGIC_TFLAG_ORIGIN = 2,
    SLG_MAGIC_TFLAG_RANDOM = 4,
    SLG_MAGIC_TFLAG_ADD = 8,
    SLG_MAGIC_TFLAG_NO_KIN = 16,
};
constexpr int SLG_MAGIC_DAMAGE_TABLE_MAX = 16;
constexpr int SLG_MAGIC_STATUS_MAX = 8;

// What one magic does to one unit.
struct _SlgMagicResult {
    short unit_index;
    short result;
    char hit_count;
    char target_dead;
    short damage;
    short add_damage;
    short exp;
    short damage_count;
    short damage_counter;
    short damage_table[SLG_MAGIC_DAMAGE_TABLE_MAX];
    u_long status_on[SLG_MAGIC_STATUS_MAX];
    char status_on_time[SLG_MAGIC_STATUS_MAX];
    int status_on_nums;
    u_long status_off;
    SLGGRID_POS move_gpos;
    short move_flag;
    char is_water_recover;
    char is_change_fishman;
    char is_lasa_level;
    char is_trauma;
    char is_invalid_magic;
    char is_invalid_air;
};
typedef _SlgMagicResult SlgMagicResult;

void SlgCalc_Init();
void SlgCalc_Quit();

// Attack exchange.
void SlgCalc_GetAttackResult(SlgAttackResult* result, int source_index, int target_index);
int SlgCalc_GetNormalAttackResult(int source_index, int target_index, short* counter_flag);
int SlgCalc_GetCounterAttackResult(int source_index, int target_index, u_long status_on);
int SlgCalc_GetNormalAttackResult_Main(int source_index, int target_index, int type, u_long status_on,
                                       short* counter_flag, int catch_dir);

// Chances (per cent).
int SlgCalc_GetHitProbability(int unit_index);
int SlgCalc_GetAvoidProbability(int unit_index);
int SlgCalc_GetAttackHitProbabilityMain(int source_index, int target_index, int catch_dir);
int SlgCalc_GetAttackHitProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetCounterProbability(int unit_index);
// `catch_dir` -1 takes the side from the cells; a null cell is the unit's own.
int SlgCalc_GetAttackCounterProbability(int source_index, int target_index, int catch_dir, int type,
                                        const SLGGRID_POS* source_pos, const SLGGRID_POS* target_pos);
int SlgCalc_GetCriticalProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetParingProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetShieldGuardProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetArmorGuardProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetCriticalGuardProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetNormalGuardProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetSpinningShieldProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetCrushProbability(int source_index, int target_index, int catch_dir);

// Damage.
int SlgCalc_GetNormalAttackDamage(int source_index, int target_index, int attack_result, int hit_count,
                                  int catch_dir);
int SlgCalc_GetNormalAttackTotalDamage(int source_index, int target_index, int attack_result, int catch_dir,
                                       int is_counter);
int SlgCalc_GetNormalAttackTotalDamageAverage(int source_index, int target_index, int catch_dir);
int SlgCalc_GetCounterAttackTotalDamageAverage(int source_index, int target_index, int catch_dir);
int SlgCalc_GetNormalAttackTotalDamageAverageWithPos(int source_index, int target_index,
                                                     const SLGGRID_POS* source_gpos);
int SlgCalc_GetNormalAttackMaxRate();
int DamageValue(int base, int probability);
// Spreads `total` over `nums` entries of `table` (1 to 16 entries are used).
void SlgCalc_DamageValueRelocate(int total, int nums, short* table);
int SlgCalc_GetAddDamageAttribute(int source_index);
int SlgCalc_GetAddDamage(int source_index, int target_index, int result, int attribute, int total_damage);

// Statuses, counts, steals.
void SlgCalc_GetNormalAttackStatus(SlgAttackResult* result, int source_index, int target_index, int catch_dir,
                                   int attack_result);
int SlgCalc_GetNormalAttackCount(int source_index, int target_index, int attack_result, int type);
int SlgCalc_GetNormalAttackHitCount(int source_index, int target_index, int attack_result, int type);
int SlgCalc_GetAttackAddStatusProbabilityAll(int source_index, int target_index, int catch_dir);
// The steal slot (0 or 1), -1 when nothing is stolen.
int SlgCalc_GetStealResult(int source_index, int target_index, int is_nya);
u_int SlgCalc_GetStealPotchResult(int source_index, int target_index);

// Magic and status.
void SlgCalc_GetMagicResult_Target(SlgMagicResult* result, int magic_id, int source_index, int target_index,
                                   int target_flag);
void SlgCalc_GetMagicResult_Source(SlgMagicResult* result, int magic_id, int source_index, int target_index);
void SlgCalc_GetMagicResult_Game(SlgMagicResult* result, int magic_id);
int SlgCalc_CheckMagicStatusData(int source_index, int target_index, int magic_id, int target_data,
                                 int target_flag);
int MagicCheckGridAttibute(int unit_index, int magic_id);
void SlgCalc_MagicStatus(SlgMagicResult* result, int magic_id, int source_index, int target_index, int status_no);
u_long _change_magicstatus2unitstatus(int magic_status, int magic_atr);
u_int _change_magicstatus2gamestatus(int magic_status);
int SlgCalc_GetMagicDamage(int magic_id, int source_index, int target_index, int type, int param);
int SlgCalc_GetUniteAttackDamage(int unite_id, int target_index, int param_rate, int base_damage, int type);
int SlgCalc_GetStatusChangeProbability(int source_index, int target_index, int magic_id, u_long status,
                                       int base_probability);
int SlgCalc_GetResistStatusProbability(int unit_index, u_long status);
u_long SlgCalc_CheckResistStatus_Source(int unit_index, u_long status_on);
u_long SlgCalc_GetRecoverStatus(int magic_id);
u_long SlgCalc_GetChangeStatus(int source_index, int target_index, int magic_id, int is_origin);
int SlgCalc_GetMagicHitProbability(int source_index, int target_index, int catch_dir, int magic_id);
int SlgCalc_GetMagicTotalDamage(int source_index, int target_index, int magic_id, int add_flag);
int SlgCalc_GetMagicTotalDamageAverage(int source_index, int target_index, int magic_id);
int SlgCalc_GetMagicAddStatusProbabilityAll(int source_index, int target_index, int magic_id, int catch_dir);

// Support actions and bonds.
void SlgCalc_AttackWorkInit(int target_unit0, int target_unit1);
void add_protect_unit(int unit_index);
int check_protect_unit(int unit_index);
void SlgCalc_GetSupportAction(SlgAttackResult* result, int source_index, int target_index);
int SlgCalc_CheckSAProtectProb(int protect_unit, int attacked_unit, int is_charm);
int SlgCalc_CheckSAAttackProb(int support_unit, int attack_unit);
void SlgCalc_AddLovePointAfterTurn(int source_index);
void SlgCalc_AddLovePointAfterSupport(int source_index, int target_index);
void SlgCalc_LoveLevelUp(int source_index, int target_index);
void SlgCalc_AddLeavePoint(int source_index);
void SlgCalc_ResetLeavePoint(int source_index);
int SlgCalc_GetKireruProbability(int unit_index);
int SlgCalc_CheckKireru(int unit_index);
int SlgCalc_CheckRealDead(int unit_index);
int SlgCalc_CheckChantCancel(int unit_index);

// Experience.
int SlgCalc_CheckExpLimit(int exp);
int SlgCalc_GetDiffLevelValue(int source_index, int target_index, int type);
void SlgCalc_GetAttackExp(int source_index, int target_index, int attack_result, int attack_damage, int is_dead,
                          short* source_exp, short* target_exp);
int SlgCalc_GetMagicBaseExp(int unit_index, int target_level, int magic_type, int magic_level);
void SlgCalc_AddMagicDamageExp(SlgMagicResult* s_ret, const SlgMagicResult* t_ret);
void SlgCalc_GetMagicExp(int sphere_id, int magic_id, SlgMagicResult* s_ret, int s_nums, const SlgMagicResult* t_ret,
                         int t_nums);
int SlgCalc_GetSupportCommandExp(int unit_index, int is_success);
