/*
 * Scores one candidate action of an AI unit so that candidates can be compared. For a kind
 * (attack, magic, recover, move, grid change) a table of criterion functions is run over the
 * candidate record, and SlgAIEval_CalcMarks turns their marks into a weighted average, blended
 * with instruction criteria when the unit has an instruction. Shared state sits in
 * ai_eval_basic_work: SlgAIEval_Init allocates it, SlgAIEval_SetWork fills it for one unit and
 * creates dummy units that serve as origins for move costs. SlgAIEval_SetWorkWait must return 1
 * before scoring, and SlgAIEval_WorkFree deletes the dummies afterwards.
 */
#include "src/game/slg/slg_ai_eval.h"

#include <cstring>

#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_ai_inst.h"
#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/sys/s_main.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

// Null until SlgAIEval_Init succeeds. SlgAIEval_SetMaxHp, SlgAIEval_SetMinHpRate, DeleteDummy and
// the two RestHP criteria that divide by e_max_hp use it without a check, so it must exist before
// they run.
AI_EVAL_BASIC_WORK* ai_eval_basic_work = nullptr;

// Scaling factors, kept as the stored floats.
const float FACTOR_A = 9.999999f;     // 100/10
// The stored values lie slightly below their fractions, so a full-scale input does not pass 100:
// 30 x 3.333333 is 99.99999. SlgAIEval_CalcMarks prints a line for marks over 100.
const float FACTOR_B = 1.9230767f;    // 100/52
const float FACTOR_C = 0.1111111f;    // 1/9
const float FACTOR_D = 0.06666666f;   // 1/15
const float FACTOR_E = 3.333333f;     // 100/30
const float FACTOR_F = 7.692307f;     // 100/13

// Indexed by the suitability number that the unit attribute lookups return; EvalCommon_Attribute
// gives 0 for numbers outside 0..2.
const float attribute_base_marks[3] = {50.0f, 100.0f, 0.0f};
// Maps the position of a status bit, counted up from 0x400, to an attribute number: 0x400 gives 1,
// 0x800 gives 5, 0x1000 gives 2, 0x2000 gives 4 and 0x4000 gives 3.
const int st_to_attribute[5] = {1, 5, 2, 4, 3};
// Indexed by the catch type from SlgUnit_GetCatchType; the marks do not rise with the index, so
// the order matters.
const float dir_base_marks[5] = {0.0f, 50.0f, 100.0f, 25.0f, 75.0f};
// The five bits 0x400 to 0x4000 together, in step with the five entries of st_to_attribute.
constexpr u64 ELEMENT_STATUS = 0x7C00;

// ---- shared pieces ----

SLGGRID_POS PosOf(int unit) {
    SLGGRID_POS p{};
    SlgUnit_GetPos(unit, &p);
    return p;
}

int Dist(const SLGGRID_POS& a, const SLGGRID_POS& b) { return SlgGrid_GetDist(&a, &b); }

// Not the plain negation of IsFriend: an index that fails SlgAIUtil_IsScanUnit is neither friend
// nor non-friend, so unit scans pass over it either way.
bool IsNonFriend(int unit, int u) { return SlgAIUtil_IsScanUnit(u) && !SlgAIUtil_IsFriendRelation(unit, u); }
bool IsFriend(int unit, int u) { return SlgAIUtil_IsScanUnit(u) && SlgAIUtil_IsFriendRelation(unit, u); }

// HP times 100 over maximum HP in whole numbers; -1 for a unit without maximum HP.
int HpPercent(int u) {
    const int max_hp = SlgUnit_GetParam(u, 0);
    return max_hp > 0 ? SlgUnit_GetHP(u) * 100 / max_hp : -1;
}

// A list of unit indices held in a candidate record, its count kept in range.
struct Units {
    const int* index;
    int nums;
};
// The result is a view into the record, not a copy, so it must not outlive the record. A count of
// -1 becomes 0, and a count above the cap is cut to it.
Units Clamp(const int* index, int nums, int cap) { return {index, nums < 0 ? 0 : nums > cap ? cap : nums}; }

bool Contains(Units l, int u) {
    for (int i = 0; i < l.nums; i++)
        if (l.index[i] == u) return true;
    return false;
}

// Nearest non-friend (or friend) from `pos`; with `positive_only` a distance
// of 0 does not count; `skip` is left out.
int NearestFrom(int unit, const SLGGRID_POS& pos, int start, bool friends, bool positive_only, int skip = -1) {
    // `start` is both the upper limit and the answer when nobody qualifies. With 30, a nearest
    // unit at distance 41 and no unit at all both give 30, which the callers turn into a fixed end
    // of their scale.
    int best = start;
    for (int u = 0; u < SLG_AI_UNIT_SCAN_NUM; u++) {
        if (u == skip || !(friends ? IsFriend(unit, u) : IsNonFriend(unit, u))) continue;
        const int d = Dist(pos, PosOf(u));
        if (positive_only && d <= 0) continue;
        if (d < best) best = d;
    }
    return best;
}

// The unit stands on `pos` while `f` runs, then goes back.
template <class F>
auto Placed(int unit, const SLGGRID_POS& pos, F f) {
    // Needed because SlgUnit_GetCatchType and the probability calls take no position and so work
    // from where the unit stands. The value is taken before the old position is restored, and `f`
    // must return normally or the unit would stay on the candidate cell.
    const SLGGRID_POS saved = PosOf(unit);
    SlgUnit_SetPos(unit, &pos);
    auto v = f();
    SlgUnit_SetPos(unit, &saved);
    return v;
}

float DirMark(int catch_type) { return catch_type >= 0 && catch_type < 5 ? dir_base_marks[catch_type] : 0.0f; }

// 100 / cells of the magic's effect area, at least 25; 0 cells give 0.
float AreaShare(int unit, int magic, int* cells) {
    *cells = SlgAIUtil_MagicEfctAreaPosNum(unit, magic);
    // Callers test *cells rather than the share, since each of them has its own answer for an
    // effect area without cells.
    if (*cells <= 0) return 0.0f;
    // The floor means four hits are enough for a full mark on large areas: 13 cells would give 7.7
    // per hit but yield 25, while 2 cells yield 50.
    const float share = 100.0f / static_cast<float>(*cells);
    return share < 25.0f ? 25.0f : share;
}

float Min100(float v) { return v > 100.0f ? 100.0f : v; }
float Clamp0To100(float v) { return v < 0.0f ? 0.0f : v > 100.0f ? 100.0f : v; }

// Slot 0 stands on the instruction's destination, slot 1 on its target unit and slot 2 on the
// unit's own starting cell. -1 means no dummy, also while the work block is not allocated.
int Dummy(int slot) { return ai_eval_basic_work ? ai_eval_basic_work->dummy_index[slot] : -1; }

// How far a candidate cell brings the unit towards AI dummy `slot`, per
// movement power, times 100 x r.
float Approach(int unit, int slot, const SLGGRID_POS& cand, float r, bool clamp) {
    // Costs are read from the dummy outwards, so one cost map serves all candidates. If the dummy
    // needs 12 to reach the unit's cell and 7 to reach the candidate, and power is 5, the mark is
    // (12 - 7) / 5 x 100 x r, a full step closer. SlgAIEval_CalcMarks leaves negative marks out of
    // the average, whereas a result clamped to 0 still counts its rate and pulls the average down.
    const int power = SlgUnit_GetMovePower(unit);
    const int dummy = Dummy(slot);
    // Also keeps the divisions below from dividing by a power of 0.
    if (power == 0 || dummy < 0) return SLG_AI_EVAL_NONE;
    const SLGGRID_POS own = PosOf(unit), at = PosOf(dummy);
    const int c = SlgUnit_GetMoveCost(dummy, &cand);
    float v;
    // A negative cost to the candidate cannot be used as a length, so the grid distance takes its
    // place.
    if (c >= 0) v = static_cast<float>(SlgUnit_GetMoveCost(dummy, &own) - c) / static_cast<float>(power);
    else v = static_cast<float>(Dist(own, at) - Dist(at, cand)) / static_cast<float>(power);
    v = v * 100.0f * r;
    return clamp && v < 0.0f ? 0.0f : v;
}

bool Flag(int unit, u_int f) { return SlgAIData_CheckFlag(unit, f) != 0; }

