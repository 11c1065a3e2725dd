/*
 * Keeps the AI settings and weight sets of unit slots 0-51, and the relations of four groups, in
 * one heap block. Accessors reach a unit through SlgAIData_GetUnitWork or
 * SlgAIData_GetUnitSubWork, so with no block, a refused unit or an unused record, reads give a
 * default and writes do nothing. Creating a unit claims both of its records and then fills the
 * weight set from the archive's weight file. Suspending copies the settings records alone;
 * resuming rebuilds the block and loads each weight set again by its number. SlgAIData_Init has to
 * run before anything can be stored.
 */
#include "src/game/slg/slg_ai_data.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

// Null before SlgAIData_Init, after SlgAIData_Quit and when the allocation failed, which is why
// the lookups test it first.
SLG_AI_DATA_LOCAL_WORK* s_work = nullptr;

// Records exist only for the units the AI may play. Unit slots 0-51 hold
// every such unit, so an index of 52 or more is refused too.
bool IsValidUnit(int unit_index) {
    // The type is read on each call, so a record is out of reach, even for deletion, while its
    // unit has one of the three refused types.
    if (unit_index < 0 || unit_index >= SLG_AI_DATA_UNIT_NUM) return false;
    const int type = SlgUnit_GetUnitType(unit_index);
    return type != SLG_UNIT_TYPE_OBJ && type != SLG_UNIT_TYPE_DUMMY && type != SLG_UNIT_TYPE_EVENT;
}

bool IsGroup(int g) {
    if (g >= 0 && g < SLG_AI_DATA_GROUP_NUM) return true;
    zulibc::printf("ERROR group id\n");
    return false;
}

// This range binds the setters, which drop a value outside it rather than clamp it. Weights loaded
// from the file are copied as they stand.
bool IsWeight(int w) { return w >= 0 && w <= 100; }
bool IsSlot(int n) { return n >= 0 && n < 4; }
bool IsParam(int p) { return p == 0 || p == 1; }

// The weight and random-weight arrays of one agent and weight kind, with
// their length; null for another agent or weight kind.
char* EvalArray(SLG_AI_DATA_UNIT_SUB_WORK* s, int eval_kind, int weight_kind, bool rand, int* len) {
    struct Pair {
        char *w, *r;
        int n;
    };
    // A null set is accepted, so callers can pass the result of a record lookup straight in.
    if (!s || eval_kind < 0 || eval_kind >= SLG_AI_EVAL_KIND_NUM) return nullptr;
    // Rows must stay in the order of the SLG_AI_EVAL_KIND_ values, because eval_kind indexes them
    // directly; the same holds for the table below.
    const Pair common[] = {
        {s->eval_attack_weight, s->eval_attack_rand_weight, SLG_AI_EVAL_ATTACK_NUM},
        {s->eval_magic_weight, s->eval_magic_rand_weight, SLG_AI_EVAL_MAGIC_NUM},
        {s->eval_recover_weight, s->eval_recover_rand_weight, SLG_AI_EVAL_RECOVER_NUM},
        {s->eval_move_weight, s->eval_move_rand_weight, SLG_AI_EVAL_MOVE_NUM},
        {s->eval_gridchange_weight, s->eval_gridchange_rand_weight, SLG_AI_EVAL_GRIDCHANGE_NUM},
    };
    const Pair inst[] = {
        {s->eval_inst_attack_weight, s->eval_inst_attack_rand_weight, SLG_AI_EVAL_INST_ATTACK_NUM},
        {s->eval_inst_magic_weight, s->eval_inst_magic_rand_weight, SLG_AI_EVAL_INST_MAGIC_NUM},
        {s->eval_inst_recover_weight, s->eval_inst_recover_rand_weight, SLG_AI_EVAL_INST_RECOVER_NUM},
        {s->eval_inst_move_weight, s->eval_inst_move_rand_weight, SLG_AI_EVAL_INST_MOVE_NUM},
        {s->eval_inst_gridchange_weight, s->eval_inst_gridchange_rand_weight, SLG_AI_EVAL_INST_GRIDCHANGE_NUM},
    };
    const Pair* p;
    if (weight_kind == SLG_AI_WEIGHT_KIND_COMMON) p = &common[eval_kind];
    else if (weight_kind == SLG_AI_WEIGHT_KIND_INST) p = &inst[eval_kind];
    else return nullptr;
    *len = p->n;
    // The length is written only on success and holds for both arrays of the pair, so callers
    // start it at 0.
    return rand ? p->r : p->w;
}

