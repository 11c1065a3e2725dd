/*
 * Turns the four instruction slots of a unit into its current directive, which lives as flags, a
 * target and weights in the unit's AI data. The slots are filled first and equal ones grouped by
 * id; the start check then puts the first slot whose condition holds in force through
 * SlgAIInst_ExecInst, and the reset check ends it and marks its whole group as done. Flag 0x4 is
 * the switch between the two checks. While it is clear, SlgAIEval_SetAutoInst may choose a target
 * by itself, marked by 0x2, from the means checks at the end.
 */
#include "src/game/slg/slg_ai_inst.h"

#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_ai_eval.h"
#include "src/game/slg/slg_ai_state.h"
#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/game/slg/sys/slg_magic.h"

namespace {

constexpr u_int DIRECTIVE_MASK = 0x7FD;   // 0x1 and 0x4-0x400: 0x2, 0x800 and the high bits stay
constexpr int SLOT_NUM = 4;
constexpr int INST_KIND_NUM = 13;         // kinds 0-12 have a table entry; 13 is accepted but has none

// Unpacks a cell from one parameter: bits 8-15 give the first coordinate, bits 0-7 the second.
// Both are signed bytes, so 0x0305 gives {3, 5} and 0xFF02 gives {-1, 2}.
SLGGRID_POS Decode(int code) { return {static_cast<s8>((code >> 8) & 0xFF), static_cast<s8>(code & 0xFF)}; }
// Only adds flags. The setters below rely on SlgAIInst_ExecInst having cleared DIRECTIVE_MASK
// first, otherwise bits of the previous directive would mix with theirs.
void On(int u, u_int flags) { SlgAIData_SetFlag(u, flags, 1); }

// 0x40 stands for attack and 0x80 for support. 0x100 says the target is held as a chara ID; the
// two index setters turn it off because they store a unit index instead.
void InstSet_AttackUnitCharaID(int u, int p0, int) {
    On(u, 0x1 | 0x4 | 0x40 | 0x100);
    SlgAIData_SetTargetUnitCharaID(u, p0);
}
void InstSet_SupportUnitCharaID(int u, int p0, int) {
    On(u, 0x1 | 0x4 | 0x80 | 0x100);
    SlgAIData_SetTargetUnitCharaID(u, p0);
}
void InstSet_MovePos(int u, int p0, int) {
    On(u, 0x1 | 0x4 | 0x8);
    const SLGGRID_POS p = Decode(p0);
    SlgAIData_SetDestPos(u, &p);
}
// Same cell as a plain move, but 0x10 replaces 0x8 and the second parameter gives the size of the
// area around it.
void InstSet_MoveArea(int u, int p0, int p1) {
    On(u, 0x1 | 0x4 | 0x10);
    const SLGGRID_POS p = Decode(p0);
    SlgAIData_SetDestPos(u, &p);
    SlgAIData_SetMoveArea(u, p1);
}
void InstSet_AttackArea(int u, int p0, int p1) {
    On(u, 0x1 | 0x4 | 0x20);
    const SLGGRID_POS p = Decode(p0);
    SlgAIData_SetAttackPos(u, &p);
    SlgAIData_SetAttackArea(u, p1);
}
void InstSet_AttackUnitIndex(int u, int p0, int) {
    On(u, 0x1 | 0x4 | 0x40);
    SlgAIData_SetFlag(u, 0x100, 0);
    SlgAIData_SetTargetUnitIndex(u, p0);
}
void InstSet_SupportUnitIndex(int u, int p0, int) {
    On(u, 0x1 | 0x4 | 0x80);
    SlgAIData_SetFlag(u, 0x100, 0);
    SlgAIData_SetTargetUnitIndex(u, p0);
}
// This setter and the next three store no target: the directive consists of the flags alone, 0x400
// or 0x200 in place of a chara ID or index.
void InstSet_AttackLoseChara(int u, int, int) { On(u, 0x1 | 0x4 | 0x40 | 0x400); }
void InstSet_SupportLoseChara(int u, int, int) { On(u, 0x1 | 0x4 | 0x80 | 0x400); }
void InstSet_AttackWinChara(int u, int, int) { On(u, 0x1 | 0x4 | 0x40 | 0x200); }
void InstSet_SupportWinChara(int u, int, int) { On(u, 0x1 | 0x4 | 0x80 | 0x200); }
// Sets neither 0x1 nor 0x4, so the start check and the automatic instruction still run for the
// unit. 0x800 lies outside DIRECTIVE_MASK and outlasts later directives.
void InstSet_DestroyObj(int u, int, int) { On(u, 0x800); }

using InstSetFunc = void (*)(int unit_index, int param0, int param1);
// Indexed by instruction kind, so the order of the entries is the numbering of the kinds. Kind 0
// has a null entry and, like 13, only clears the directive.
constexpr InstSetFunc check_inst_func[INST_KIND_NUM] = {
    nullptr,
    InstSet_AttackUnitCharaID, InstSet_SupportUnitCharaID, InstSet_MovePos, InstSet_MoveArea,
    InstSet_AttackArea, InstSet_AttackUnitIndex, InstSet_SupportUnitIndex, InstSet_AttackLoseChara,
    InstSet_SupportLoseChara, InstSet_AttackWinChara, InstSet_SupportWinChara, InstSet_DestroyObj,
};

// Compares kind, both parameters and both weights. The start and reset conditions are left out on
// purpose of grouping: slots that differ only there share one id, which gives one instruction
// several conditions.
bool SameSlot(int u, int a, int b) {
    return SlgAIData_GetInstType(u, a) == SlgAIData_GetInstType(u, b) &&
           SlgAIData_GetInstParam(u, a, 0) == SlgAIData_GetInstParam(u, b, 0) &&
           SlgAIData_GetInstParam(u, a, 1) == SlgAIData_GetInstParam(u, b, 1) &&
           SlgAIData_GetInstWeightData(u, a) == SlgAIData_GetInstWeightData(u, b) &&
           SlgAIData_GetInstRandWeightData(u, a) == SlgAIData_GetInstRandWeightData(u, b);
}

// Every magic the unit could use as a means now: usable magic of its equipped
// spheres, then the use magic of the items in equipment positions 2 to 9.
// `f` answers true to stop the walk.
template <class F>
bool ForEachMeansMagic(int u, F f) {
    // A negative sphere is an empty slot and magic 0 an empty level; both are passed over. `f`
    // sees a sphere's magic only after the status check has passed.
    for (int i = 0; i < 3; i++) {
        const int sphere = SlgUnit_GetEquipSphere(u, i);
        if (sphere < 0) continue;
        for (int level = 0; level < 6; level++) {
            const int m = SlgUnit_GetMagicID(u, sphere, level);
            if (m && SlgRune_CheckUsableMagicStatus(sphere, m, u) && f(m)) return true;
        }
    }
    // Item magic goes to `f` without a status check, and an item carried twice is visited twice.
    // That does no harm to callers that look for a match or a maximum.
    for (int k = 2; k < 10; k++) {
        const int item = SlgUnit_GetEquipItem(u, k);
        if (item <= 0) continue;
        const SLG_ITEM_USE_DATA* use = SlgItem_GetUseItemPointer(item);
        if (use && f(use->magic_id)) return true;
    }
    return false;
}

// Decides on the second effect type: 2 counts, and 6 counts unless the first type is 5.
// MagicPolicy::Counts applies the same test, so keep both alike, or HaveAttackMeans will promise
// magic the agent does not list.
bool IsDamageMagic(int m) {
    const int t1 = gSlgMagicGetEfctType(m, 1);
    return t1 == 2 || (t1 == 6 && gSlgMagicGetEfctType(m, 0) != 5);
}
bool IsRecoverMeans(int m) {
    const int t0 = gSlgMagicGetEfctType(m, 0);
    return t0 == 3 || t0 == 4;
}

}  // namespace

