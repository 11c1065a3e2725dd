// AI data of the battle units: each unit's AI settings (group, weight-set
// numbers and their change conditions, instruction slots, the directive in
// force) and its weight set, loaded from the AI weight file; the four AI
// groups and their relations; the settings in the battle suspend data.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "zu/zu_types.h"

// The AI weight file's archive entry.
enum { SLG_AI_WEIGHT_DATA_ID = 54610 };

// Agent kinds; every per-agent table is indexed by them.
enum {
    // The values are also the order of the agents in a weight-file record and of the rows in
    // EvalArray. Renumbering them would hand loaded weights to the wrong agent.
    SLG_AI_EVAL_KIND_ATTACK = 0,
    SLG_AI_EVAL_KIND_MAGIC = 1,
    SLG_AI_EVAL_KIND_RECOVER = 2,
    SLG_AI_EVAL_KIND_MOVE = 3,
    SLG_AI_EVAL_KIND_GRIDCHANGE = 4,
    // Also the number of agents whose weights are kept from a file that has more.
    SLG_AI_EVAL_KIND_NUM = 5,
};
// The value is also the offset into the count list: agent k has its common count at 2k and its
// instruction count at 2k + 1, so magic uses entries 2 and 3.
enum { SLG_AI_WEIGHT_KIND_COMMON = 0, SLG_AI_WEIGHT_KIND_INST = 1 };
// NONE must stay 0, since that is what a wiped table holds and what a refused lookup returns.
enum { SLG_AI_GROUP_RELATION_NONE = 0, SLG_AI_GROUP_RELATION_FRIEND = 1, SLG_AI_GROUP_RELATION_ENEMY = 2 };
// Second index of the change-parameter table; IsParam accepts just these two values.
enum { SLG_AI_DATA_CHANGE_PARAM0 = 0, SLG_AI_DATA_CHANGE_PARAM1 = 1 };
// UNIT_NUM bounds the AI records and not the units in battle, whose indices run higher. AGENT_MAX
// is the most agents a weight file may declare, more than the five kinds in use.
enum { SLG_AI_DATA_GROUP_NUM = 4, SLG_AI_DATA_UNIT_NUM = 52, SLG_AI_DATA_AGENT_MAX = 10 };

