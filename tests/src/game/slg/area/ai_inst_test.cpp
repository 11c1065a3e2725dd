// AI state conditions and instructions: the condition table over its kinds
// (rates, rectangles, missing characters and targets, units beyond the
// saved range), instruction slots, their ids, start and reset, and the
// automatic directive with the means checks.
#include <gtest/gtest.h>

#include "src/game/slg/slg_ai_eval.h"
#include "src/game/slg/slg_ai_inst.h"
#include "src/game/slg/slg_ai_state.h"
#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "tests/src/game/slg/area/ai_fixture.h"

namespace {

using AIState = AIField;

int Code(int v, int h) { return v * 256 + h; }

void SetChara(int u, int chara) { SlgUnit_GetUnitWork(u)->chara[0].chara_id = chara; }
void Kill(int u) { SlgUnit_GetUnitWork(u)->status->status |= SLG_STATUS_DEAD; }

TEST_F(AIState, ConditionTableOverItsKinds) {
    LoadAI(FlatWeights(50, 50));
    aif.real_state = true;
    const int d = AddAIUnit(1, P(5, 5)), mate = AddAIUnit(1, P(5, 7)), foe = AddAIUnit(0, P(2, 2));
    AddUnit(3, P(1, 1));   // special object and AI dummy: counted by nobody
    AddUnit(4, P(1, 2));
    SetChara(d, 11);
    SetChara(mate, 12);
    SetChara(foe, 13);
    aif.hp = {{d, 50}, {mate, 50}, {foe, 100}};
    aif.max_hp = {{d, 100}, {mate, 100}, {foe, 100}};
    aif.magic_count = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
    struct Case {
        int kind, p0, p1, holds;
    } cases[] = {
        {0, 0, 0, 0},    {48, 0, 0, 0},   {-1, 0, 0, 0},   {17, 0, 0, 1},
        {1, 2, 0, 1},    {1, 1, 0, 0},    {28, 2, 0, 1},   {28, 3, 0, 0},   // friends: d and mate
        {31, 1, 0, 1},   {32, 2, 0, 0},                                     // non-friends: foe only
        {2, 50, 0, 1},   {2, 49, 0, 0},                                     // own rate, inclusive
        {3, 50, 0, 0},   {3, 51, 0, 1},                                     // friend rate, strict
        {4, 50, 12, 1},  {4, 49, 12, 0},  {4, 0, 12, 0},   {4, 50, 99, 1},  // 99: nobody carries it
        {7, 99, 0, 1},   {7, 13, 0, 0},   {18, 99, 0, 0},  {18, 13, 0, 1},
        {8, 6, 13, 1},   {8, 5, 13, 0},   {8, 100, 99, 0}, {9, 6, 13, 1},   {9, 1, 99, 0}, {9, 0, 99, 1},
        {13, 1, Code(2, 3), 1}, {14, 1, Code(2, 3), 0}, {13, 0, Code(2, 3), 0},
        {15, Code(1, 1), Code(3, 3), 1}, {15, Code(3, 3), Code(1, 1), 1},   // corners in either order
        {15, Code(3, 1), Code(1, 3), 1}, {15, Code(3, 3), Code(4, 4), 0}, {16, Code(3, 3), Code(1, 1), 0},
        {29, 1, 1, 1},   {29, 0, 1, 0},   {29, 10, 0, 1},  {29, 9, 5, 0},   {30, 10, 0, 1}, {30, 4, 4, 1},
        {36, Code(5, 9), 4, 1}, {36, Code(5, 9), 3, 0}, {37, Code(5, 9), 4, 1}, {37, Code(5, 9), 5, 0},
        {46, 6, 0, 1},   {47, 5, 0, 0},   {47, 6, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlgAIState_CheckState(d, c.kind, c.p0, c.p1), c.holds) << "kind " << c.kind << " " << c.p0 << "," << c.p1;

    // Kind 4 with p0 = 0: HP 0 or gone.
    aif.hp[mate] = 0;
    EXPECT_EQ(SlgAIState_CheckState(d, 4, 0, 12), 1);
    aif.hp[mate] = 50;
    Kill(mate);
    EXPECT_EQ(SlgAIState_CheckState(d, 4, 0, 12), 1);
    EXPECT_EQ(SlgAIState_CheckState(d, 7, 12, 0), 1);
    EXPECT_EQ(SlgAIState_CheckState(d, 1, 1, 0), 1);   // the dead mate is no longer counted
}

TEST_F(AIState, NoMaxHPNoTargetAndTheExtraSlots) {
    LoadAI(FlatWeights(50, 50));
    aif.real_state = true;
    const int d = AddAIUnit(1, P(5, 5)), mate = AddAIUnit(1, P(5, 6)), foe = AddAIUnit(0, P(5, 8));
    SetChara(mate, 12);
    // A maximum HP of 0 gives no rate: the rate kinds do not hold and scans skip the unit.
    aif.hp = {{d, 0}, {mate, 0}};
    aif.max_hp = {{d, 0}, {mate, 0}};
    for (int kind : {2, 3}) EXPECT_EQ(SlgAIState_CheckState(d, kind, 100, 0), 0) << kind;
    EXPECT_EQ(SlgAIState_CheckState(d, 4, 100, 12), 0);
    EXPECT_EQ(SlgAIState_CheckState(d, 4, 0, 12), 1);   // HP 0 needs no rate

    // Kinds 11 and 12 need an instruction in force with a target that exists.
    SlgAIData_SetFlag(d, 0x4 | 0x40, 1);
    SlgAIData_SetTargetUnitIndex(d, -1);
    EXPECT_EQ(SlgAIState_CheckState(d, 11, 99, 0), 0);
    EXPECT_EQ(SlgAIState_CheckState(d, 12, 0, 0), 0);
    SlgAIData_SetTargetUnitIndex(d, foe);
    EXPECT_EQ(SlgAIState_CheckState(d, 11, 3, 0), 1);
    EXPECT_EQ(SlgAIState_CheckState(d, 11, 2, 0), 0);
    EXPECT_EQ(SlgAIState_CheckState(d, 12, 0, 0), 0);
    Kill(foe);
    EXPECT_EQ(SlgAIState_CheckState(d, 12, 0, 0), 1);
    SlgAIData_SetFlag(d, 0x4, 0);
    EXPECT_EQ(SlgAIState_CheckState(d, 12, 0, 0), 0);

    // Kind 44 counts units up to index 78; the other counts stop at 51.
    SLGUNIT_WORK* extra = _slgunit_get_blank_unitwork(70, 1);
    ASSERT_NE(extra, nullptr);
    extra->unit_type = 1;
    aif.group = {{d, 3}, {extra->unit_index, 3}};
    EXPECT_EQ(SlgAIState_CheckState(d, 45, 3, 2), 1);
    EXPECT_EQ(SlgAIState_CheckState(d, 44, 3, 1), 0);
    EXPECT_EQ(SlgAIState_CheckState(d, 28, 3, 0), 0);   // d and mate only
}

// The unit's four slots as stage data gives them, then the ids.
struct Slot {
    int type, p0, p1, weight, start, reset;
};
void SetSlots(int u, std::initializer_list<Slot> slots) {
    int no = 0;
    for (const Slot& s : slots) {
        SlgAIInst_SetInst(u, no, s.type, s.p0, s.p1, s.weight, 0);
        SlgAIInst_SetInstStartFunc(u, no, s.start, 0, 0);
        SlgAIInst_SetInstResetFunc(u, no, s.reset, 0, 0);
        no++;
    }
    SlgAIInst_AssignID(u);
}

TEST_F(AIState, SlotsShareIdsStartAndReset) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5));
    // Slots 0 and 2 are one instruction with two start and two reset conditions.
    SetSlots(u, {{1, 7, 0, 40, 30, 31}, {3, Code(2, 3), 0, 40, 32, 0}, {1, 7, 0, 40, 33, 34}, {1, 7, 0, 41, 0, 0}});
    EXPECT_EQ(SlgAIData_GetInstID(u, 0), 0);
    EXPECT_EQ(SlgAIData_GetInstID(u, 1), 1);
    EXPECT_EQ(SlgAIData_GetInstID(u, 2), 0);
    EXPECT_EQ(SlgAIData_GetInstID(u, 3), 2);   // another weight: another instruction
    EXPECT_TRUE(SlgAIData_CheckFlag(u, 0x2000) && SlgAIData_CheckFlag(u, 0x4000) && SlgAIData_CheckFlag(u, 0x8000));

    aif.state = {{33, 1}};   // slot 2 starts
    EXPECT_EQ(SlgAIEval_InstStartCheck(u), 1);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0x7FF), 0x1u | 0x4 | 0x40 | 0x100);
    EXPECT_EQ(SlgAIData_GetInstExecNo(u), 2);
    EXPECT_EQ(SlgAIData_GetTargetUnitCharaID(u), 7);
    EXPECT_EQ(SlgAIData_GetInstWeight(u), 40);
    aif.state = {{33, 1}, {32, 1}};
    EXPECT_EQ(SlgAIEval_InstStartCheck(u), 0);   // one in force blocks the start
    aif.state = {{31, 1}};                       // slot 0's reset ends slot 2 too
    EXPECT_EQ(SlgAIEval_InstResetCheck(u), 1);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0x7FD), 0u);
    EXPECT_EQ(SlgAIData_GetInstExecFlg(u, 0), 1);
    EXPECT_EQ(SlgAIData_GetInstExecFlg(u, 2), 1);
    EXPECT_EQ(SlgAIData_GetInstExecFlg(u, 1), 0);
    aif.state = {{30, 1}, {33, 1}, {32, 1}};   // done slots never start again
    EXPECT_EQ(SlgAIEval_InstStartCheck(u), 1);
    EXPECT_EQ(SlgAIData_GetInstExecNo(u), 1);
    SLGGRID_POS dest{};
    SlgAIData_GetDestPos(u, &dest);
    EXPECT_EQ(dest, P(2, 3));
}