// A missing record, kind or criterion gives 0, which can't be told apart from a stored weight of
// 0.
int GetEval(int unit, int func_no, int eval_kind, int weight_kind, bool rand) {
    int len = 0;
    const char* a = EvalArray(SlgAIData_GetUnitSubWork(unit), eval_kind, weight_kind, rand, &len);
    return a && func_no >= 0 && func_no < len ? a[func_no] : 0;
}

// A weight of 120 is ignored and the old value stays.
void SetEval(int unit, int func_no, int eval_kind, int weight_kind, int weight, bool rand) {
    int len = 0;
    char* a = EvalArray(SlgAIData_GetUnitSubWork(unit), eval_kind, weight_kind, rand, &len);
    if (a && func_no >= 0 && func_no < len && IsWeight(weight)) a[func_no] = static_cast<char>(weight);
}

// Copying the bytes avoids reading through a cast pointer; the value is taken in the machine's own
// byte order.
int32_t ReadInt(const char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A resumed record is used only when its indices are in range; anything
// else would index the slot and group tables out of bounds.
bool IsSaneRecord(const SLG_AI_DATA_UNIT_WORK& r, int slot) {
    // The index must equal the slot because SlgAIData_GetUnitWork demands the same match; a record
    // that differed could never be found again.
    return r.unit_index == slot && r.inst_exec_no >= 0 && r.inst_exec_no < 4 && r.group_id >= 0 &&
           r.group_id < SLG_AI_DATA_GROUP_NUM;
}

}  // namespace

void SlgAIData_Init() {
    // A second call keeps the block and only wipes it, which SlgAIData_ResumeData relies on.
    if (!s_work) s_work = static_cast<SLG_AI_DATA_LOCAL_WORK*>(zuMalloc(sizeof(SLG_AI_DATA_LOCAL_WORK)));
    if (!s_work) return;
    // Zero is the blank state: every record is unused and every relation is
    // SLG_AI_GROUP_RELATION_NONE until the loop below.
    std::memset(s_work, 0, sizeof *s_work);
    for (int g = 0; g < SLG_AI_DATA_GROUP_NUM; g++) {
        SlgAIData_SetGroupCooperate(g, 1);
        // Group 0 and each group become enemies in both directions, group 0 towards itself
        // included. Other pairs, such as 1 and 2, keep the relation NONE.
        SlgAIData_SetGroupRelation(0, g, SLG_AI_GROUP_RELATION_ENEMY);
        SlgAIData_SetGroupRelation(g, 0, SLG_AI_GROUP_RELATION_ENEMY);
    }
}

void SlgAIData_Quit() {
    if (s_work) zuFree(s_work);
    // Clearing the pointer makes later lookups find nothing and lets SlgAIData_Init allocate anew.
    s_work = nullptr;
}

// Gives the slot only while it is unused, without claiming it. Null therefore means either a
// refused unit or a slot already taken.
SLG_AI_DATA_UNIT_WORK* SlgAIData_GetBlankUnitWork(int unit_index) {
    if (!s_work || !IsValidUnit(unit_index)) return nullptr;
    SLG_AI_DATA_UNIT_WORK* w = &s_work->ai_unit_work[unit_index];
    return w->used ? nullptr : w;
}

SLG_AI_DATA_UNIT_SUB_WORK* SlgAIData_GetBlankUnitSubWork(int unit_index) {
    if (!s_work || !IsValidUnit(unit_index)) return nullptr;
    SLG_AI_DATA_UNIT_SUB_WORK* w = &s_work->ai_unit_sub_work[unit_index];
    return w->used ? nullptr : w;
}

SLG_AI_DATA_UNIT_WORK* SlgAIData_GetUnitWork(int unit_index) {
    if (!s_work || !IsValidUnit(unit_index)) return nullptr;
    SLG_AI_DATA_UNIT_WORK* w = &s_work->ai_unit_work[unit_index];
    // Both marks must agree: a record counts only if it is in use and carries the index of its own
    // slot.
    return w->used && w->unit_index == unit_index ? w : nullptr;
}