// Either source is enough: sphere 42 equipped on the unit, or item status 80 on the equipment of
// character slot 0. Character slot 1 is not asked about the item.
bool IsFirefly(int u) { return SlgUnit_IsEquipSphere(u, 42) || SlgItem_IsEquipItemStatus(SlgUnit_GetCharaID(u, 0), 80); }

// One match in the list is enough, and the mark is a flat 100 that is not multiplied by the rate.
// As the average divides by the rates, such a mark weighs more than a scaled one: alone at rate
// 0.5 it gives 200 before the agent weight.
float Firefly(Units l) {
    for (int i = 0; i < l.nums; i++)
        if (IsFirefly(l.index[i])) return 100.0f;
    return 0.0f;
}

// One of the unit's equipped spheres, other than 56, that is of use in battle.
bool _have_battle_use_shpere(int unit) {
    for (int i = 0; i < 3; i++) {
        const int s = SlgUnit_GetEquipSphere(unit, i);
        if (s >= 0 && s != 56 && gSlgSphereGetInfo(s, 8)) return true;
    }
    return false;
}

// Compares only the v and h coordinates. EnemyCount adds the result as 0 or 1.
bool StandsOn(int u, const SLGGRID_POS& p) {
    const SLGGRID_POS at = PosOf(u);
    return at.v == p.v && at.h == p.h;
}

// Units of `l` whose cell attribute is not `skip_attr`, counted as good or
// bad for attribute `attr`: (bad - good) x 25 limited to 0..100.
float AttrBalance(Units l, int skip_attr, int attr, bool skip_element) {
    // A unit already standing on `skip_attr` is left out because the change would bring it nothing
    // new. Three bad and one good give 75 - 25 = 50, and a surplus of four reaches 100.
    // `skip_element` leaves out units with an element status, whose suitability
    // EvalCommon_Attribute takes from that status and not from the cell.
    int good = 0, bad = 0;
    for (int i = 0; i < l.nums; i++) {
        const int u = l.index[i];
        if (skip_element && SlgUnit_CheckStatus(u, ELEMENT_STATUS)) continue;
        const SLGGRID_POS at = PosOf(u);
        if (SlgGrid_GetGridAttribute(&at) == skip_attr) continue;
        const int t = SlgUnit_GetUnitAttributeType(u, attr);
        if (t == SU_GATR_TYPE_GOOD) good++;
        else if (t == SU_GATR_TYPE_BAD) bad++;
    }
    return Clamp0To100(static_cast<float>(bad * 25 - good * 25));
}

// Scale of 15 turns: a chant of 3 turns gives 12 / 15, so 80 x r. Only the upper end is limited
// here; a chant above 15 turns gives a negative mark, which the average leaves out.
float ChantFast(int unit, int magic, float r) {
    return Min100(static_cast<float>(15 - SlgUnit_GetMagicChantTurn(unit, magic)) * FACTOR_D * r * 100.0f);
}
// Counterpart of ChantFast on the same scale: 3 turns give 20 x r, and 15 turns or more reach the
// top.
float ChantLate(int unit, int magic, float r) {
    return Min100(static_cast<float>(SlgUnit_GetMagicChantTurn(unit, magic)) * FACTOR_D * r * 100.0f);
}

// Nearest non-friend from the candidate cell for the recover and grid-change
// agents: distances above 0, the directive's support target left out.
float EnemyDistFar(int unit, const SLGGRID_POS& pos, float r) {
    // The target is left out only when an instruction is set and carries the support flag 0x80.
    // Otherwise -1 is passed, which matches no unit index.
    const int skip = Flag(unit, 0x1) && Flag(unit, 0x80) ? SlgAIData_GetTargetUnit(unit) : -1;
    // A nearest unit at distance 12 gives 40 x r; at 30 or beyond, or with nobody found, the mark
    // is about 100 x r.
    return static_cast<float>(NearestFrom(unit, pos, 30, false, true, skip)) * r * FACTOR_E;
}

// The instruction's target among `l`, its cell attribute not `attr`: 100 x r
// when `attr` is of suitability `want` for it.
float InstAttrTarget(int unit, Units l, int attr, int want, float r) {
    const int t = SlgAIData_GetTargetUnit(unit);
    if (!Contains(l, t)) return 0.0f;
    const SLGGRID_POS at = PosOf(t);
    // The target's cell already has the attribute, so the change would gain nothing for the
    // instruction.
    if (SlgGrid_GetGridAttribute(&at) == attr) return 0.0f;
    return SlgUnit_GetUnitAttributeType(t, attr) == want ? 100.0f * r : 0.0f;
}

// ---- record views ----
SlgAIEvalAttackWork* AW(SlgAIEvalHeader* h) { return reinterpret_cast<SlgAIEvalAttackWork*>(h); }
SlgAIEvalMagicWork* MW(SlgAIEvalHeader* h) { return reinterpret_cast<SlgAIEvalMagicWork*>(h); }
SlgAIEvalRecoverWork* RW(SlgAIEvalHeader* h) { return reinterpret_cast<SlgAIEvalRecoverWork*>(h); }
SlgAIEvalMoveWork* VW(SlgAIEvalHeader* h) { return reinterpret_cast<SlgAIEvalMoveWork*>(h); }
SlgAIEvalGridChangeWork* GW(SlgAIEvalHeader* h) { return reinterpret_cast<SlgAIEvalGridChangeWork*>(h); }
// Two targets at most, against 52 for the enemy and friend lists. The view starts at entry 0, so
// its index also fits the record's damage array.
Units Targets(SlgAIEvalAttackWork* w) { return Clamp(w->target_index, w->target_nums, 2); }
template <class W>
Units Enemies(W* w) {
    return Clamp(w->enemy_index, w->enemy_nums, 52);
}
template <class W>
Units Friends(W* w) {
    return Clamp(w->friend_index, w->friend_nums, 52);
}

// The position in a table is the function number under which SlgAIData_GetEvalWeight looks up the
// weight. Moving an entry would give a criterion the weight of another one.
const SlgAIEvalFunc eval_attack_func[SLG_AI_EVAL_ATTACK_NUM] = {
    EvalAttack_Damage,      EvalAttack_Dir,     EvalAttack_Range,       EvalAttack_RestHP,
    EvalAttack_Attribute,   EvalAttack_MagicInUse, EvalAttack_CounterRate, EvalAttack_HitRate,
    EvalAttack_RestHPLow,   EvalAttack_Firefly, EvalAttack_KillEnemy,
};
const SlgAIEvalFunc eval_magic_func[SLG_AI_EVAL_MAGIC_NUM] = {
    EvalMagic_RestHP,   EvalMagic_Range,   EvalMagic_EnemyDist,     EvalMagic_EnemyNums,     EvalMagic_EnemyNumsRate,
    EvalMagic_FriendNums, EvalMagic_BadStatus, EvalMagic_RuneCount, EvalMagic_Fire,          EvalMagic_Wind,
    EvalMagic_Earth,    EvalMagic_Thunder, EvalMagic_Water,         EvalMagic_ChantTurnFast, EvalMagic_ChantTurnLate,
    EvalMagic_Firefly,  EvalMagic_Attribute, EvalMagic_TargetBadAtr, EvalMagic_KillEnemy,    EvalMagic_Dir,
};
const SlgAIEvalFunc eval_recover_func[SLG_AI_EVAL_RECOVER_NUM] = {
    EvalRecover_RestHPRate, EvalRecover_BadStatus,     EvalRecover_GoodStatus,     EvalRecover_EnemyDistFar,
    EvalRecover_Attribute,  EvalRecover_NearEnemyUnit, EvalRecover_ChantTurnFast, EvalRecover_ChantTurnLate,
};
const SlgAIEvalFunc eval_move_func[SLG_AI_EVAL_MOVE_NUM] = {
    EvalMove_Attribute, EvalMove_EnemyDistNear, EvalMove_Cost,           EvalMove_EnemyDistInterval,
    EvalMove_MoreCost,  EvalMove_EnemyDistFar,  EvalMove_FriendDistNear, EvalMove_FriendDistFar,
};
const SlgAIEvalFunc eval_gridchange_func[SLG_AI_EVAL_GRIDCHANGE_NUM] = {
    EvalGridChange_AttributeEnemy,    EvalGridChange_AttributeFriend,  EvalGridChange_EnemyDistFar,
    EvalGridChange_FireChangeGrid,    EvalGridChange_WindChangeGrid,   EvalGridChange_EarthChangeGrid,
    EvalGridChange_ThunderChangeGrid, EvalGridChange_WaterChangeGrid, EvalGridChange_Firefly,
    EvalGridChange_EnemyNear,
};
// Instruction criteria have their own numbering from 0; their weights are fetched with 1 as the
// last argument, where the normal tables pass 0.
const SlgAIEvalFunc eval_inst_attack_func[SLG_AI_EVAL_INST_ATTACK_NUM] = {
    EvalInstAttack_AttackTarget, EvalInstAttack_DestPos, EvalInstAttack_TargetNear};
