// AI evaluation: scores every candidate action of the agents by their
// criteria and the unit's weight set, blends in the instruction criteria,
// and prepares each AI turn (strongest enemy, weakest friend, instruction
// checks, the agents' random weights and the AI dummy units).
#pragma once
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_grid.h"

// The head of every candidate record.
struct SlgAIEvalHeader {
    short isEvaluated;   // 1 once scored
    short isSkunk;       // a lone target wearing sphere 41: chosen only as a last resort
    float marks;
};

struct SlgAIEvalAttackWork {
    SlgAIEvalHeader eval_head;
    int target_nums;        // 1 or 2
    int target_index[2];
    int damage[2];          // expected damage per target
    SLGGRID_POS pos;        // cell the attack is made from
    int dir;                // side of a large unit's attack, -1 otherwise
};

struct SlgAIEvalMagicWork {
    SlgAIEvalHeader eval_head;
    int magic_id, sphere_id, item_id, turn_num, dir, rune_pos, rune_lv;
    SLGGRID_POS target_pos;   // cell aimed at
    SLGGRID_POS pos;          // cell cast from
    int enemy_nums;
    int enemy_index[52];
    int friend_nums;
    int friend_index[52];
};

struct SlgAIEvalRecoverWork {
    SlgAIEvalHeader eval_head;
    int magic_id, sphere_id, item_id, turn_num, dir;
    SLGGRID_POS target_pos;
    SLGGRID_POS pos;
    int enemy_nums;
    int enemy_index[52];
    int friend_nums;
    int friend_index[52];
};

struct SlgAIEvalMoveWork {
    SlgAIEvalHeader eval_head;
    int move_power;   // movement power the move area was built with
    SLGGRID_POS pos;  // destination
};

struct SlgAIEvalGridChangeWork {
    SlgAIEvalHeader eval_head;
    int magic_id, sphere_id, item_id, turn_num, dir;
    int attribute;   // the attribute the cells take
    SLGGRID_POS target_pos;
    SLGGRID_POS pos;
    int enemy_nums;
    int enemy_index[52];
    int friend_nums;
    int friend_index[52];
    int attribute_nums[6];   // effect cells by their present attribute
};

struct AI_EVAL_BASIC_WORK {
    int e_max_hp;         // highest HP among the unit's non-friends
    int e_max_hp_index;   // -1 none
    float f_min_hp;       // lowest HP percentage of a friend in recovery range
    int f_min_hp_index;   // -1 none
    int pre_calc_agent_rand_weight[SLG_AI_EVAL_KIND_NUM];
    int dummy_index[3];   // [0] on the destination, [1] on the target, [2] on the unit's own cell
};

// Criterion: the candidate, the unit and the weight rate; the value on a
// 0..100 scale times the rate, -200 a veto, any other negative "does not apply".
typedef float (*SlgAIEvalFunc)(SlgAIEvalHeader* work, int source_index, float rate);
constexpr float SLG_AI_EVAL_VETO = -200.0f;
constexpr float SLG_AI_EVAL_NONE = -100.0f;

void SlgAIEval_Init();
void SlgAIEval_Quit();
void SlgAIEval_SetWork(int unit_index);
int SlgAIEval_SetWorkWait();
void SlgAIEval_WorkFree(int unit_index);
void SlgAIEval_SetWorkReMove(int unit_index, const SLGGRID_POS* gpos);
void SlgAIEval_CalcMarks(SlgAIEvalHeader* work, int source_index, int kind);
float SlgAIEval_CalcMarksOne(SlgAIEvalHeader* work, int source_index, int kind, int func_no);
int SlgAIEval_GetFuncNum(int kind);
int SlgAIEval_GetInstFuncNum(int kind);
int SlgAIEval_GetDummySourceIndex();
float EvalCalc_WeightRate(int weight, int rand_weight);
float EvalCalc_WeightRateMain(int weight, int rand_weight);
void EvalCalc_PreCalcAgentRandWeight(int unit_index);
int EvalCalc_GetPreCalcAgentRandWeight(int kind);
void SlgAIEval_SetMaxHp(int unit_index);
void SlgAIEval_SetMinHpRate(int unit_index);
// The turn's basics (strongest enemy, weakest friend, dummies); null outside a battle.
const AI_EVAL_BASIC_WORK* SlgAIEval_GetBasicWork();