SLG_AI_DATA_UNIT_SUB_WORK* SlgAIData_GetUnitSubWork(int unit_index) {
    if (!s_work || !IsValidUnit(unit_index)) return nullptr;
    SLG_AI_DATA_UNIT_SUB_WORK* w = &s_work->ai_unit_sub_work[unit_index];
    return w->used && w->unit_index == unit_index ? w : nullptr;
}

int SlgAIData_UnitCreate(int unit_index, int ai_data_no) {
    SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetBlankUnitWork(unit_index);
    SLG_AI_DATA_UNIT_SUB_WORK* s = SlgAIData_GetBlankUnitSubWork(unit_index);
    // Both halves must be blank before either is touched, so creating a unit twice returns 0 and
    // leaves the existing records alone.
    if (!w || !s) return 0;
    std::memset(w, 0, sizeof *w);
    std::memset(s, 0, sizeof *s);
    // These marks must be set before the two calls below, which look the records up again and
    // would otherwise do nothing.
    w->used = s->used = 1;
    w->unit_index = s->unit_index = unit_index;
    // The requested number is kept even when the file has no such set. In that case the weights
    // and ai_data_no_now stay 0, and the creation still returns 1.
    SlgAIData_SetWeightDataNo(unit_index, ai_data_no);
    SlgAIData_SetWeightData(unit_index, ai_data_no);
    return 1;
}

int SlgAIData_UnitDelete(int unit_index) {
    SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    SLG_AI_DATA_UNIT_SUB_WORK* s = SlgAIData_GetUnitSubWork(unit_index);
    if (!w || !s) return 0;
    zulibc::printf("Dalete:Unit Index = %d\n", unit_index);
    // Zeroing clears the used mark too, which makes the slot blank for the next
    // SlgAIData_UnitCreate.
    std::memset(w, 0, sizeof *w);
    std::memset(s, 0, sizeof *s);
    return 1;
}

// Weight file: A, A count pairs, R, then R records of S bytes. The file is
// refused unless A is at most 10, every count is non-negative and the R
// records lie inside the entry.
const char* SlgAIData_SearchWeightData(int ai_data_no, int* agent_num, int* weight_num) {
    const char* file = static_cast<const char*>(DarDataAddress(SLG_AI_WEIGHT_DATA_ID));
    if (!file) return nullptr;
    const uint64_t size = DarDataSize(SLG_AI_WEIGHT_DATA_ID);
    if (size < 4) return nullptr;
    const int a = ReadInt(file);
    // More than 5 agents is merely reported. Up to 10 are accepted, and
    // SlgAIData_SetWeightDataMain passes over the extra ones.
    if (a > 5) zulibc::printf("agent num over %d\n", a);
    // The size test covers the agent count, the count pairs and R before they are read: 5 agents
    // need 48 bytes.
    if (a < 0 || a > SLG_AI_DATA_AGENT_MAX || size < 8 + 8 * static_cast<uint64_t>(a)) return nullptr;
    // Counts the weight pairs in one record: one for each agent, then one for each criterion.
    uint64_t pairs = static_cast<uint64_t>(a);
    for (int i = 0; i < 2 * a; i++) {
        const int32_t n = ReadInt(file + 4 + 4 * i);
        if (n < 0) return nullptr;
        weight_num[i] = n;
        pairs += static_cast<uint64_t>(n);
    }
    // A record is a 4-byte number and two bytes per pair, padded to a multiple of four. With 77
    // pairs that is 4 + 154 + 2 = 160 bytes; with 76 it is 156 and needs no padding.
    const uint64_t stride = 4 + 2 * pairs + (pairs & 1 ? 2 : 0);
    const int32_t r = ReadInt(file + 4 + 8 * a);
    if (r <= 0) return nullptr;
    const uint64_t head = 8 + 8 * static_cast<uint64_t>(a);
    // The subtraction can't wrap, since the size test above has already shown that the head fits.
    if (stride * static_cast<uint64_t>(r) > size - head) return nullptr;
    *agent_num = a;
    for (int i = 0; i < r; i++) {
        const char* rec = file + head + stride * static_cast<uint64_t>(i);
        // The first matching record wins. The result points past its number into the archive's own
        // data, so the caller must not free it.
        if (ReadInt(rec) == ai_data_no) return rec + 4;
    }
    return nullptr;
}