const SlgAIEvalFunc eval_inst_magic_func[SLG_AI_EVAL_INST_MAGIC_NUM] = {
    EvalInstMagic_AttackTarget, EvalInstMagic_DestPos, EvalInstMagic_TargetNear};
const SlgAIEvalFunc eval_inst_recover_func[SLG_AI_EVAL_INST_RECOVER_NUM] = {EvalInstRecover_Target,
                                                                            EvalInstRecover_DestPos};
const SlgAIEvalFunc eval_inst_move_func[SLG_AI_EVAL_INST_MOVE_NUM] = {EvalInstMove_Target, EvalInstMove_DestPos,
                                                                      EvalInstMove_Attribute};
const SlgAIEvalFunc eval_inst_gridchange_func[SLG_AI_EVAL_INST_GRIDCHANGE_NUM] = {
    EvalInstGridChange_Target, EvalInstGridChange_DestPos, EvalInstGridChange_AttackTarget,
    EvalInstGridChange_SupportTarget};

// The loops and range checks use these counts, not the table sizes, so an entry added to a table
// needs its count raised here too.
const int eval_func_num[SLG_AI_EVAL_KIND_NUM] = {11, 20, 8, 8, 10};
const int eval_inst_func_num[SLG_AI_EVAL_KIND_NUM] = {3, 3, 2, 3, 4};
// The order of kinds must agree in the two count arrays, both pointer tables and the
// SLG_AI_EVAL_KIND constants, since the same `kind` indexes them all.
const SlgAIEvalFunc* const eval_func[SLG_AI_EVAL_KIND_NUM] = {eval_attack_func, eval_magic_func, eval_recover_func,
                                                              eval_move_func, eval_gridchange_func};
const SlgAIEvalFunc* const eval_inst_func[SLG_AI_EVAL_KIND_NUM] = {
    eval_inst_attack_func, eval_inst_magic_func, eval_inst_recover_func, eval_inst_move_func,
    eval_inst_gridchange_func};

// A dummy unit of the unit's characters on `pos`, moving by the unit's rules.
int MakeDummy(int unit, const SLGGRID_POS& pos) {
    // Creates a real unit of the dummy type, so whoever stores the index must delete it again
    // through DeleteDummy. On failure -1 is returned, and the criteria then treat the slot as
    // absent.
    const int dummy = SlgUnit_UnitCreate(SLG_UNIT_TYPE_DUMMY, SlgUnit_GetCharaID(unit, 0), SlgUnit_GetCharaID(unit, 1));
    if (dummy < 0) return -1;
    SlgUnit_SetPos(dummy, &pos);
    SlgUnit_SetMoveCostWorkDummyUnit(dummy, unit);
    return dummy;
}

void DeleteDummy(int slot) {
    // Setting the slot to -1 afterwards makes a second call harmless. The work block must exist,
    // which the callers check.
    if (ai_eval_basic_work->dummy_index[slot] >= 0) SlgUnit_UnitDelete(ai_eval_basic_work->dummy_index[slot]);
    ai_eval_basic_work->dummy_index[slot] = -1;
}

}  // namespace

// ---- evaluation ----

void SlgAIEval_Init() {
    // A repeated call keeps the block and just resets the slots. They need -1 because zeroed
    // memory would name unit 0 as a dummy.
    if (!ai_eval_basic_work)
        ai_eval_basic_work = static_cast<AI_EVAL_BASIC_WORK*>(zuCalloc(1, sizeof(AI_EVAL_BASIC_WORK)));
    if (ai_eval_basic_work)
        for (int& d : ai_eval_basic_work->dummy_index) d = -1;
}

void SlgAIEval_Quit() {
    // Frees the memory only. Dummy units are deleted by SlgAIEval_WorkFree, which therefore has to
    // run while the block still exists.
    if (ai_eval_basic_work) zuFree(ai_eval_basic_work);
    ai_eval_basic_work = nullptr;
}

const AI_EVAL_BASIC_WORK* SlgAIEval_GetBasicWork() { return ai_eval_basic_work; }

// Turns percentages into a fraction: weight 30 with a random part of 20 gives 0.5.
float EvalCalc_WeightRateMain(int weight, int rand_weight) {
    return static_cast<float>(weight + rand_weight) * 0.01f;
}

namespace {
// The fixed weight takes precedence and the random part gets what is left up to 100: 80 and 50
// become 80 and 20. The sum therefore stays within 0..100 whatever the data holds.
void ClampWeights(int* w, int* r) {
    if (*w < 0) *w = 0;
    if (*w > 100) *w = 100;
    if (*r < 0) *r = 0;
    if (*w + *r > 100) *r = 100 - *w;
}
}  // namespace

// Draws a new random part on each call, so the same criterion can weigh differently for two
// candidates. Rand is not called with 0.
float EvalCalc_WeightRate(int weight, int rand_weight) {
    ClampWeights(&weight, &rand_weight);
    return EvalCalc_WeightRateMain(weight, rand_weight ? Rand(rand_weight) : 0);
}

// The agent's random part is drawn once per kind and stored, so candidates of the same kind share
// it and their order is not shuffled by it. SlgAIEval_CalcMarks adds the stored value to the agent
// weight.
void EvalCalc_PreCalcAgentRandWeight(int unit_index) {
    if (!ai_eval_basic_work) return;
    for (int k = 0; k < SLG_AI_EVAL_KIND_NUM; k++) {
        int w = SlgAIData_GetAgentWeight(unit_index, k), r = SlgAIData_GetAgentRandWeight(unit_index, k);
        ClampWeights(&w, &r);
        ai_eval_basic_work->pre_calc_agent_rand_weight[k] = r ? Rand(r) : 0;
    }
}

int EvalCalc_GetPreCalcAgentRandWeight(int kind) {
    if (!ai_eval_basic_work || kind < 0 || kind >= SLG_AI_EVAL_KIND_NUM) return 0;
    return ai_eval_basic_work->pre_calc_agent_rand_weight[kind];
}

int SlgAIEval_GetFuncNum(int kind) { return kind >= 0 && kind < SLG_AI_EVAL_KIND_NUM ? eval_func_num[kind] : 0; }
int SlgAIEval_GetInstFuncNum(int kind) {
    return kind >= 0 && kind < SLG_AI_EVAL_KIND_NUM ? eval_inst_func_num[kind] : 0;
}
int SlgAIEval_GetDummySourceIndex() { return Dummy(2); }

// Gives the bare result of one criterion, already multiplied by a freshly drawn rate. It does no
// averaging, and a veto or a negative "no mark" value reaches the caller as it is.
float SlgAIEval_CalcMarksOne(SlgAIEvalHeader* work, int source_index, int kind, int func_no) {
    if (kind < 0 || kind >= SLG_AI_EVAL_KIND_NUM || func_no < 0 || func_no >= eval_func_num[kind]) return 0.0f;
    const float rate = EvalCalc_WeightRate(SlgAIData_GetEvalWeight(source_index, func_no, kind, 0),
                                           SlgAIData_GetEvalRandWeight(source_index, func_no, kind, 0));
    return eval_func[kind][func_no](work, source_index, rate);
}