// A kind outside 0-13 or a slot outside 0-3 is ignored without a report. Refilling a slot also
// makes it fresh: id -1 lets SlgAIInst_AssignID number it, and a cleared exec flag lets the start
// check consider it again.
void SlgAIInst_SetInst(int unit_index, int no, int type, int param0, int param1, int weight, int rand_weight) {
    if (type < 0 || type > 13 || no < 0 || no >= SLOT_NUM) return;
    SlgAIData_SetInstType(unit_index, no, type);
    SlgAIData_SetInstParam(unit_index, no, 0, param0);
    SlgAIData_SetInstParam(unit_index, no, 1, param1);
    SlgAIData_SetInstWeightData(unit_index, no, weight);
    SlgAIData_SetInstRandWeightData(unit_index, no, rand_weight);
    SlgAIData_SetInstID(unit_index, no, -1);
    SlgAIData_SetInstExecFlg(unit_index, no, 0);
    // Tells ExecInst and the start check that the unit has instructions; both do nothing without
    // it.
    SlgAIData_SetFlag(unit_index, 0x2000, 1);
}

void SlgAIInst_SetInstStartFunc(int unit_index, int no, int check_type, int param0, int param1) {
    // Opens SlgAIEval_InstStartCheck for the whole unit, not just this slot. 0x8000 does the same
    // for the reset check in the next function.
    SlgAIData_SetFlag(unit_index, 0x4000, 1);
    SlgAIData_SetInstStartCheckType(unit_index, no, check_type);
    SlgAIData_SetInstStartCheckParam(unit_index, no, 0, param0);
    SlgAIData_SetInstStartCheckParam(unit_index, no, 1, param1);
}