// Splits interleaved pairs into two arrays: the bytes 10, 3, 20, 5 with num 2 give weights 10, 20
// and random weights 3, 5. The returned pointer also skips dummy_num unread pairs, which keeps the
// caller in step with the file.
const char* setWeightData(const char* data, int num, int dummy_num, char* weight, char* rand_weight) {
    for (int i = 0; i < num; i++) {
        weight[i] = data[2 * i];
        rand_weight[i] = data[2 * i + 1];
    }
    return data + 2 * (num + dummy_num);
}

// Walks a record in file order: the pairs of all agents first, then, agent by agent, the common
// criteria followed by the instruction ones. Each step starts where the last one ended, so no
// block may be left out or reordered.
void SlgAIData_SetWeightDataMain(SLG_AI_DATA_UNIT_SUB_WORK* auwork, const char* data, int agent_num,
                                 const int* weight_num) {
    // Agents beyond the five known kinds have their own pairs skipped here. Their criteria come
    // last in the record and are not read.
    const int agents = agent_num < SLG_AI_EVAL_KIND_NUM ? agent_num : SLG_AI_EVAL_KIND_NUM;
    data = setWeightData(data, agents, agent_num - agents, auwork->agent_weight, auwork->agent_rand_weight);
    for (int k = 0; k < agents; k++) {
        for (int weight_kind = 0; weight_kind < 2; weight_kind++) {
            int len = 0;
            char* w = EvalArray(auwork, k, weight_kind, false, &len);
            char* r = EvalArray(auwork, k, weight_kind, true, &len);
            const int n = weight_num[2 * k + weight_kind];
            // The file may hold more or fewer criteria than the array. With 14 attack criteria
            // against room for 11, 11 are taken and 3 skipped; with fewer, the rest of the array
            // is left untouched.
            const int take = n < len ? n : len;
            data = setWeightData(data, take, n - take, w, r);
        }
    }
}

// Returns 1 whenever the unit has its records, even if no set was found; the old weights then stay
// in place.
int SlgAIData_SetWeightData(int unit_index, int ai_data_no) {
    SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    SLG_AI_DATA_UNIT_SUB_WORK* s = SlgAIData_GetUnitSubWork(unit_index);
    if (!w || !s) return 0;
    int agent_num = 0;
    int weight_num[2 * SLG_AI_DATA_AGENT_MAX] = {};
    if (const char* data = SlgAIData_SearchWeightData(ai_data_no, &agent_num, weight_num)) {
        SlgAIData_SetWeightDataMain(s, data, agent_num, weight_num);
        // Written only after a load, so it names the set the arrays were last filled from.
        // Resuming depends on that.
        w->ai_data_no_now = ai_data_no;
    }
    return 1;
}

// Plain fields of a unit's record: getters 0 and setters nothing without a
// record; slot 0-3 and parameter 0-1, else the same.
#define UNIT_GET(name, expr)                                                \
    int name(int unit_index) {                                              \
        const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index); \
        return w ? (expr) : 0;                                              \
    }
// The value is stored as passed, so its range is the caller's concern. A group_id outside 0-3, for
// instance, would make IsSaneRecord refuse the record on resume.
#define UNIT_SET(name, field)                                                               \
    void name(int unit_index, int value) {                                                  \
        if (SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index)) w->field = value; \
    }
// A weight outside 0-100 is dropped and the field keeps its value.
#define UNIT_SET_WEIGHT(name, field)                                     \
    void name(int unit_index, int weight) {                              \
        SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);    \
        if (w && IsWeight(weight)) w->field = static_cast<char>(weight); \
    }
// Getter and setter for an array with one value per slot.
#define SLOT_INT(get, set, field)                                           \
    int get(int unit_index, int no) {                                       \
        const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index); \
        return w && IsSlot(no) ? w->field[no] : 0;                          \
    }                                                                       \
    void set(int unit_index, int no, int v) {                               \
        SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);       \
        if (w && IsSlot(no)) w->field[no] = v;                              \
    }