// Criteria return mark x rate, so dividing the sum by the summed rates gives a weighted average.
// Marks of 80 at rate 0.5 and 20 at rate 0.25 add up to 45, and 45 / 0.75 is 60; an agent weight
// of 50 without a random part makes that 30.
void SlgAIEval_CalcMarks(SlgAIEvalHeader* work, int source_index, int kind) {
    if (kind < 0 || kind >= SLG_AI_EVAL_KIND_NUM) return;
    work->marks = 0.0f;
    work->isEvaluated = 0;
    float sum_marks = 0.0f, sum_rates = 0.0f;
    for (int i = 0; i < eval_func_num[kind]; i++) {
        const float rate = EvalCalc_WeightRate(SlgAIData_GetEvalWeight(source_index, i, kind, 0),
                                               SlgAIData_GetEvalRandWeight(source_index, i, kind, 0));
        // A criterion with no weight is not even called, so it cannot veto the candidate either.
        if (!eval_func[kind][i] || !(rate > 0.0f)) continue;
        const float m = eval_func[kind][i](work, source_index, rate);
        if (m > 100.0f) zulibc::printf("marks over %f, kind = %d, i = %d\n", static_cast<double>(m), kind, i);
        // A veto discards what was summed so far and skips the instruction part. The record still
        // counts as evaluated, with 0 marks.
        if (m == SLG_AI_EVAL_VETO) {
            work->marks = 0.0f;
            work->isEvaluated = 1;
            return;
        }
        // A negative mark adds neither to the sum nor to the rates. Counting its rate alone would
        // lower the average as if the criterion had scored 0.
        if (m >= 0.0f) {
            sum_marks += m;
            sum_rates += rate;
        }
    }
    // Without a usable criterion the marks stay at the 0 set above, and nothing is divided by 0.
    if (sum_rates > 0.0f)
        work->marks = sum_marks / sum_rates *
                      static_cast<float>(SlgAIData_GetAgentWeight(source_index, kind) +
                                         EvalCalc_GetPreCalcAgentRandWeight(kind)) *
                      0.01f;
    // Flag 0x1 says that the unit has an instruction; without it the marks above are final.
    if (SlgAIData_CheckFlag(source_index, 0x1)) {
        float inst_marks = 0.0f, inst_rates = 0.0f;
        for (int j = 0; j < eval_inst_func_num[kind]; j++) {
            const float rate = EvalCalc_WeightRate(SlgAIData_GetEvalWeight(source_index, j, kind, 1),
                                                   SlgAIData_GetEvalRandWeight(source_index, j, kind, 1));
            // Unlike the first loop, a rate of 0 does not skip the call here, so an instruction
            // criterion without weight could still veto.
            if (!eval_inst_func[kind][j]) continue;
            const float m = eval_inst_func[kind][j](work, source_index, rate);
            if (m == SLG_AI_EVAL_VETO) {
                work->marks = 0.0f;
                work->isEvaluated = 1;
                return;
            }
            if (m >= 0.0f) {
                inst_marks += m;
                inst_rates += rate;
            }
        }
        float inst = 0.0f;
        // The blend share is chosen by flag: 0x4 takes the instruction weight with its random
        // part, 0x2 the fixed automatic weight, and 0x4 wins when both are set. With neither flag
        // the share is 0 and the normal marks stand.
        if (SlgAIData_CheckFlag(source_index, 0x4))
            inst = EvalCalc_WeightRate(SlgAIData_GetInstWeight(source_index), SlgAIData_GetInstRandWeight(source_index));
        else if (SlgAIData_CheckFlag(source_index, 0x2))
            inst = EvalCalc_WeightRate(SlgAIData_GetAutoInstWeight(source_index), 0);
        else
            inst = EvalCalc_WeightRate(0, 0);
        // Linear blend: marks 40, an instruction average of 80 and a share of 0.25 give 30 + 20 =
        // 50. If no instruction criterion could answer, the normal marks still give up their
        // share, so 40 becomes 30.
        work->marks = work->marks * (1.0f - inst) + (inst_rates != 0.0f ? inst_marks / inst_rates * inst : 0.0f);
    }
    work->isEvaluated = 1;
}

// Finds the highest current HP among the units that are not friends, the yardstick for both RestHP
// criteria. On equal HP the lower index stays.
void SlgAIEval_SetMaxHp(int unit_index) {
    ai_eval_basic_work->e_max_hp = 0;
    ai_eval_basic_work->e_max_hp_index = -1;
    for (int u = 0; u < SLG_AI_UNIT_SCAN_NUM; u++) {
        if (!SlgUnit_GetUnitWork(u) || SlgUnit_CheckStatus(u, SLG_AI_STATUS_GONE) ||
            SlgAIUtil_IsFriendRelation(unit_index, u))
            continue;
        const int hp = SlgUnit_GetHP(u);
        // The index test lets the first unit in even with 0 HP. An index of -1 thus means that
        // nobody was found, which the RestHP criteria check before dividing.
        if (ai_eval_basic_work->e_max_hp_index < 0 || hp > ai_eval_basic_work->e_max_hp) {
            ai_eval_basic_work->e_max_hp = hp;
            ai_eval_basic_work->e_max_hp_index = u;
        }
    }
}

// Finds the friend with the lowest HP percentage that recovery could reach; 30 of 120 HP is 25.
void SlgAIEval_SetMinHpRate(int unit_index) {
    // Starting at 100 with a strict comparison means a friend at full HP is not recorded. The
    // index stays -1 if nobody in range is hurt.
    ai_eval_basic_work->f_min_hp = 100.0f;
    ai_eval_basic_work->f_min_hp_index = -1;
    const int range = SlgAIEval_GetRecoverMeansMaxRange(unit_index);
    const SLGGRID_POS own = PosOf(unit_index);
    for (int u = 0; u < SLG_AI_UNIT_SCAN_NUM; u++) {
        // The range is exclusive: a friend exactly `range` cells away is left out.
        if (!SlgUnit_GetUnitWork(u) || SlgUnit_CheckStatus(u, SLG_AI_STATUS_GONE) ||
            !SlgAIUtil_IsFriendRelation(unit_index, u) || Dist(own, PosOf(u)) >= range)
            continue;
        const int max_hp = SlgUnit_GetParam(u, 0);
        if (max_hp <= 0) continue;
        const float rate = static_cast<float>(SlgUnit_GetHP(u)) / static_cast<float>(max_hp) * 100.0f;
        if (rate < ai_eval_basic_work->f_min_hp) {
            ai_eval_basic_work->f_min_hp = rate;
            ai_eval_basic_work->f_min_hp_index = u;
        }
    }
}

// Prepares the evaluation of one unit. SlgAIEval_WorkFree must have run for the previous unit,
// because the memset forgets the dummy indices without deleting the units behind them.
void SlgAIEval_SetWork(int unit_index) {
    if (!ai_eval_basic_work) return;
    std::memset(ai_eval_basic_work, 0, sizeof *ai_eval_basic_work);
    SlgAIEval_SetMaxHp(unit_index);
    SlgAIEval_SetMinHpRate(unit_index);
    // The reset check runs on both sides of the start check, so an instruction that has only just
    // started is tested as well. All of this precedes the flag tests below, which read the
    // instruction state.
    SlgAIEval_InstResetCheck(unit_index);
    SlgAIEval_InstStartCheck(unit_index);
    SlgAIEval_InstResetCheck(unit_index);
    SlgAIEval_SetAutoInst(unit_index);
    // Must come after the memset, which would otherwise clear the drawn values.
    EvalCalc_PreCalcAgentRandWeight(unit_index);
    // The memset left 0 in the slots, which is a possible unit index. They become -1 before the
    // first dummy is made, so slots that stay unfilled read as absent.
    for (int& d : ai_eval_basic_work->dummy_index) d = -1;
    // Made with or without an instruction, because the move criteria measure from the unit's
    // starting cell.
    ai_eval_basic_work->dummy_index[2] = MakeDummy(unit_index, PosOf(unit_index));
    if (!SlgAIData_CheckFlag(unit_index, 0x1)) return;
    if (SlgAIData_CheckFlag(unit_index, 0x40 | 0x80)) {
        const int target = SlgAIData_GetTargetUnit(unit_index);
        // If the target unit no longer exists, slot 1 stays -1 and Approach reports that it has no
        // mark.
        if (SlgUnit_GetUnitWork(target)) ai_eval_basic_work->dummy_index[1] = MakeDummy(unit_index, PosOf(target));
    }
    if (SlgAIData_CheckFlag(unit_index, 0x8 | 0x10)) {
        SLGGRID_POS dest{};
        SlgAIData_GetDestPos(unit_index, &dest);
        ai_eval_basic_work->dummy_index[0] = MakeDummy(unit_index, dest);
    }
}

// To be polled until it returns 1. It gives 0 while a dummy with automatic cost updates has no
// finished move cost map, and Approach and MoveCostRate depend on those maps. Without a work block
// there is nothing to wait for.
int SlgAIEval_SetWorkWait() {
    if (!ai_eval_basic_work) return 1;
    for (int d : ai_eval_basic_work->dummy_index)
        if (d >= 0 && SlgUnit_GetMoveCostAutoUpdateFlag(d) && !SlgUnit_CheckMoveCostMap(d)) return 0;
    return 1;
}