TEST_F(AIState, KindsWithoutDirectiveAndOutOfRange) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5));
    // Kind 13 is accepted but has no setter; kind 14 is not stored at all.
    SetSlots(u, {{13, 1, 2, 30, 40, 0}, {12, 0, 0, 30, 41, 0}, {6, 9, 0, 30, 42, 0}, {2, 8, 0, 30, 43, 0}});
    SlgAIInst_SetInst(u, 3, 14, 5, 5, 5, 5);
    EXPECT_EQ(SlgAIData_GetInstType(u, 3), 2);
    EXPECT_EQ(SlgAIData_GetInstParam(u, 3, 0), 8);
    SlgAIData_SetFlag(u, 0x1 | 0x10, 1);
    aif.state = {{40, 1}, {41, 1}};
    EXPECT_EQ(SlgAIEval_InstStartCheck(u), 1);   // kind 13: the directive is cleared, nothing put in force
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFFF), 0u);
    EXPECT_EQ(SlgAIData_GetInstExecFlg(u, 0), 0);
    aif.state = {{41, 1}};
    EXPECT_EQ(SlgAIEval_InstStartCheck(u), 1);   // kind 12: its own flag only, started again each time
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFFF), 0x800u);
    EXPECT_EQ(SlgAIEval_InstStartCheck(u), 1);
    aif.state = {{43, 1}};                       // a character target ...
    EXPECT_EQ(SlgAIEval_InstStartCheck(u), 1);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFFF), 0x800u | 0x1 | 0x4 | 0x80 | 0x100);
    SlgAIData_SetFlag(u, 0x4, 0);
    aif.state = {{42, 1}};                       // ... then one by index drops 0x100
    EXPECT_EQ(SlgAIEval_InstStartCheck(u), 1);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFFF), 0x800u | 0x1 | 0x4 | 0x40);
    EXPECT_EQ(SlgAIData_GetTargetUnitIndex(u), 9);
}