// The same for a [slot][parameter] array; both indices are checked before the access.
#define SLOT_PARAM(get, set, field)                                         \
    int get(int unit_index, int no, int p) {                                \
        const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index); \
        return w && IsSlot(no) && IsParam(p) ? w->field[no][p] : 0;         \
    }                                                                       \
    void set(int unit_index, int no, int p, int v) {                        \
        SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);       \
        if (w && IsSlot(no) && IsParam(p)) w->field[no][p] = v;             \
    }
// Like SLOT_INT, with the 0-100 test added because the value is narrowed to a char.
#define SLOT_WEIGHT(get, set, field)                                             \
    int get(int unit_index, int no) {                                            \
        const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);      \
        return w && IsSlot(no) ? w->field[no] : 0;                               \
    }                                                                            \
    void set(int unit_index, int no, int v) {                                    \
        SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);            \
        if (w && IsSlot(no) && IsWeight(v)) w->field[no] = static_cast<char>(v); \
    }

// Changes the assigned number alone. The weights and ai_data_no_now follow only when
// SlgAIData_SetWeightData runs.
UNIT_SET(SlgAIData_SetWeightDataNo, ai_data_no)
UNIT_GET(SlgAIData_GetWeightDataNo, w->ai_data_no)
UNIT_GET(SlgAIData_GetWeightDataNoNow, w->ai_data_no_now)
SLOT_INT(SlgAIData_GetWeightDataNoSub, SlgAIData_SetWeightDataNoSub, ai_data_sub)
SLOT_INT(SlgAIData_GetWeightDataChangeType, SlgAIData_SetWeightDataChangeType, ai_data_sub_change_type)
SLOT_PARAM(SlgAIData_GetWeightDataChangeParam, SlgAIData_SetWeightDataChangeParam, ai_data_sub_change_param)

namespace {
// An agent's weight or random weight; null for another kind or without a weight set.
char* AgentWeight(int unit_index, int kind, bool rand) {
    // The result points into the unit's own weight set, so the getters and setters below share one
    // set of checks.
    SLG_AI_DATA_UNIT_SUB_WORK* s = SlgAIData_GetUnitSubWork(unit_index);
    if (!s || kind < 0 || kind >= SLG_AI_EVAL_KIND_NUM) return nullptr;
    return rand ? &s->agent_rand_weight[kind] : &s->agent_weight[kind];
}
}  // namespace

int SlgAIData_GetAgentWeight(int unit_index, int kind) {
    const char* w = AgentWeight(unit_index, kind, false);
    return w ? *w : 0;
}
void SlgAIData_SetAgentWeight(int unit_index, int kind, int weight) {
    char* w = AgentWeight(unit_index, kind, false);
    if (w && IsWeight(weight)) *w = static_cast<char>(weight);
}
int SlgAIData_GetAgentRandWeight(int unit_index, int kind) {
    const char* w = AgentWeight(unit_index, kind, true);
    return w ? *w : 0;
}
void SlgAIData_SetAgentRandWeight(int unit_index, int kind, int weight) {
    char* w = AgentWeight(unit_index, kind, true);
    if (w && IsWeight(weight)) *w = static_cast<char>(weight);
}
int SlgAIData_GetEvalWeight(int unit_index, int func_no, int eval_kind, int weight_kind) {
    return GetEval(unit_index, func_no, eval_kind, weight_kind, false);
}
void SlgAIData_SetEvalWeight(int unit_index, int func_no, int eval_kind, int weight_kind, int weight) {
    SetEval(unit_index, func_no, eval_kind, weight_kind, weight, false);
}
int SlgAIData_GetEvalRandWeight(int unit_index, int func_no, int eval_kind, int weight_kind) {
    return GetEval(unit_index, func_no, eval_kind, weight_kind, true);
}
void SlgAIData_SetEvalRandWeight(int unit_index, int func_no, int eval_kind, int weight_kind, int weight) {
    SetEval(unit_index, func_no, eval_kind, weight_kind, weight, true);
}