void SlgAIInst_SetInstResetFunc(int unit_index, int no, int check_type, int param0, int param1) {
    SlgAIData_SetFlag(unit_index, 0x8000, 1);
    SlgAIData_SetInstResetCheckType(unit_index, no, check_type);
    SlgAIData_SetInstResetCheckParam(unit_index, no, 0, param0);
    SlgAIData_SetInstResetCheckParam(unit_index, no, 1, param1);
}

// Each slot still at -1 takes the next id and hands it to later equal slots: slots A, B, A, C get
// 0, 1, 0, 2. It must run before the reset check, where slots left at -1 would all count as one
// group. Counting restarts at 0 on each call, so ids are sure to be distinct only if no slot holds
// an older one.
void SlgAIInst_AssignID(int unit_index) {
    int id = 0;
    for (int i = 0; i < SLOT_NUM; i++) {
        if (SlgAIData_GetInstID(unit_index, i) >= 0) continue;
        SlgAIData_SetInstID(unit_index, i, id);
        for (int j = i + 1; j < SLOT_NUM; j++)
            if (SameSlot(unit_index, i, j)) SlgAIData_SetInstID(unit_index, j, id);
        id++;
    }
}

void SlgAIInst_ExecInst(int unit_index, int no) {
    const int type = SlgAIData_GetInstType(unit_index, no);
    if (!SlgAIData_CheckFlag(unit_index, 0x2000) || type < 0 || type >= 14) return;
    // Clears before the kind is looked up, so kinds 0 and 13 also end the directive in force. They
    // leave the exec number and the weights as they were.
    SlgAIData_SetFlag(unit_index, DIRECTIVE_MASK, 0);
    // Kind 13 is accepted from stage data but has no setter: it only clears.
    if (type >= INST_KIND_NUM || !check_inst_func[type]) return;
    check_inst_func[type](unit_index, SlgAIData_GetInstParam(unit_index, no, 0),
                          SlgAIData_GetInstParam(unit_index, no, 1));
    // The reset check reads this number to find which group of slots is in force.
    SlgAIData_SetInstExecNo(unit_index, no);
    SlgAIData_SetInstWeight(unit_index, SlgAIData_GetInstWeightData(unit_index, no));
    SlgAIData_SetInstRandWeight(unit_index, SlgAIData_GetInstRandWeightData(unit_index, no));
}