void SlgAIEval_WorkFree(int unit_index) {
    // Done before the null check, so the automatic instruction is removed even when no work block
    // exists.
    SlgAIEval_RemoveAutoInst(unit_index);
    if (!ai_eval_basic_work) return;
    for (int slot = 0; slot < 3; slot++) DeleteDummy(slot);
}

// Moves the origin for move costs to `gpos`, which must not be null. Slots 0 and 1 stay, as
// destination and target have not changed. The new dummy needs its own cost map, so
// SlgAIEval_SetWorkWait applies again.
void SlgAIEval_SetWorkReMove(int unit_index, const SLGGRID_POS* gpos) {
    if (!ai_eval_basic_work) return;
    DeleteDummy(2);
    ai_eval_basic_work->dummy_index[2] = MakeDummy(unit_index, *gpos);
    SlgAIEval_RemoveAutoInst(unit_index);
}

// ---- criteria ----

float EvalCommon_Attribute(const SLGGRID_POS* cell, int unit_index) {
    int suit;
    // With an element status the suitability depends on the status alone, so the cell makes no
    // difference to the mark.
    if (SlgUnit_CheckStatus(unit_index, ELEMENT_STATUS)) {
        // The lowest set bit wins. Only four bits are tested, since the fifth is the one left when
        // none of them matched; status 0x800 stops at i = 1 and gives attribute 5.
        int i = 0;
        while (i < 4 && !SlgUnit_CheckStatus(unit_index, 0x400ull << i)) i++;
        suit = SlgUnit_GetUnitAttributeType(unit_index, st_to_attribute[i]);
    } else {
        suit = SlgUnit_GetGridAttributeType(unit_index, cell);
    }
    return suit >= 0 && suit < 3 ? attribute_base_marks[suit] : 0.0f;
}

// Places each target's defence between the highest and lowest values found and averages the
// result; weaker defence marks higher. With 50 as highest and 10 as lowest, a target of 20 gives
// 30 / 40, so 75 x r.
float EvalAttack_Damage(SlgAIEvalHeader* h, int unit, float r) {
    const Units t = Targets(AW(h));
    if (!t.nums) return SLG_AI_EVAL_NONE;
    const int dmax = SlgAIUtil_GetTotalDefenseMax(unit, nullptr), dmin = SlgAIUtil_GetTotalDefenseMin(unit, nullptr);
    // Without a spread in defence the targets are equal on this point, and the division below
    // would be by 0.
    if (dmin >= dmax) return 100.0f * r;
    float sum = 0.0f;
    for (int i = 0; i < t.nums; i++)
        sum += static_cast<float>(dmax - SlgUnit_GetParam(t.index[i], SLG_UNIT_PARAM_TOTAL_DEFENSE)) /
               static_cast<float>(dmax - dmin) * 100.0f * r;
    return sum / static_cast<float>(t.nums);
}

// Averages the direction marks over the targets, with the unit placed on the candidate cell
// because the catch type depends on where it stands.
float EvalAttack_Dir(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalAttackWork* w = AW(h);
    const Units t = Targets(w);
    if (!t.nums) return SLG_AI_EVAL_NONE;
    const float sum = Placed(unit, w->pos, [&] {
        float s = 0.0f;
        for (int i = 0; i < t.nums; i++) s += DirMark(SlgUnit_GetCatchType(unit, t.index[i]));
        return s;
    });
    return sum / static_cast<float>(t.nums) * r;
}

float EvalAttack_Range(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalAttackWork* w = AW(h);
    // For units of another size than 1 the distance is not judged and the mark is full.
    if (SlgUnit_GetUnitSize(unit) != 1) return 100.0f * r;
    const int max = SlgGrid_GetAreaDataMaxDist(SlgUnit_GetAttackArea(unit));
    if (max == 0 || w->target_nums < 1) return SLG_AI_EVAL_NONE;
    // Only the first target is measured. Greater distance marks higher: 2 cells of a reach of 4
    // give 50 x r.
    return static_cast<float>(Dist(w->pos, PosOf(w->target_index[0]))) / static_cast<float>(max) * 100.0f * r;
}

float EvalAttack_RestHP(SlgAIEvalHeader* h, int, float r) {
    const Units t = Targets(AW(h));
    if (!t.nums || ai_eval_basic_work->e_max_hp_index < 0 || ai_eval_basic_work->e_max_hp <= 0)
        return SLG_AI_EVAL_NONE;
    int sum = 0;
    for (int i = 0; i < t.nums; i++) sum += SlgUnit_GetHP(t.index[i]);
    // The average HP is a whole number: 30 and 45 give 37. Targets with much HP left mark higher
    // here, the reverse of EvalAttack_RestHPLow.
    return static_cast<float>(sum / t.nums) / static_cast<float>(ai_eval_basic_work->e_max_hp) * 100.0f * r;
}

float EvalAttack_Attribute(SlgAIEvalHeader* h, int unit, float r) { return EvalCommon_Attribute(&AW(h)->pos, unit) * r; }

float EvalAttack_MagicInUse(SlgAIEvalHeader* h, int unit, float r) {
    const Units t = Targets(AW(h));
    int n = 0;
    for (int i = 0; i < t.nums; i++) n += SlgUnit_CheckStatus(t.index[i], 0x20000);
    // For a unit of size 1 a counted target is worth half the mark, so two are needed for 100; for
    // other sizes one is enough.
    if (SlgUnit_GetUnitSize(unit) == 1) return static_cast<float>(n) * 0.5f * r * 100.0f;
    return static_cast<float>(n) * 100.0f * r;
}

float EvalAttack_CounterRate(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalAttackWork* w = AW(h);
    const Units t = Targets(w);
    // The highest counter chance among the targets decides: 35 gives 65 x r. Without targets the
    // chance stays 0 and the mark is full.
    int p = Placed(unit, w->pos, [&] {
        int best = 0;
        for (int i = 0; i < t.nums; i++) {
            const int c = SlgCalc_GetAttackCounterProbability(unit, t.index[i], SlgUnit_GetCatchType(unit, t.index[i]),
                                                              0, nullptr, nullptr);
            if (c > best) best = c;
        }
        return best;
    });
    if (p > 100) p = 100;
    return static_cast<float>(100 - p) * r;
}

float EvalAttack_HitRate(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalAttackWork* w = AW(h);
    // The target is read straight from the record here, not through Targets, so the count must be
    // tested first.
    if (w->target_nums < 1) return SLG_AI_EVAL_NONE;
    const int t = w->target_index[0];
    const int p = Placed(unit, w->pos, [&] { return SlgCalc_GetAttackHitProbability(unit, t, SlgUnit_GetCatchType(unit, t)); });
    if (p > 100) return 100.0f * r;
    if (p < 0) return 0.0f;
    return static_cast<float>(p) * r;
}

// Uses the expected damage stored in the record, entry by entry alongside the targets, and lets
// the target with the smallest remaining share decide. HP 40 less 25 damage out of 60 leaves 0.25,
// so 75 x r; an expected kill gives 100 x r.
float EvalAttack_RestHPLow(SlgAIEvalHeader* h, int, float r) {
    SlgAIEvalAttackWork* w = AW(h);
    const Units t = Targets(w);
    float m = 1.0f;
    for (int i = 0; i < t.nums; i++) {
        const int max_hp = SlgUnit_GetParam(t.index[i], 0);
        if (max_hp <= 0) continue;
        int left = SlgUnit_GetHP(t.index[i]) - w->damage[i];
        if (left < 0) left = 0;
        const float ratio = static_cast<float>(left) / static_cast<float>(max_hp);
        if (ratio < m) m = ratio;
    }
    return (1.0f - m) * 100.0f * r;
}

float EvalAttack_Firefly(SlgAIEvalHeader* h, int, float) { return Firefly(Targets(AW(h))); }

// Considers only targets at 20 percent HP or less, and average damage must exceed the HP, not
// merely equal it. The 100 is not scaled by the rate, as with Firefly.
float EvalAttack_KillEnemy(SlgAIEvalHeader* h, int unit, float) {
    SlgAIEvalAttackWork* w = AW(h);
    const Units t = Targets(w);
    for (int i = 0; i < t.nums; i++) {
        const int pc = HpPercent(t.index[i]);
        if (pc < 0 || pc >= 21) continue;
        if (SlgCalc_GetNormalAttackTotalDamageAverageWithPos(unit, t.index[i], &w->pos) > SlgUnit_GetHP(t.index[i]))
            return 100.0f;
    }
    return 0.0f;
}