TEST_F(AIState, AutomaticDirective) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5)), foe = AddAIUnit(0, P(5, 9));
    struct Case {
        int cost, flags, weight;
    } cases[] = {{2, 0, 0}, {5, 0, 0}, {6, 0x43, 6}, {50, 0x43, 50}, {51, 0x43, 100}};
    for (const Case& c : cases) {
        aif.move_cost = {{Code(5, 9), c.cost}};
        SlgAIData_SetFlag(u, 0xFF, 0);
        SlgAIData_SetAutoInstWeight(u, 0);
        SlgAIEval_SetAutoInst(u);
        EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFF), static_cast<u_int>(c.flags)) << c.cost;
        EXPECT_EQ(SlgAIData_GetAutoInstWeight(u), c.weight) << c.cost;
        if (c.flags) {
            EXPECT_EQ(SlgAIData_GetTargetUnitIndex(u), foe);
        }
    }
    // A stage instruction in force blocks the automatic one, and the end of the turn keeps it.
    SlgAIData_SetFlag(u, 0xFF, 0);
    SlgAIData_SetFlag(u, 0x4 | 0x8 | 0x1, 1);
    SlgAIEval_SetAutoInst(u);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFF), 0xDu);
    SlgAIData_SetFlag(u, 0x2, 1);
    SlgAIEval_RemoveAutoInst(u);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFF), 0xFu);
    SlgAIData_SetFlag(u, 0x4 | 0x8, 0);
    SlgAIEval_RemoveAutoInst(u);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFF), 0u);
}