// Criteria of each agent, in weight-file order.
enum {
    // The position in the list is the func_no of the weight accessors and also the place of the
    // pair in the file. A new entry belongs just before the NUM value, as inserting one earlier
    // shifts the meaning of all that follow.
    SLG_AI_EVAL_ATTACK_DAMAGE, SLG_AI_EVAL_ATTACK_DIR, SLG_AI_EVAL_ATTACK_RANGE, SLG_AI_EVAL_ATTACK_REST_HP,
    SLG_AI_EVAL_ATTACK_ATTRIBUTE, SLG_AI_EVAL_ATTACK_MAGIC_IN_USE, SLG_AI_EVAL_ATTACK_COUNTER_RATE,
    SLG_AI_EVAL_ATTACK_HIT_RATE, SLG_AI_EVAL_ATTACK_REST_HP_LOW, SLG_AI_EVAL_ATTACK_FIREFLY,
    SLG_AI_EVAL_ATTACK_KILL_ENEMY, SLG_AI_EVAL_ATTACK_NUM
};
enum {
    // With 20 entries this is the longest list. The five elements take 8 to 12 in the order fire,
    // wind, earth, thunder, water.
    SLG_AI_EVAL_MAGIC_REST_HP, SLG_AI_EVAL_MAGIC_RANGE, SLG_AI_EVAL_MAGIC_ENEMY_DIST, SLG_AI_EVAL_MAGIC_ENEMY_NUMS,
    SLG_AI_EVAL_MAGIC_ENEMY_NUMS_RATE, SLG_AI_EVAL_MAGIC_FRIEND_NUMS, SLG_AI_EVAL_MAGIC_BAD_STATUS,
    SLG_AI_EVAL_MAGIC_RUNE_COUNT, SLG_AI_EVAL_MAGIC_FIRE, SLG_AI_EVAL_MAGIC_WIND, SLG_AI_EVAL_MAGIC_EARTH,
    SLG_AI_EVAL_MAGIC_THUNDER, SLG_AI_EVAL_MAGIC_WATER, SLG_AI_EVAL_MAGIC_CHANT_TURN_FAST,
    SLG_AI_EVAL_MAGIC_CHANT_TURN_LATE, SLG_AI_EVAL_MAGIC_FIREFLY, SLG_AI_EVAL_MAGIC_ATTRIBUTE,
    SLG_AI_EVAL_MAGIC_TARGET_BAD_ATR, SLG_AI_EVAL_MAGIC_KILL_ENEMY, SLG_AI_EVAL_MAGIC_DIR, SLG_AI_EVAL_MAGIC_NUM
};
enum {
    // Eight entries, so a func_no of 8 or more reads as 0 and can't be set.
    SLG_AI_EVAL_RECOVER_REST_HP_RATE, SLG_AI_EVAL_RECOVER_BAD_STATUS, SLG_AI_EVAL_RECOVER_GOOD_STATUS,
    SLG_AI_EVAL_RECOVER_ENEMY_DIST_FAR, SLG_AI_EVAL_RECOVER_ATTRIBUTE, SLG_AI_EVAL_RECOVER_NEAR_ENEMY_UNIT,
    SLG_AI_EVAL_RECOVER_CHANT_TURN_FAST, SLG_AI_EVAL_RECOVER_CHANT_TURN_LATE, SLG_AI_EVAL_RECOVER_NUM
};
enum {
    // Nearness and distance are separate criteria with weights of their own, for enemies at 1 and
    // 5 and for friends at 6 and 7.
    SLG_AI_EVAL_MOVE_ATTRIBUTE, SLG_AI_EVAL_MOVE_ENEMY_DIST_NEAR, SLG_AI_EVAL_MOVE_COST,
    SLG_AI_EVAL_MOVE_ENEMY_DIST_INTERVAL, SLG_AI_EVAL_MOVE_MORE_COST, SLG_AI_EVAL_MOVE_ENEMY_DIST_FAR,
    SLG_AI_EVAL_MOVE_FRIEND_DIST_NEAR, SLG_AI_EVAL_MOVE_FRIEND_DIST_FAR, SLG_AI_EVAL_MOVE_NUM
};
enum {
    // The elements are in the same order as in the magic list but start at 3 instead of 8, so an
    // index can't be carried from one list to the other.
    SLG_AI_EVAL_GRIDCHANGE_ATTRIBUTE_ENEMY, SLG_AI_EVAL_GRIDCHANGE_ATTRIBUTE_FRIEND,
    SLG_AI_EVAL_GRIDCHANGE_ENEMY_DIST_NEAR, SLG_AI_EVAL_GRIDCHANGE_FIRE, SLG_AI_EVAL_GRIDCHANGE_WIND,
    SLG_AI_EVAL_GRIDCHANGE_EARTH, SLG_AI_EVAL_GRIDCHANGE_THUNDER, SLG_AI_EVAL_GRIDCHANGE_WATER,
    SLG_AI_EVAL_GRIDCHANGE_FIREFLY, SLG_AI_EVAL_GRIDCHANGE_ENEMY_NEAR, SLG_AI_EVAL_GRIDCHANGE_NUM
};
// This list and the next four number the SLG_AI_WEIGHT_KIND_INST criteria, each from 0 again. An
// index has meaning only together with its agent and weight kind: 0 is the attack target here and
// damage in the common attack list.
enum { SLG_AI_EVAL_INST_ATTACK_ATTACK_TARGET, SLG_AI_EVAL_INST_ATTACK_DEST_POS, SLG_AI_EVAL_INST_ATTACK_TARGET_NEAR,
       SLG_AI_EVAL_INST_ATTACK_NUM };
enum { SLG_AI_EVAL_INST_MAGIC_ATTACK_TARGET, SLG_AI_EVAL_INST_MAGIC_DEST_POS, SLG_AI_EVAL_INST_MAGIC_TARGET_NEAR,
       SLG_AI_EVAL_INST_MAGIC_NUM };
// Only two entries, while attack, magic and move have three and grid change has four.
enum { SLG_AI_EVAL_INST_RECOVER_TARGET, SLG_AI_EVAL_INST_RECOVER_DEST_POS, SLG_AI_EVAL_INST_RECOVER_NUM };
enum { SLG_AI_EVAL_INST_MOVE_TARGET, SLG_AI_EVAL_INST_MOVE_DEST_POS, SLG_AI_EVAL_INST_MOVE_ATTRIBUTE,
       SLG_AI_EVAL_INST_MOVE_NUM };