UNIT_GET(SlgAIData_GetInstWeight, w->inst_weight)
UNIT_SET_WEIGHT(SlgAIData_SetInstWeight, inst_weight)
UNIT_GET(SlgAIData_GetInstRandWeight, w->inst_rand_weight)
UNIT_SET_WEIGHT(SlgAIData_SetInstRandWeight, inst_rand_weight)
UNIT_GET(SlgAIData_GetAutoInstWeight, w->auto_inst_weight)
UNIT_SET_WEIGHT(SlgAIData_SetAutoInstWeight, auto_inst_weight)
UNIT_GET(SlgAIData_GetInstExecNo, w->inst_exec_no)
UNIT_GET(SlgAIData_GetMoveArea, w->area)
UNIT_GET(SlgAIData_GetAttackArea, w->attack_area)
UNIT_GET(SlgAIData_GetTargetUnitIndex, w->target_index)
UNIT_GET(SlgAIData_GetTargetUnitCharaID, w->target_chara_id)
UNIT_GET(SlgAIData_GetGroupId, w->group_id)

UNIT_SET(SlgAIData_SetMoveArea, area)
UNIT_SET(SlgAIData_SetAttackArea, attack_area)
UNIT_SET(SlgAIData_SetTargetUnitIndex, target_index)
UNIT_SET(SlgAIData_SetTargetUnitCharaID, target_chara_id)
UNIT_SET(SlgAIData_SetGroupId, group_id)

void SlgAIData_SetInstExecNo(int unit_index, int no) {
    SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    // Out-of-range slots are refused, which keeps the field within the 0-3 that IsSaneRecord asks
    // for.
    if (w && IsSlot(no)) w->inst_exec_no = no;
}

u_int SlgAIData_CheckFlag(int unit_index, u_int flag) {
    const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    // Gives the matching bits rather than 0 or 1: with 0x120 stored, asking for 0x100 returns
    // 0x100. Test the result against zero.
    return w ? w->flag & flag : 0;
}
void SlgAIData_SetFlag(int unit_index, u_int flag, int mode) {
    SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    if (!w) return;
    // Sets or clears every bit of the mask at once and leaves the others alone.
    if (mode) w->flag |= flag;
    else w->flag &= ~flag;
}

SLOT_INT(SlgAIData_GetInstType, SlgAIData_SetInstType, inst_type)
SLOT_PARAM(SlgAIData_GetInstParam, SlgAIData_SetInstParam, inst_param)
SLOT_INT(SlgAIData_GetInstResetCheckType, SlgAIData_SetInstResetCheckType, inst_auto_reset_type)
SLOT_PARAM(SlgAIData_GetInstResetCheckParam, SlgAIData_SetInstResetCheckParam, inst_auto_reset_param)
SLOT_INT(SlgAIData_GetInstStartCheckType, SlgAIData_SetInstStartCheckType, inst_auto_start_type)
SLOT_PARAM(SlgAIData_GetInstStartCheckParam, SlgAIData_SetInstStartCheckParam, inst_auto_start_param)
SLOT_WEIGHT(SlgAIData_GetInstWeightData, SlgAIData_SetInstWeightData, inst_weight_data)
SLOT_WEIGHT(SlgAIData_GetInstRandWeightData, SlgAIData_SetInstRandWeightData, inst_rand_weight_data)

int SlgAIData_GetInstID(int unit_index, int no) {
    const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    // The cast brings negative ids back as negative even where plain char is unsigned. As the
    // setter keeps one byte, an id of 200 reads back as -56.
    return w && IsSlot(no) ? static_cast<signed char>(w->inst_id[no]) : 0;
}
void SlgAIData_SetInstID(int unit_index, int no, int id) {
    SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    if (w && IsSlot(no)) w->inst_id[no] = static_cast<char>(id);
}
int SlgAIData_GetInstExecFlg(int unit_index, int no) {
    const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    return w && IsSlot(no) ? w->inst_exec_flg[no] : 0;
}
void SlgAIData_SetInstExecFlg(int unit_index, int no, int flg) {
    SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    // Any nonzero flag is stored as 1.
    if (w && IsSlot(no)) w->inst_exec_flg[no] = flg ? 1 : 0;
}

void SlgAIData_SetDestPos(int unit_index, const SLGGRID_POS* pos) {
    if (SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index)) w->dest_pos = *pos;
}
void SlgAIData_GetDestPos(int unit_index, SLGGRID_POS* pos) {
    // Without a record the caller's position is left as it was, so it should be initialised
    // beforehand.
    if (const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index)) *pos = w->dest_pos;
}
void SlgAIData_SetAttackPos(int unit_index, const SLGGRID_POS* pos) {
    if (SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index)) w->attack_pos = *pos;
}
void SlgAIData_GetAttackPos(int unit_index, SLGGRID_POS* pos) {
    if (const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index)) *pos = w->attack_pos;
}