const char* SlgAIInst_GetTypeStr(int) { return nullptr; }
const char* SlgAIInst_GetTypeStrNoPrefix(int) { return nullptr; }
const char* SlgAIInst_GetExplainStr(int) { return nullptr; }
const char* SlgAIInst_GetParamExplainStr(int, int) { return nullptr; }
int SlgAIInst_GetParamKind(int, int) { return 0; }

// Ends the directive when the reset condition of any slot with the running id holds. With ids 0,
// 1, 0, 2 and slot 0 in force, slot 2's condition ends it too, and both slots are marked.
int SlgAIEval_InstResetCheck(int unit_index) {
    if (!SlgAIData_CheckFlag(unit_index, 0x4) || !SlgAIData_CheckFlag(unit_index, 0x8000)) return 0;
    const int id = SlgAIData_GetInstID(unit_index, SlgAIData_GetInstExecNo(unit_index));
    for (int i = 0; i < SLOT_NUM; i++) {
        if (SlgAIData_GetInstID(unit_index, i) != id) continue;
        if (!SlgAIState_CheckState(unit_index, SlgAIData_GetInstResetCheckType(unit_index, i),
                                   SlgAIData_GetInstResetCheckParam(unit_index, i, 0),
                                   SlgAIData_GetInstResetCheckParam(unit_index, i, 1)))
            continue;
        // Clearing 0x4 here lets the next start check run; the exec flags set below keep it from
        // choosing the same group again.
        SlgAIData_SetFlag(unit_index, DIRECTIVE_MASK, 0);
        for (int j = 0; j < SLOT_NUM; j++)
            if (SlgAIData_GetInstID(unit_index, j) == id) SlgAIData_SetInstExecFlg(unit_index, j, 1);
        return 1;
    }
    return 0;
}

// Runs only while no slot's directive is in force. The lowest slot that is not done and whose
// condition holds wins, so slot order is priority. The exec flag stays 0 here, since only the
// reset check marks a slot as done.
int SlgAIEval_InstStartCheck(int unit_index) {
    if (SlgAIData_CheckFlag(unit_index, 0x4) || !SlgAIData_CheckFlag(unit_index, 0x4000) ||
        !SlgAIData_CheckFlag(unit_index, 0x2000))
        return 0;
    for (int i = 0; i < SLOT_NUM; i++) {
        if (SlgAIData_GetInstExecFlg(unit_index, i)) continue;
        if (!SlgAIState_CheckState(unit_index, SlgAIData_GetInstStartCheckType(unit_index, i),
                                   SlgAIData_GetInstStartCheckParam(unit_index, i, 0),
                                   SlgAIData_GetInstStartCheckParam(unit_index, i, 1)))
            continue;
        SlgAIInst_ExecInst(unit_index, i);
        return 1;
    }
    return 0;
}