enum { SLG_AI_EVAL_INST_GRIDCHANGE_TARGET, SLG_AI_EVAL_INST_GRIDCHANGE_DEST_POS,
       SLG_AI_EVAL_INST_GRIDCHANGE_ATTACK_TARGET, SLG_AI_EVAL_INST_GRIDCHANGE_SUPPORT_TARGET,
       SLG_AI_EVAL_INST_GRIDCHANGE_NUM };

// One group's row in the relation table, indexed by the group it faces. The rows are independent,
// so two groups may regard each other differently.
struct SLG_AI_DATA_GROUP_WORK {
    int flag;                 // nonzero: units of the group cooperate
    int group_relation[4];    // relation towards each group
};

// One unit's weight set: every weight a signed byte paired with its random spread.
struct SLG_AI_DATA_UNIT_SUB_WORK {
    // Zero marks a free slot. It is set when a unit is created or resumed and cleared along with
    // the rest of the record on deletion.
    int used;
    // Has to equal the record's place in the array, or SlgAIData_GetUnitSubWork won't return it.
    int unit_index;
    // A weight and its random weight share an index. In the file the two bytes lie side by side,
    // and setWeightData separates them into these arrays.
    char agent_weight[SLG_AI_EVAL_KIND_NUM], agent_rand_weight[SLG_AI_EVAL_KIND_NUM];
    char eval_attack_weight[SLG_AI_EVAL_ATTACK_NUM], eval_attack_rand_weight[SLG_AI_EVAL_ATTACK_NUM];
    char eval_magic_weight[SLG_AI_EVAL_MAGIC_NUM], eval_magic_rand_weight[SLG_AI_EVAL_MAGIC_NUM];
    char eval_recover_weight[SLG_AI_EVAL_RECOVER_NUM], eval_recover_rand_weight[SLG_AI_EVAL_RECOVER_NUM];
    char eval_move_weight[SLG_AI_EVAL_MOVE_NUM], eval_move_rand_weight[SLG_AI_EVAL_MOVE_NUM];
    char eval_gridchange_weight[SLG_AI_EVAL_GRIDCHANGE_NUM], eval_gridchange_rand_weight[SLG_AI_EVAL_GRIDCHANGE_NUM];
    // The eval_inst_ arrays are chosen by SLG_AI_WEIGHT_KIND_INST and the ones above by
    // SLG_AI_WEIGHT_KIND_COMMON. Together with the agent pairs, a record that fills every array
    // exactly has 5 + 57 + 15 = 77 pairs.
    char eval_inst_attack_weight[SLG_AI_EVAL_INST_ATTACK_NUM], eval_inst_attack_rand_weight[SLG_AI_EVAL_INST_ATTACK_NUM];
    char eval_inst_magic_weight[SLG_AI_EVAL_INST_MAGIC_NUM], eval_inst_magic_rand_weight[SLG_AI_EVAL_INST_MAGIC_NUM];
    char eval_inst_recover_weight[SLG_AI_EVAL_INST_RECOVER_NUM],
        eval_inst_recover_rand_weight[SLG_AI_EVAL_INST_RECOVER_NUM];
    char eval_inst_move_weight[SLG_AI_EVAL_INST_MOVE_NUM], eval_inst_move_rand_weight[SLG_AI_EVAL_INST_MOVE_NUM];
    char eval_inst_gridchange_weight[SLG_AI_EVAL_INST_GRIDCHANGE_NUM],
        eval_inst_gridchange_rand_weight[SLG_AI_EVAL_INST_GRIDCHANGE_NUM];
};

// The whole block is cleared by memset, so its members must be plain data for which all zero bytes
// is a valid empty state.
struct SLG_AI_DATA_LOCAL_WORK {
    SLG_AI_DATA_GROUP_WORK group[SLG_AI_DATA_GROUP_NUM];
    // Copied byte for byte into the suspend data, so the saved array must keep the same record
    // type and length.
    SLG_AI_DATA_UNIT_WORK ai_unit_work[SLG_AI_DATA_UNIT_NUM];
    // Runs parallel to ai_unit_work: the same index is the same unit, and creation and deletion
    // treat the two records as a pair.
    SLG_AI_DATA_UNIT_SUB_WORK ai_unit_sub_work[SLG_AI_DATA_UNIT_NUM];
};