float EvalInstAttack_AttackTarget(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x40)) return SLG_AI_EVAL_NONE;
    return Contains(Targets(AW(h)), SlgAIData_GetTargetUnit(unit)) ? 100.0f * r : 0.0f;
}
float EvalInstAttack_DestPos(SlgAIEvalHeader* h, int unit, float r) {
    // 0x8 and 0x10 are the same flags under which SlgAIEval_SetWork creates the destination dummy
    // in slot 0.
    if (!Flag(unit, 0x8 | 0x10)) return SLG_AI_EVAL_NONE;
    return Approach(unit, 0, AW(h)->pos, r, false);
}
float EvalInstAttack_TargetNear(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x40 | 0x80)) return SLG_AI_EVAL_NONE;
    // Clamped, unlike the destination criterion: moving away from the target counts as 0 and
    // lowers the average instead of dropping out of it.
    return Approach(unit, 1, AW(h)->pos, r, true);
}

// Takes the strongest enemy caught, where the attack version averages. With no enemy caught the
// mark is 0.
float EvalMagic_RestHP(SlgAIEvalHeader* h, int, float r) {
    if (ai_eval_basic_work->e_max_hp_index < 0 || ai_eval_basic_work->e_max_hp <= 0) return SLG_AI_EVAL_NONE;
    const Units e = Enemies(MW(h));
    int best = 0;
    for (int i = 0; i < e.nums; i++)
        if (SlgUnit_GetHP(e.index[i]) > best) best = SlgUnit_GetHP(e.index[i]);
    return static_cast<float>(best) / static_cast<float>(ai_eval_basic_work->e_max_hp) * 100.0f * r;
}

// Measures from the casting cell to the aimed cell as a share of the magic's longest reach, so
// casting from afar marks higher.
float EvalMagic_Range(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalMagicWork* w = MW(h);
    const int max = SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit, w->magic_id, 0));
    if (max == 0) return SLG_AI_EVAL_NONE;
    return static_cast<float>(Dist(w->pos, w->target_pos)) / static_cast<float>(max) * 100.0f * r;
}

float EvalMagic_EnemyDist(SlgAIEvalHeader* h, int unit, float r) {
    // The scale ends at 10 cells: a nearest enemy at 4 gives 40 x r, and 10 or more gives about
    // 100 x r. An enemy at distance 0 counts and gives 0.
    return static_cast<float>(NearestFrom(unit, MW(h)->pos, 10, false, false)) * r * FACTOR_A;
}

namespace {
// Enemies caught, counting twice those on the aimed cell for magic 27 and 15.
int EnemyCount(SlgAIEvalMagicWork* w) {
    // With magic 27, three enemies caught and one of them on the aimed cell count as 4.
    const Units e = Enemies(w);
    int n = e.nums;
    if (w->magic_id == 27 || w->magic_id == 15)
        for (int i = 0; i < e.nums; i++) n += StandsOn(e.index[i], w->target_pos);
    return n;
}
}  // namespace

float EvalMagic_EnemyNums(SlgAIEvalHeader* h, int, float r) {
    // Full scale is 52, the cap of the enemy list, so 13 enemies give just 25 x r.
    // EvalMagic_EnemyNumsRate measures against the effect area instead.
    return static_cast<float>(EnemyCount(MW(h))) * r * FACTOR_B;
}

float EvalMagic_EnemyNumsRate(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalMagicWork* w = MW(h);
    const int n = EnemyCount(w);
    int cells = 0;
    const float share = AreaShare(unit, w->magic_id, &cells);
    // Without area cells there is no share to multiply, so catching anybody at all gives the full
    // mark.
    if (cells <= 0) return n > 0 && r > 0.0f ? 100.0f : 0.0f;
    return Min100(static_cast<float>(n) * share * r);
}

float EvalMagic_FriendNums(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalMagicWork* w = MW(h);
    const int type = gSlgMagicGetEfctType(w->magic_id, 0);
    // Friends are weighed only for effect types 2 and 6; other types get a flat 100 that ignores
    // the rate.
    if (type != 2 && type != 6) return 100.0f;
    const int friends = Friends(w).nums;
    int cells = 0;
    const float share = AreaShare(unit, w->magic_id, &cells);
    if (cells <= 0) return friends == 0 ? 100.0f * r : 0.0f;
    // Each friend caught costs one share: two friends at 25 leave 50 x r, and four or more leave
    // 0.
    const float v = (100.0f - static_cast<float>(friends) * share) * r;
    return v < 0.0f ? 0.0f : v;
}

float EvalMagic_BadStatus(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalMagicWork* w = MW(h);
    int cells = 0;
    const float share = AreaShare(unit, w->magic_id, &cells);
    if (cells <= 0) return 0.0f;
    const Units e = Enemies(w);
    int count = 0;
    for (int i = 0; i < e.nums; i++) {
        const int u = e.index[i];
        const u_long st = SlgCalc_GetChangeStatus(unit, u, w->magic_id, StandsOn(u, w->target_pos));
        // An enemy that already has all the statuses this magic would set does not count; one
        // missing status is enough to count.
        if (!st || SlgUnit_CheckStatus2(u, st) == st) continue;
        // Status 0x1000000 is counted only on a unit with a sphere of use in battle.
        if ((st & 0x1000000) && !_have_battle_use_shpere(u)) continue;
        count++;
    }
    // When the second effect is type 6 and nobody would gain a status, the candidate is dropped
    // outright. An area without cells has already returned 0 above and does not get here.
    if (!count && gSlgMagicGetEfctType(w->magic_id, 1) == 6) return SLG_AI_EVAL_VETO;
    return Min100(share * static_cast<float>(count) * r);
}

float EvalMagic_RuneCount(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalMagicWork* w = MW(h);
    // Casting from an item uses no rune slot and is treated as the full count of 9. A count of 3
    // gives about 33 x r.
    const int k = w->item_id < 0 ? SlgUnit_GetMagicCount(unit, w->rune_pos, w->rune_lv) : 9;
    return static_cast<float>(k) * FACTOR_C * 100.0f * r;
}

namespace {
float EvalMagic_Atr(SlgAIEvalHeader* h, float r, int attribute) {
    return gSlgMagicGetAttribure(MW(h)->magic_id) == attribute ? 100.0f * r : 0.0f;
}
}  // namespace
float EvalMagic_Fire(SlgAIEvalHeader* h, int, float r) { return EvalMagic_Atr(h, r, 1); }
float EvalMagic_Wind(SlgAIEvalHeader* h, int, float r) { return EvalMagic_Atr(h, r, 2); }
float EvalMagic_Earth(SlgAIEvalHeader* h, int, float r) { return EvalMagic_Atr(h, r, 3); }
float EvalMagic_Thunder(SlgAIEvalHeader* h, int, float r) { return EvalMagic_Atr(h, r, 4); }
float EvalMagic_Water(SlgAIEvalHeader* h, int, float r) { return EvalMagic_Atr(h, r, 5); }
float EvalMagic_ChantTurnFast(SlgAIEvalHeader* h, int unit, float r) { return ChantFast(unit, MW(h)->magic_id, r); }
float EvalMagic_ChantTurnLate(SlgAIEvalHeader* h, int unit, float r) { return ChantLate(unit, MW(h)->magic_id, r); }
float EvalMagic_Firefly(SlgAIEvalHeader* h, int, float) { return Firefly(Enemies(MW(h))); }
float EvalMagic_Attribute(SlgAIEvalHeader* h, int unit, float r) { return EvalCommon_Attribute(&MW(h)->pos, unit) * r; }

float EvalMagic_TargetBadAtr(SlgAIEvalHeader* h, int, float r) {
    SlgAIEvalMagicWork* w = MW(h);
    // The attribute the magic leaves behind serves both as the one to judge and as the one to
    // skip. Units with an element status are counted here, unlike in
    // EvalGridChange_AttributeEnemy.
    const int a = gSlgMagicGetAttributeChange(w->magic_id);
    return AttrBalance(Enemies(w), a, a, false) * r;
}