// Gives a unit without a slot directive a target of its own: the weakest friend if it can be
// helped, otherwise the enemy cheapest to reach. It only adds flags, so SlgAIEval_RemoveAutoInst
// must come before a second call, or 0x40 and 0x80 could both be on.
void SlgAIEval_SetAutoInst(int unit_index) {
    if (SlgAIData_CheckFlag(unit_index, 0x4)) return;
    int enemy = -1, enemy_cost = 6400;
    if (SlgAIEval_HaveAttackMeans(unit_index)) {
        for (int u = 0; u < 52; u++) {
            if (!SlgUnit_GetUnitWork(u) || SlgUnit_CheckStatus(u, 0xA0040000)) continue;
            const int type = SlgUnit_GetUnitType(u);
            if (type == SLG_UNIT_TYPE_DUMMY || type == SLG_UNIT_TYPE_OBJ || SlgAIUtil_IsFriendRelation(unit_index, u))
                continue;
            SLGGRID_POS at{};
            SlgUnit_GetPos(u, &at);
            const int cost = SlgUnit_GetMoveCost(unit_index, &at);
            // Costs of 0 or less are passed over, as are those of 6400 and up. On a tie the lower
            // unit index stays.
            if (cost > 0 && cost < enemy_cost) {
                enemy_cost = cost;
                enemy = u;
            }
        }
    }
    int support = -1, support_weight = 0;
    const AI_EVAL_BASIC_WORK* basic = SlgAIEval_GetBasicWork();
    // The lowest friend HP must lie below the weight of the recover agent, so that weight works as
    // the threshold for helping.
    if (basic && basic->f_min_hp_index >= 0 && SlgAIEval_HaveRecoverMeans(unit_index) &&
        basic->f_min_hp < static_cast<float>(SlgAIData_GetAgentWeight(unit_index, SLG_AI_EVAL_KIND_RECOVER))) {
        SLGGRID_POS at{};
        SlgUnit_GetPos(basic->f_min_hp_index, &at);
        if (SlgUnit_GetMoveCost(unit_index, &at) > 0) {
            support = basic->f_min_hp_index;
            // The cast comes before the halving: HP 40 gives 60 / 2 = 30, and 35.5 gives 64 / 2 =
            // 32.
            support_weight = static_cast<int>(100.0f - basic->f_min_hp) / 2;
        }
    }
    if (support >= 0) {
        SlgAIData_SetFlag(unit_index, 0x1 | 0x2 | 0x80, 1);
        SlgAIData_SetTargetUnitIndex(unit_index, support);
        SlgAIData_SetAutoInstWeight(unit_index, support_weight);
    } else if (enemy >= 0 && enemy_cost >= 6) {
        SlgAIData_SetFlag(unit_index, 0x1 | 0x2 | 0x40, 1);
        SlgAIData_SetTargetUnitIndex(unit_index, enemy);
        SlgAIData_SetAutoInstWeight(unit_index, enemy_cost < 51 ? enemy_cost : 100);
    }
}

// Drops the automatic directive but leaves its stored target and weight. With 0x4 set nothing is
// touched, because 0x40 and 0x80 then belong to a slot's directive.
void SlgAIEval_RemoveAutoInst(int unit_index) {
    if (!SlgAIData_CheckFlag(unit_index, 0x4) && SlgAIData_CheckFlag(unit_index, 0x2))
        SlgAIData_SetFlag(unit_index, 0x1 | 0x2 | 0x40 | 0x80, 0);
}

// A normal attack is enough if its agent has weight and the unit's status allows it; otherwise the
// magic agent needs weight and at least one damage magic.
int SlgAIEval_HaveAttackMeans(int unit_index) {
    if (SlgAIData_GetAgentWeight(unit_index, SLG_AI_EVAL_KIND_ATTACK) >= 1 &&
        !SlgUnit_IsInvalidAttackStatus(unit_index))
        return 1;
    if (SlgAIData_GetAgentWeight(unit_index, SLG_AI_EVAL_KIND_MAGIC) < 1) return 0;
    return ForEachMeansMagic(unit_index, IsDamageMagic) ? 1 : 0;
}

int SlgAIEval_HaveRecoverMeans(int unit_index) { return ForEachMeansMagic(unit_index, IsRecoverMeans) ? 1 : 0; }

// Farthest distance at which recovery can land this turn: the best use range plus effect range,
// plus move power. Ranges 4 and 2 with move power 5 give 11. The result is 0 without recover
// magic, and also when its reach is 0.
int SlgAIEval_GetRecoverMeansMaxRange(int unit_index) {
    int reach = 0;
    ForEachMeansMagic(unit_index, [&](int m) {
        if (IsRecoverMeans(m)) {
            const int r = SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit_index, m, 0)) +
                          SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit_index, m, 1));
            if (r > reach) reach = r;
        }
        // Answering false keeps the walk going, as the maximum needs every magic.
        return false;
    });
    return reach > 0 ? reach + SlgUnit_GetMovePower(unit_index) : 0;
}