// Call it before creating units. Calling it again discards every record and restores the default
// group relations.
void SlgAIData_Init();
// Pointers obtained from the lookups below are dangling after this.
void SlgAIData_Quit();

// Unit records.
int SlgAIData_UnitCreate(int unit_index, int ai_data_no);
// Returns 1 when both records existed and were cleared, 0 otherwise.
int SlgAIData_UnitDelete(int unit_index);
// For claiming a slot: the caller must set used and unit_index itself before the other lookups can
// find the record.
SLG_AI_DATA_UNIT_WORK* SlgAIData_GetBlankUnitWork(int unit_index);
SLG_AI_DATA_UNIT_SUB_WORK* SlgAIData_GetBlankUnitSubWork(int unit_index);
// The pointer leads into the shared block: don't free it, and don't hold it across a deletion,
// SlgAIData_Init or SlgAIData_Quit.
SLG_AI_DATA_UNIT_WORK* SlgAIData_GetUnitWork(int unit_index);
SLG_AI_DATA_UNIT_SUB_WORK* SlgAIData_GetUnitSubWork(int unit_index);

// Weight sets.
int SlgAIData_SetWeightData(int unit_index, int ai_data_no);
// The found record's agent pairs, or null. `weight_num` takes the E/I
// counts of every agent (room for SLG_AI_DATA_AGENT_MAX pairs).
const char* SlgAIData_SearchWeightData(int ai_data_no, int* agent_num, int* weight_num);
// Expects the data pointer and both counts from one successful SlgAIData_SearchWeightData call,
// since it has no size to check them against.
void SlgAIData_SetWeightDataMain(SLG_AI_DATA_UNIT_SUB_WORK* auwork, const char* data, int agent_num,
                                 const int* weight_num);
// Both arrays need room for num entries; dummy_num pairs are skipped and never stored.
const char* setWeightData(const char* data, int num, int dummy_num, char* weight, char* rand_weight);
// Stores the number without loading the set.
void SlgAIData_SetWeightDataNo(int unit_index, int data_no);
int SlgAIData_GetWeightDataNo(int unit_index);
// The set last loaded, which differs from SlgAIData_GetWeightDataNo after a failed load or a new
// number not yet loaded.
int SlgAIData_GetWeightDataNoNow(int unit_index);
// In this group n is a slot from 0 to 3 and param_n is 0 or 1; other values read as 0 and are not
// stored.
void SlgAIData_SetWeightDataNoSub(int unit_index, int n, int data_no);
int SlgAIData_GetWeightDataNoSub(int unit_index, int n);
void SlgAIData_SetWeightDataChangeType(int unit_index, int n, int change_type);
int SlgAIData_GetWeightDataChangeType(int unit_index, int n);
void SlgAIData_SetWeightDataChangeParam(int unit_index, int n, int param_n, int data);
int SlgAIData_GetWeightDataChangeParam(int unit_index, int n, int param_n);

// Weights.
int SlgAIData_GetAgentWeight(int unit_index, int kind);
// This and the other weight setters ignore values outside 0-100 and report nothing.
void SlgAIData_SetAgentWeight(int unit_index, int kind, int weight);
int SlgAIData_GetAgentRandWeight(int unit_index, int kind);
void SlgAIData_SetAgentRandWeight(int unit_index, int kind, int weight);
// func_no counts within the list that eval_kind and weight_kind select together.
int SlgAIData_GetEvalWeight(int unit_index, int func_no, int eval_kind, int weight_kind);
void SlgAIData_SetEvalWeight(int unit_index, int func_no, int eval_kind, int weight_kind, int weight);
int SlgAIData_GetEvalRandWeight(int unit_index, int func_no, int eval_kind, int weight_kind);
void SlgAIData_SetEvalRandWeight(int unit_index, int func_no, int eval_kind, int weight_kind, int weight);
int SlgAIData_GetInstWeight(int unit_index);
void SlgAIData_SetInstWeight(int unit_index, int weight);
int SlgAIData_GetInstRandWeight(int unit_index);
void SlgAIData_SetInstRandWeight(int unit_index, int weight);
int SlgAIData_GetAutoInstWeight(int unit_index);
void SlgAIData_SetAutoInstWeight(int unit_index, int weight);