float EvalMagic_KillEnemy(SlgAIEvalHeader* h, int unit, float) {
    SlgAIEvalMagicWork* w = MW(h);
    const Units e = Enemies(w);
    for (int i = 0; i < e.nums; i++) {
        const int pc = HpPercent(e.index[i]);
        // Same 20 percent limit and strict comparison as EvalAttack_KillEnemy, but the damage call
        // gets no position, so the casting cell does not affect it.
        if (pc >= 0 && pc < 21 &&
            SlgCalc_GetMagicTotalDamageAverage(unit, e.index[i], w->magic_id) > SlgUnit_GetHP(e.index[i]))
            return 100.0f;
    }
    return 0.0f;
}

float EvalMagic_Dir(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalMagicWork* w = MW(h);
    const int type = gSlgMagicGetMagicType(w->magic_id);
    // Direction is judged for magic types 2 and 6. This is the magic type, not the effect type
    // that EvalMagic_FriendNums tests with the same numbers.
    if (type != 2 && type != 6) return 100.0f * r;
    const Units e = Enemies(w);
    if (!e.nums) return SLG_AI_EVAL_NONE;
    const float sum = Placed(unit, w->pos, [&] {
        float s = 0.0f;
        for (int i = 0; i < e.nums; i++) s += DirMark(SlgUnit_GetCatchType(unit, e.index[i]));
        return s;
    });
    return sum / static_cast<float>(e.nums) * r;
}

float EvalInstMagic_AttackTarget(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x40)) return SLG_AI_EVAL_NONE;
    return Contains(Enemies(MW(h)), SlgAIData_GetTargetUnit(unit)) ? 100.0f * r : 0.0f;
}
float EvalInstMagic_DestPos(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x8 | 0x10)) return SLG_AI_EVAL_NONE;
    return Approach(unit, 0, MW(h)->pos, r, false);
}
float EvalInstMagic_TargetNear(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x40 | 0x80)) return SLG_AI_EVAL_NONE;
    return Approach(unit, 1, MW(h)->pos, r, true);
}

float EvalRecover_RestHPRate(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalRecoverWork* w = RW(h);
    // The recover agent's weight doubles as an HP limit in percent: at weight 50, a friend below
    // 50 percent HP justifies a recovery.
    const int threshold = SlgAIData_GetAgentWeight(unit, SLG_AI_EVAL_KIND_RECOVER);
    const Units f = Friends(w);
    float lost = 0.0f;
    bool below = false;
    for (int i = 0; i < f.nums; i++) {
        const int max_hp = SlgUnit_GetParam(f.index[i], 0);
        if (max_hp <= 0) continue;
        const int hp = SlgUnit_GetHP(f.index[i]);
        // The friend who has lost the largest share of HP sets the mark: 60 of 100 HP left gives
        // 40 x r.
        const float l = static_cast<float>(max_hp - hp) / static_cast<float>(max_hp) * 100.0f;
        if (l > lost) lost = l;
        if (hp * 100 / max_hp < threshold) below = true;
    }
    const int type = gSlgMagicGetEfctType(w->magic_id, 0);
    // Effect types 3 and 4 are vetoed when no friend caught is under the limit. With weight 50 and
    // the weakest friend at 60 percent, the candidate ends at 0 marks.
    if (!below && (type == 3 || type == 4)) return SLG_AI_EVAL_VETO;
    return lost * r;
}

float EvalRecover_BadStatus(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalRecoverWork* w = RW(h);
    int cells = 0;
    const float share = AreaShare(unit, w->magic_id, &cells);
    if (cells <= 0) return 0.0f;
    const u_long cures = SlgCalc_GetRecoverStatus(w->magic_id);
    const Units f = Friends(w);
    int count = 0;
    // One curable status is enough for a friend to count, and several on the same friend still
    // count once.
    for (int i = 0; i < f.nums; i++) count += SlgUnit_CheckStatus2(f.index[i], cures) != 0;
    return Min100(share * static_cast<float>(count) * r);
}

float EvalRecover_GoodStatus(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalRecoverWork* w = RW(h);
    int cells = 0;
    const float share = AreaShare(unit, w->magic_id, &cells);
    if (cells <= 0) return 0.0f;
    const Units f = Friends(w);
    int count = 0;
    for (int i = 0; i < f.nums; i++) {
        const int u = f.index[i];
        const u_long st = SlgCalc_GetChangeStatus(unit, u, w->magic_id, StandsOn(u, w->target_pos));
        if (st && SlgUnit_CheckStatus2(u, st) != st) count++;
    }
    // A candidate whose first effect is type 5 is vetoed if nobody would gain a status, unless its
    // second effect is type 2, which keeps it in play.
    if (!count && gSlgMagicGetEfctType(w->magic_id, 0) == 5 && gSlgMagicGetEfctType(w->magic_id, 1) != 2)
        return SLG_AI_EVAL_VETO;
    return Min100(share * static_cast<float>(count) * r);
}

float EvalRecover_EnemyDistFar(SlgAIEvalHeader* h, int unit, float r) { return EnemyDistFar(unit, RW(h)->pos, r); }
float EvalRecover_Attribute(SlgAIEvalHeader* h, int unit, float r) { return EvalCommon_Attribute(&RW(h)->pos, unit) * r; }

float EvalRecover_NearEnemyUnit(SlgAIEvalHeader* h, int, float r) {
    const Units f = Friends(RW(h));
    // Favours the friend closest to an enemy, measured against the smallest such distance from
    // SlgAIUtil_GetMinNearEnemyDist. With 8 against 5 the difference is 3 and the mark 27 x 3.33,
    // so 90 x r; no difference gives about 100 x r.
    int d = 30;
    for (int i = 0; i < f.nums; i++) {
        const int n = SlgAIUtil_GetNearEnemyDist(f.index[i]);
        if (n < d) d = n;
    }
    const int diff = d - SlgAIUtil_GetMinNearEnemyDist();
    return diff < 30 ? static_cast<float>(30 - diff) * r * FACTOR_E : 0.0f;
}

float EvalRecover_ChantTurnFast(SlgAIEvalHeader* h, int unit, float r) { return ChantFast(unit, RW(h)->magic_id, r); }
float EvalRecover_ChantTurnLate(SlgAIEvalHeader* h, int unit, float r) { return ChantLate(unit, RW(h)->magic_id, r); }

float EvalInstRecover_Target(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x80)) return SLG_AI_EVAL_NONE;
    return Contains(Friends(RW(h)), SlgAIData_GetTargetUnit(unit)) ? 100.0f * r : 0.0f;
}
float EvalInstRecover_DestPos(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x8 | 0x10)) return SLG_AI_EVAL_NONE;
    return Approach(unit, 0, RW(h)->pos, r, false);
}

float EvalMove_Attribute(SlgAIEvalHeader* h, int unit, float r) { return EvalCommon_Attribute(&VW(h)->pos, unit) * r; }

float EvalMove_EnemyDistNear(SlgAIEvalHeader* h, int unit, float r) {
    // Nearest enemy at 6 cells gives 24 x 3.33, so 80 x r; 30 or more cells, or nobody, gives 0.
    // Distance 0 is not counted.
    return static_cast<float>(30 - NearestFrom(unit, VW(h)->pos, 30, false, true)) * r * FACTOR_E;
}

namespace {
// Move cost from the own dummy to the candidate over the record's power.
float MoveCostRate(SlgAIEvalMoveWork* w, float r, bool remaining) {
    // The cost is read from the dummy in slot 2, which stays on its cell while the unit itself may
    // be moved about. With power 8 and cost 2, EvalMove_Cost gives 75 x r for what is left and
    // EvalMove_MoreCost 25 x r for what is spent.
    const int dummy = Dummy(2);
    if (dummy < 0) return 0.0f;
    if (w->move_power == 0) return 100.0f * r;
    const int c = SlgUnit_GetMoveCost(dummy, &w->pos);
    const int v = remaining ? w->move_power - c : c;
    return static_cast<float>(v) / static_cast<float>(w->move_power) * 100.0f * r;
}

float DistFar(SlgAIEvalMoveWork* w, int unit, float r, bool friends) {
    const int dummy = Dummy(2);
    const SLGGRID_POS from = PosOf(dummy >= 0 ? dummy : unit);
    auto near = friends ? SlgAIUtil_CalcNearFriendDist : SlgAIUtil_CalcNearEnemyDist;
    // The distance from the starting cell plus the move power is the most the unit could reach by
    // walking straight away. Starting at 5 with power 4, a cell at distance 6 gives 6 / 9, so
    // about 67 x r.
    const int d0 = near(unit, &from, nullptr) + w->move_power;
    const int d1 = near(unit, &w->pos, nullptr);
    if (d0 == 0) return 100.0f;
    return static_cast<float>(d1) / static_cast<float>(d0) * 100.0f * r;
}
}  // namespace