// The criteria (their tables are indexed by the enums of slg_ai_data.h).
float EvalCommon_Attribute(const SLGGRID_POS* cell, int unit_index);
float EvalAttack_Damage(SlgAIEvalHeader*, int, float);
float EvalAttack_Dir(SlgAIEvalHeader*, int, float);
float EvalAttack_Range(SlgAIEvalHeader*, int, float);
float EvalAttack_RestHP(SlgAIEvalHeader*, int, float);
float EvalAttack_Attribute(SlgAIEvalHeader*, int, float);
float EvalAttack_MagicInUse(SlgAIEvalHeader*, int, float);
float EvalAttack_CounterRate(SlgAIEvalHeader*, int, float);
float EvalAttack_HitRate(SlgAIEvalHeader*, int, float);
float EvalAttack_RestHPLow(SlgAIEvalHeader*, int, float);
float EvalAttack_Firefly(SlgAIEvalHeader*, int, float);
float EvalAttack_KillEnemy(SlgAIEvalHeader*, int, float);
float EvalInstAttack_AttackTarget(SlgAIEvalHeader*, int, float);
float EvalInstAttack_DestPos(SlgAIEvalHeader*, int, float);
float EvalInstAttack_TargetNear(SlgAIEvalHeader*, int, float);
float EvalMagic_RestHP(SlgAIEvalHeader*, int, float);
float EvalMagic_Range(SlgAIEvalHeader*, int, float);
float EvalMagic_EnemyDist(SlgAIEvalHeader*, int, float);
float EvalMagic_EnemyNums(SlgAIEvalHeader*, int, float);
float EvalMagic_EnemyNumsRate(SlgAIEvalHeader*, int, float);
float EvalMagic_FriendNums(SlgAIEvalHeader*, int, float);
float EvalMagic_BadStatus(SlgAIEvalHeader*, int, float);
float EvalMagic_RuneCount(SlgAIEvalHeader*, int, float);
float EvalMagic_Fire(SlgAIEvalHeader*, int, float);
float EvalMagic_Wind(SlgAIEvalHeader*, int, float);
float EvalMagic_Earth(SlgAIEvalHeader*, int, float);
float EvalMagic_Thunder(SlgAIEvalHeader*, int, float);
float EvalMagic_Water(SlgAIEvalHeader*, int, float);
float EvalMagic_ChantTurnFast(SlgAIEvalHeader*, int, float);
float EvalMagic_ChantTurnLate(SlgAIEvalHeader*, int, float);
float EvalMagic_Firefly(SlgAIEvalHeader*, int, float);
float EvalMagic_Attribute(SlgAIEvalHeader*, int, float);
float EvalMagic_TargetBadAtr(SlgAIEvalHeader*, int, float);
float EvalMagic_KillEnemy(SlgAIEvalHeader*, int, float);
float EvalMagic_Dir(SlgAIEvalHeader*, int, float);
float EvalInstMagic_AttackTarget(SlgAIEvalHeader*, int, float);
float EvalInstMagic_DestPos(SlgAIEvalHeader*, int, float);
float EvalInstMagic_TargetNear(SlgAIEvalHeader*, int, float);
float EvalRecover_RestHPRate(SlgAIEvalHeader*, int, float);
float EvalRecover_BadStatus(SlgAIEvalHeader*, int, float);
float EvalRecover_GoodStatus(SlgAIEvalHeader*, int, float);
float EvalRecover_EnemyDistFar(SlgAIEvalHeader*, int, float);
float EvalRecover_Attribute(SlgAIEvalHeader*, int, float);
float EvalRecover_NearEnemyUnit(SlgAIEvalHeader*, int, float);
float EvalRecover_ChantTurnFast(SlgAIEvalHeader*, int, float);
float EvalRecover_ChantTurnLate(SlgAIEvalHeader*, int, float);
float EvalInstRecover_Target(SlgAIEvalHeader*, int, float);
float EvalInstRecover_DestPos(SlgAIEvalHeader*, int, float);
float EvalMove_Attribute(SlgAIEvalHeader*, int, float);
float EvalMove_EnemyDistNear(SlgAIEvalHeader*, int, float);
float EvalMove_Cost(SlgAIEvalHeader*, int, float);
float EvalMove_EnemyDistInterval(SlgAIEvalHeader*, int, float);
float EvalMove_MoreCost(SlgAIEvalHeader*, int, float);
float EvalMove_EnemyDistFar(SlgAIEvalHeader*, int, float);
float EvalMove_FriendDistNear(SlgAIEvalHeader*, int, float);
float EvalMove_FriendDistFar(SlgAIEvalHeader*, int, float);
float EvalInstMove_Target(SlgAIEvalHeader*, int, float);
float EvalInstMove_DestPos(SlgAIEvalHeader*, int, float);
float EvalInstMove_Attribute(SlgAIEvalHeader*, int, float);
float EvalGridChange_AttributeEnemy(SlgAIEvalHeader*, int, float);
float EvalGridChange_AttributeFriend(SlgAIEvalHeader*, int, float);
float EvalGridChange_EnemyDistFar(SlgAIEvalHeader*, int, float);
float EvalGridChange_FireChangeGrid(SlgAIEvalHeader*, int, float);
float EvalGridChange_WindChangeGrid(SlgAIEvalHeader*, int, float);
float EvalGridChange_EarthChangeGrid(SlgAIEvalHeader*, int, float);
float EvalGridChange_ThunderChangeGrid(SlgAIEvalHeader*, int, float);
float EvalGridChange_WaterChangeGrid(SlgAIEvalHeader*, int, float);
float EvalGridChange_Firefly(SlgAIEvalHeader*, int, float);
float EvalGridChange_EnemyNear(SlgAIEvalHeader*, int, float);
float EvalInstGridChange_Target(SlgAIEvalHeader*, int, float);
float EvalInstGridChange_DestPos(SlgAIEvalHeader*, int, float);
float EvalInstGridChange_AttackTarget(SlgAIEvalHeader*, int, float);
float EvalInstGridChange_SupportTarget(SlgAIEvalHeader*, int, float);

// Keeps a scored candidate among an agent's four best: appended while fewer
// than four are held, else it overwrites the lowest (the first of equal
// lowest ones) when its marks are strictly greater. The attack agent compares
// with the lowest marks as they are, the others with the lowest truncated to
// a whole number.
template <class W>
void SlgAIEval_KeepCandidate(W* works, int* num, const W* add, int source_index, int kind, bool whole_lowest) {
    if (*num < 4) {
        works[(*num)++] = *add;
        return;
    }
    int lowest_i = -1;
    float lowest = 10000.0f;
    for (int i = 0; i < 4; i++) {
        if (!works[i].eval_head.isEvaluated) SlgAIEval_CalcMarks(&works[i].eval_head, source_index, kind);
        if (works[i].eval_head.marks < lowest) {
            lowest = whole_lowest ? static_cast<float>(static_cast<int>(works[i].eval_head.marks)) : works[i].eval_head.marks;
            lowest_i = i;
        }
    }
    if (lowest_i >= 0 && add->eval_head.marks > lowest) works[lowest_i] = *add;
}