// Directive and instruction fields.
u_int SlgAIData_CheckFlag(int unit_index, u_int flag);
// A nonzero mode sets the bits of the mask, zero clears them.
void SlgAIData_SetFlag(int unit_index, u_int flag, int mode);
int SlgAIData_GetInstType(int unit_index, int no);
void SlgAIData_SetInstType(int unit_index, int no, int type);
int SlgAIData_GetInstParam(int unit_index, int no, int param_n);
void SlgAIData_SetInstParam(int unit_index, int no, int param_n, int data);
int SlgAIData_GetInstID(int unit_index, int no);
// One byte is kept, so ids outside -128 to 127 don't read back unchanged.
void SlgAIData_SetInstID(int unit_index, int no, int id);
int SlgAIData_GetInstResetCheckType(int unit_index, int no);
void SlgAIData_SetInstResetCheckType(int unit_index, int no, int type);
int SlgAIData_GetInstResetCheckParam(int unit_index, int no, int param_n);
void SlgAIData_SetInstResetCheckParam(int unit_index, int no, int param_n, int data);
int SlgAIData_GetInstStartCheckType(int unit_index, int no);
void SlgAIData_SetInstStartCheckType(int unit_index, int no, int type);
int SlgAIData_GetInstStartCheckParam(int unit_index, int no, int param_n);
void SlgAIData_SetInstStartCheckParam(int unit_index, int no, int param_n, int data);
int SlgAIData_GetInstWeightData(int unit_index, int no);
void SlgAIData_SetInstWeightData(int unit_index, int no, int weight);
int SlgAIData_GetInstRandWeightData(int unit_index, int no);
void SlgAIData_SetInstRandWeightData(int unit_index, int no, int weight);
int SlgAIData_GetInstExecFlg(int unit_index, int no);
void SlgAIData_SetInstExecFlg(int unit_index, int no, int flg);
int SlgAIData_GetInstExecNo(int unit_index);
void SlgAIData_SetInstExecNo(int unit_index, int no);
void SlgAIData_SetDestPos(int unit_index, const SLGGRID_POS* pos);
// Leaves `pos` untouched when the unit has no record, as does SlgAIData_GetAttackPos.
void SlgAIData_GetDestPos(int unit_index, SLGGRID_POS* pos);
void SlgAIData_SetAttackPos(int unit_index, const SLGGRID_POS* pos);
void SlgAIData_GetAttackPos(int unit_index, SLGGRID_POS* pos);
void SlgAIData_SetMoveArea(int unit_index, int area);
int SlgAIData_GetMoveArea(int unit_index);
void SlgAIData_SetAttackArea(int unit_index, int area);
int SlgAIData_GetAttackArea(int unit_index);
void SlgAIData_SetTargetUnitIndex(int unit_index, int target_index);
// The raw stored index, regardless of the flags; SlgAIData_GetTargetUnit applies them.
int SlgAIData_GetTargetUnitIndex(int unit_index);
void SlgAIData_SetTargetUnitCharaID(int unit_index, int chara_id);
int SlgAIData_GetTargetUnitCharaID(int unit_index);
// Returns -1 for a unit without a record or when no unit has the wanted character.
int SlgAIData_GetTargetUnit(int unit_index);

// Groups.
void SlgAIData_SetGroupId(int unit_index, int group_id);
int SlgAIData_GetGroupId(int unit_index);
// Returns 1 when stored and 0 for a bad group or before SlgAIData_Init. The kind itself is not
// checked.
int SlgAIData_SetGroupRelation(int source_group, int target_group, int kind);
int SlgAIData_GetGroupRelation(int source_group, int target_group);
int SlgAIData_SetGroupCooperate(int group_id, int flag);
// Gives the stored flag as it is, so any nonzero value means yes.
int SlgAIData_IsGroupCooperate(int group_id);

// Suspend.
void SlgAIData_MakeSuspendData();
// Calls SlgAIData_Init itself, so it also works when no block exists yet.
void SlgAIData_ResumeData();