float EvalMove_Cost(SlgAIEvalHeader* h, int, float r) { return MoveCostRate(VW(h), r, true); }
float EvalMove_MoreCost(SlgAIEvalHeader* h, int, float r) { return MoveCostRate(VW(h), r, false); }

float EvalMove_EnemyDistInterval(SlgAIEvalHeader* h, int unit, float r) {
    const SLGGRID_POS pos = VW(h)->pos;
    int g = 30;
    for (int u = 0; u < SLG_AI_UNIT_SCAN_NUM; u++) {
        if (!IsNonFriend(unit, u)) continue;
        // The margin by which the cell lies beyond this enemy's move power plus 2. At distance 9
        // against power 5 it is 2.
        const int v = Dist(pos, PosOf(u)) - SlgUnit_GetMovePower(u) - 2;
        // Enemies whose margin is 0 or less are passed over, and the smallest positive margin
        // decides. A margin of 2 gives 28 x 3.33, about 93 x r, so cells just outside an enemy's
        // reach mark highest.
        if (v > 0 && v < g) g = v;
    }
    return static_cast<float>(30 - g) * r * FACTOR_E;
}

float EvalMove_EnemyDistFar(SlgAIEvalHeader* h, int unit, float r) { return DistFar(VW(h), unit, r, false); }

float EvalMove_FriendDistNear(SlgAIEvalHeader* h, int unit, float r) {
    return static_cast<float>(30 - NearestFrom(unit, VW(h)->pos, 30, true, true)) * r * FACTOR_E;
}

float EvalMove_FriendDistFar(SlgAIEvalHeader* h, int unit, float r) { return DistFar(VW(h), unit, r, true); }

float EvalInstMove_Target(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x40 | 0x80)) return SLG_AI_EVAL_NONE;
    return Approach(unit, 1, VW(h)->pos, r, true);
}
float EvalInstMove_DestPos(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x8 | 0x10)) return SLG_AI_EVAL_NONE;
    return Approach(unit, 0, VW(h)->pos, r, false);
}
// Has no flag test, unlike the other two instruction criteria for moving, so it takes part
// whenever an instruction is set.
float EvalInstMove_Attribute(SlgAIEvalHeader* h, int unit, float r) { return EvalCommon_Attribute(&VW(h)->pos, unit) * r; }

float EvalGridChange_AttributeEnemy(SlgAIEvalHeader* h, int, float r) {
    SlgAIEvalGridChangeWork* w = GW(h);
    // Skips enemies by the attribute of the magic but judges the rest by the attribute stored in
    // the record.
    return AttrBalance(Enemies(w), gSlgMagicGetAttribure(w->magic_id), w->attribute, true) * r;
}

float EvalGridChange_AttributeFriend(SlgAIEvalHeader* h, int, float r) {
    SlgAIEvalGridChangeWork* w = GW(h);
    const int m = gSlgMagicGetAttribure(w->magic_id);
    const Units f = Friends(w);
    int good = 0, bad = 0;
    for (int i = 0; i < f.nums; i++) {
        const int u = f.index[i];
        if (SlgUnit_CheckStatus(u, ELEMENT_STATUS)) continue;
        const SLGGRID_POS at = PosOf(u);
        const int c = SlgGrid_GetGridAttribute(&at);
        if (c == m) continue;
        // A friend already on a cell good for it would lose that advantage, so it counts as bad
        // whatever the new attribute is. This extra case is why AttrBalance is not used here.
        const int t = SlgUnit_GetUnitAttributeType(u, c) == SU_GATR_TYPE_GOOD ? SU_GATR_TYPE_BAD
                                                                             : SlgUnit_GetUnitAttributeType(u, w->attribute);
        if (t == SU_GATR_TYPE_GOOD) good++;
        else if (t == SU_GATR_TYPE_BAD) bad++;
    }
    // The reverse sign of AttrBalance, since friends should gain: three good and one bad give 50 x
    // r.
    return Clamp0To100(static_cast<float>(good * 25 - bad * 25)) * r;
}

float EvalGridChange_EnemyDistFar(SlgAIEvalHeader* h, int unit, float r) { return EnemyDistFar(unit, GW(h)->pos, r); }

namespace {
float EvalGridChangeCommon_AtrChangeGrid(SlgAIEvalHeader* h, float r, int attribute) {
    SlgAIEvalGridChangeWork* w = GW(h);
    if (gSlgMagicGetAttribure(w->magic_id) != attribute) return 0.0f;
    int sum = 0;
    // Counts what would really change by leaving out the entry of the magic's own attribute. A sum
    // of 13 reaches about 100 x r.
    for (int a = 0; a < 6; a++)
        if (a != attribute) sum += w->attribute_nums[a];
    return static_cast<float>(sum) * r * FACTOR_F;
}
}  // namespace
float EvalGridChange_FireChangeGrid(SlgAIEvalHeader* h, int, float r) { return EvalGridChangeCommon_AtrChangeGrid(h, r, 1); }
float EvalGridChange_WindChangeGrid(SlgAIEvalHeader* h, int, float r) { return EvalGridChangeCommon_AtrChangeGrid(h, r, 2); }
float EvalGridChange_EarthChangeGrid(SlgAIEvalHeader* h, int, float r) { return EvalGridChangeCommon_AtrChangeGrid(h, r, 3); }
float EvalGridChange_ThunderChangeGrid(SlgAIEvalHeader* h, int, float r) {
    return EvalGridChangeCommon_AtrChangeGrid(h, r, 4);
}
float EvalGridChange_WaterChangeGrid(SlgAIEvalHeader* h, int, float r) { return EvalGridChangeCommon_AtrChangeGrid(h, r, 5); }

float EvalGridChange_Firefly(SlgAIEvalHeader* h, int, float) {
    SlgAIEvalGridChangeWork* w = GW(h);
    const Units e = Enemies(w);
    for (int i = 0; i < e.nums; i++) {
        const int u = e.index[i];
        if (!IsFirefly(u)) continue;
        const SLGGRID_POS at = PosOf(u);
        // The first such enemy in the list settles the result, and later ones are not looked at.
        // It must stand on a cell of another attribute and be badly suited to the new one; the 100
        // is not scaled by the rate.
        return SlgGrid_GetGridAttribute(&at) != gSlgMagicGetAttribure(w->magic_id) &&
                       SlgUnit_GetUnitAttributeType(u, w->attribute) == SU_GATR_TYPE_BAD
                   ? 100.0f
                   : 0.0f;
    }
    return 0.0f;
}

float EvalGridChange_EnemyNear(SlgAIEvalHeader* h, int unit, float r) {
    SlgAIEvalGridChangeWork* w = GW(h);
    // Adds the way from the candidate cell to the changed cell and from there to the nearest
    // enemy. With 4 and 5 the sum is 9 and the mark 21 x 3.33, so 70 x r; sums above 30 are held
    // at 0.
    const int dmin = NearestFrom(unit, w->target_pos, 30, false, false);
    const float v = static_cast<float>(30 - (Dist(w->target_pos, w->pos) + dmin)) * r * FACTOR_E;
    return v < 0.0f ? 0.0f : v;
}

float EvalInstGridChange_Target(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x40 | 0x80)) return SLG_AI_EVAL_NONE;
    // Not clamped, unlike the matching criteria for attack, magic and move, so a step away from
    // the target gives a negative mark that the average leaves out.
    return Approach(unit, 1, GW(h)->pos, r, false);
}
float EvalInstGridChange_DestPos(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x8 | 0x10)) return SLG_AI_EVAL_NONE;
    return Approach(unit, 0, GW(h)->pos, r, false);
}
float EvalInstGridChange_AttackTarget(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x40)) return SLG_AI_EVAL_NONE;
    // For a target to attack the new attribute must be a bad one; EvalInstGridChange_SupportTarget
    // asks for a good one among the friends.
    return InstAttrTarget(unit, Enemies(GW(h)), GW(h)->attribute, SU_GATR_TYPE_BAD, r);
}
float EvalInstGridChange_SupportTarget(SlgAIEvalHeader* h, int unit, float r) {
    if (!Flag(unit, 0x80)) return SLG_AI_EVAL_NONE;
    return InstAttrTarget(unit, Friends(GW(h)), GW(h)->attribute, SU_GATR_TYPE_GOOD, r);
}