// Works the target out anew on each call, from the flags in a fixed order: 0x100 by character,
// then 0x200 and 0x400 by the nearest-target helper, and last the stored index. When several flags
// are set, the earliest test decides.
int SlgAIData_GetTargetUnit(int unit_index) {
    const SLG_AI_DATA_UNIT_WORK* w = SlgAIData_GetUnitWork(unit_index);
    if (!w) return -1;
    if (w->flag & 0x100) {
        // Both ids are converted before comparing, so different ids with the same real id match.
        const int want = SlgData_ConvertRealCharaID(w->target_chara_id);
        // The lowest matching slot wins. The unit test comes first, so an empty slot is never
        // asked for its character.
        for (int u = 0; u < SLG_AI_DATA_UNIT_NUM; u++)
            if (SlgUnit_GetUnitWork(u) && SlgData_ConvertRealCharaID(SlgUnit_GetCharaID(u, 0)) == want) return u;
        return -1;
    }
    if (w->flag & 0x200) return SlgAIUtil_GetNearCheckTarget(unit_index, 0);
    if (w->flag & 0x400) return SlgAIUtil_GetNearCheckTarget(unit_index, 1);
    return w->target_index;
}

// Sets one direction only: the relation from 1 to 2 says nothing about 2 to 1, so a mutual change
// takes two calls.
int SlgAIData_SetGroupRelation(int source_group, int target_group, int kind) {
    if (!s_work || !IsGroup(source_group) || !IsGroup(target_group)) return 0;
    s_work->group[source_group].group_relation[target_group] = kind;
    return 1;
}
int SlgAIData_GetGroupRelation(int source_group, int target_group) {
    if (!s_work || !IsGroup(source_group) || !IsGroup(target_group)) return 0;
    // A refused group returns 0 above, the same value as SLG_AI_GROUP_RELATION_NONE.
    return s_work->group[source_group].group_relation[target_group];
}
int SlgAIData_SetGroupCooperate(int group_id, int flag) {
    if (!s_work || !IsGroup(group_id)) return 0;
    s_work->group[group_id].flag = flag;
    return 1;
}
int SlgAIData_IsGroupCooperate(int group_id) {
    if (!s_work || !IsGroup(group_id)) return 0;
    return s_work->group[group_id].flag;
}

void SlgAIData_MakeSuspendData() {
    if (!s_work) return;
    // Copies all 52 records, unused ones included, so nothing from an earlier suspend remains.
    // Group relations, cooperation flags and weight sets are not part of the copy.
    std::memcpy(SlgSavedataGetAI()->ai_unit_work, s_work->ai_unit_work, sizeof s_work->ai_unit_work);
}

void SlgAIData_ResumeData() {
    // Wipes the records and puts the groups back to their defaults before anything is restored.
    SlgAIData_Init();
    if (!s_work) return;
    const SlgAIData* saved = SlgSavedataGetAI();
    for (int i = 0; i < SLG_AI_DATA_UNIT_NUM; i++) {
        const SLG_AI_DATA_UNIT_WORK& r = saved->ai_unit_work[i];
        // Unused slots stay blank from the wipe above.
        if (!r.used) continue;
        // One bad record costs only that unit its AI settings; the loop goes on with the others.
        if (!IsSaneRecord(r, i)) {
            std::fprintf(stderr, "SlgAIData: saved AI record %d refused\n", i);
            continue;
        }
        s_work->ai_unit_work[i] = r;
        SLG_AI_DATA_UNIT_SUB_WORK* s = &s_work->ai_unit_sub_work[i];
        // The weight record isn't saved, so it is marked by hand; SlgAIData_SetWeightData looks it
        // up by these two fields.
        s->used = 1;
        s->unit_index = i;
        // Loads the set that was in force, which may differ from the assigned ai_data_no. The
        // lookup inside reads the unit's type, so the units themselves must be in place before
        // resuming.
        SlgAIData_SetWeightData(i, r.ai_data_no_now);
    }
}