TEST_F(AIState, SupportDirectiveFollowsRecoverWeightAndMeans) {
    LoadAI(FlatWeights(100, 50));
    const int u = AddAIUnit(1, P(5, 5)), mate = AddAIUnit(1, P(5, 7));
    aif.efct_type = {{{301, 0}, 3}};   // a healing magic
    af.magic_area = {{{301, 0}, 1}, {{301, 1}, 1}};
    aif.hp = {{u, 10}, {mate, 99}};
    aif.max_hp = {{u, 100}, {mate, 100}};
    aif.move_cost = {{Code(5, 5), 0}, {Code(5, 7), 2}};
    EXPECT_EQ(SlgAIEval_HaveRecoverMeans(u), 0);
    aif.items[u] = {{1, 50}};   // positions 0 and 1 are never means
    aif.item_magic = {{50, 301}};
    EXPECT_EQ(SlgAIEval_HaveRecoverMeans(u), 0);
    aif.items[u] = {{4, 50}};
    EXPECT_EQ(SlgAIEval_HaveRecoverMeans(u), 1);
    EXPECT_EQ(SlgAIEval_GetRecoverMeansMaxRange(u), 1 + 1 + 5);   // both areas reach 1, power 5

    // The hurt unit itself (cost 0) never becomes its own target; the mate at 99 per cent does.
    SlgAIEval_SetMinHpRate(u);
    EXPECT_EQ(SlgAIEval_GetBasicWork()->f_min_hp_index, u);
    SlgAIEval_SetAutoInst(u);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0x80), 0u);
    aif.hp[u] = 100;
    SlgAIEval_SetMinHpRate(u);
    SlgAIEval_SetAutoInst(u);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0xFF), 0x83u);
    EXPECT_EQ(SlgAIData_GetTargetUnitIndex(u), mate);
    EXPECT_EQ(SlgAIData_GetAutoInstWeight(u), 0);   // (100 - 99) / 2
    // With a recover weight of 0 nobody qualifies.
    SlgAIData_SetFlag(u, 0xFF, 0);
    SlgAIData_SetAgentWeight(u, SLG_AI_EVAL_KIND_RECOVER, 0);
    SlgAIEval_SetAutoInst(u);
    EXPECT_EQ(SlgAIData_CheckFlag(u, 0x80), 0u);
}

TEST_F(AIState, AttackMeansByWeightStatusAndMagic) {
    LoadAI(FlatWeights(0, 50));
    const int u = AddAIUnit(1, P(5, 5));
    aif.efct_type = {{{400, 1}, 2}, {{401, 1}, 6}, {{401, 0}, 5}, {{402, 1}, 6}};
    SlgAIData_SetAgentWeight(u, SLG_AI_EVAL_KIND_ATTACK, 1);
    EXPECT_EQ(SlgAIEval_HaveAttackMeans(u), 1);
    SlgAIData_SetAgentWeight(u, SLG_AI_EVAL_KIND_ATTACK, 0);
    SlgAIData_SetAgentWeight(u, SLG_AI_EVAL_KIND_MAGIC, 1);
    aif.runes[u] = {0, 401};   // a status magic that only helps: no means
    EXPECT_EQ(SlgAIEval_HaveAttackMeans(u), 0);
    aif.runes[u] = {0, 401, 402};
    EXPECT_EQ(SlgAIEval_HaveAttackMeans(u), 1);
    aif.unusable = {{402, 1}};   // not usable now
    EXPECT_EQ(SlgAIEval_HaveAttackMeans(u), 0);
    aif.items[u] = {{9, 60}};
    aif.item_magic = {{60, 400}};
    EXPECT_EQ(SlgAIEval_HaveAttackMeans(u), 1);
    SlgAIData_SetAgentWeight(u, SLG_AI_EVAL_KIND_MAGIC, 0);
    EXPECT_EQ(SlgAIEval_HaveAttackMeans(u), 0);
}

}  // namespace
