// The battle AI: relations and pooled lists, scoring with weights, vetoes and
// instructions, the criteria's edge values, the agents' slices and candidate
// keeping, the final choice and a computer unit's whole turn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_ai_eval.h"
#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/slg/area/ai_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

using AI = AIField;

// An area record from the engine heap holding `cells`.
SLGGRID_AREAINFO* Area(const std::vector<SLGGRID_POS>& cells) {
    // The zeroed memory is what makes pos_nums start at 0. The record is not one of the grid's
    // pool, so the test gives it back with zuFree. `cells` must fit into the record's pos array.
    auto* a = static_cast<SLGGRID_AREAINFO*>(zuCalloc(1, sizeof(SLGGRID_AREAINFO)));
    for (SLGGRID_POS p : cells) a->pos[a->pos_nums++] = p;
    return a;
}

std::vector<SLGGRID_POS> Row(int v, int from, int n) {
    std::vector<SLGGRID_POS> cells;
    for (int i = 0; i < n; i++) cells.push_back(P(v, from + i));
    return cells;
}

// A weight file of one set where only `kind`'s criterion `func` counts
// (weight 100), the agent weighing `agent`, and instruction criterion
// `inst_func` weighing `inst` when given.
std::vector<uint8_t> OneCriterion(int kind, int func, int agent, int inst_func = -1, int inst = 0) {
    const mk::AIWeightCounts counts = mk::FullAIWeightCounts();
    mk::AIWeightSet s = mk::UniformAIWeightSet(1, counts, 0, 0, 0, 0);
    s.pairs[kind] = {static_cast<int8_t>(agent), 0};
    // The pairs begin with one agent weight for each kind; after them come, kind by kind, the
    // common criteria and then the instruction criteria. The offset skips the agents and the
    // earlier kinds: for kind 1 it is counts.size() + counts[0].first + counts[0].second.
    size_t at = counts.size();
    for (int k = 0; k < kind; k++) at += counts[k].first + counts[k].second;
    s.pairs[at + func] = {100, 0};
    if (inst_func >= 0) s.pairs[at + counts[kind].first + inst_func] = {static_cast<int8_t>(inst), 0};
    return mk::AIWeightFile(counts, {s});
}

TEST_F(AI, RelationsBySideAndGroup) {
    LoadAI(FlatWeights(50, 50));
    const int player = AddAIUnit(0, P(1, 1)), ally = AddAIUnit(2, P(1, 2)), dummy = AddUnit(4, P(1, 3)),
              other = AddUnit(5, P(1, 4)), object = AddUnit(3, P(1, 5)), e0 = AddAIUnit(1, P(2, 1)),
              e0b = AddAIUnit(1, P(2, 2)), e1 = AddAIUnit(1, P(2, 3));
    // e0 and e0b stay together in group 0. Enemies of different groups are hostile until a
    // relation is set, so e1 and e0 are expected as ENEMY.
    SlgAIData_SetGroupId(e1, 1);
    struct Case {
        // The relation is read from a to b and is not symmetric: player to dummy is FRIEND, dummy
        // to player is NONE. An index of -1 gives NONE.
        int a, b, relation;
    } cases[] = {
        {player, dummy, SLG_AI_GROUP_RELATION_FRIEND}, {player, other, SLG_AI_GROUP_RELATION_FRIEND},
        {ally, e0, SLG_AI_GROUP_RELATION_ENEMY},       {player, object, SLG_AI_GROUP_RELATION_NONE},
        {e0, player, SLG_AI_GROUP_RELATION_ENEMY},     {e0, ally, SLG_AI_GROUP_RELATION_ENEMY},
        {e0, e0b, SLG_AI_GROUP_RELATION_FRIEND},       {e1, e0, SLG_AI_GROUP_RELATION_ENEMY},
        {dummy, player, SLG_AI_GROUP_RELATION_NONE},   {e0, -1, SLG_AI_GROUP_RELATION_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(SlgAIUtil_CheckRelation(c.a, c.b), c.relation) << c.a << "->" << c.b;
    SlgAIData_SetGroupCooperate(0, 0);
    EXPECT_EQ(SlgAIUtil_CheckRelation(e0, e0b), SLG_AI_GROUP_RELATION_NONE);
    // An explicit relation between groups 1 and 2 replaces the hostile default. e0b is moved to
    // group 2 so that the pair spans both groups.
    SlgAIData_SetGroupRelation(1, 2, SLG_AI_GROUP_RELATION_FRIEND);
    SlgAIData_SetGroupId(e0b, 2);
    EXPECT_EQ(SlgAIUtil_CheckRelation(e1, e0b), SLG_AI_GROUP_RELATION_FRIEND);
}

TEST_F(AI, CellListsThinFromFiveAndPoolsRunOutSafely) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(3, 3));
    SLGGRID_AREAINFO* five = Area(Row(1, 1, 5));
    SLGGRID_AREAINFO* four = Area(Row(1, 1, 4));
    SlgUnit_MoveAreaDispSwitch(me, 1);
    SlgAIUtil_Init();
    // The copy and the thinned list both occupy a slot, so this line takes two from the pool. Of
    // five cells, numbers 0 and 3 remain: (1, 1) and (1, 4).
    SLGAIUTIL_GRIDLIST* thin = SlgAIUtil_ThinGridList(me, SlgAIUtil_CopyGridList(five));
    ASSERT_NE(thin, nullptr);
    ASSERT_EQ(thin->pos_nums, 2);   // every third cell: 0 and 3
    EXPECT_EQ(thin->pos[1], P(1, 4));
    SLGAIUTIL_GRIDLIST* whole = SlgAIUtil_ThinGridList(me, SlgAIUtil_CopyGridList(four));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->pos_nums, 4);
    // 4 lists in use; 8 more fit, then nothing, and a list from elsewhere is not taken back.
    for (int i = 0; i < 8; i++) EXPECT_NE(SlgAIUtil_CopyGridList(five), nullptr) << i;
    EXPECT_EQ(SlgAIUtil_CopyGridList(five), nullptr);
    EXPECT_EQ(SlgAIUtil_ThinGridList(me, thin), nullptr);
    EXPECT_EQ(SlgAIUtil_SetGridList(me, five, 5, SLG_AI_UTIL_SEARCH_BOTH), nullptr);
    SLGAIUTIL_GRIDLIST foreign{};
    // `be` marks a list as in use. This one lives on the stack, outside the pool: the reset must
    // leave it untouched, and the next copy must still fail because no slot was gained.
    foreign.be = 1;
    SlgAIUtil_ResetGridList(&foreign);
    EXPECT_EQ(foreign.be, 1);
    EXPECT_EQ(SlgAIUtil_CopyGridList(five), nullptr);
    SlgAIUtil_ResetGridList(whole);
    EXPECT_NE(SlgAIUtil_CopyGridList(five), nullptr);
    // Index lists come from a pool of their own with five entries: the grid lists are used up
    // again at this point, yet five index lists are still handed out.
    for (int i = 0; i < 5; i++) EXPECT_NE(SlgAIUtil_MakeIndexListFromArea(five, nullptr), nullptr);
    EXPECT_EQ(SlgAIUtil_MakeIndexListFromArea(five, nullptr), nullptr);
    zuFree(five);
    zuFree(four);
}

TEST_F(AI, NearEnemyListGivesFriendsTheirDistanceOthers100) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(1, 1)), mate = AddAIUnit(1, P(8, 8));
    AddUnit(3, P(1, 2));   // objects count for nobody
    SlgAIUtil_MakeNearEnemyDistList(me);
    // A friend's distance stays at 9999 while no enemy is found. The minimum starts at 100, so it
    // does not show the 9999.
    EXPECT_EQ(SlgAIUtil_GetNearEnemyDist(me), 9999);   // no enemy on the field
    EXPECT_EQ(SlgAIUtil_GetMinNearEnemyDist(), 100);
    const int player = AddAIUnit(0, P(1, 4));
    // The list holds the distances of the moment it was made, so it is rebuilt after the player is
    // added. Distances add rows and columns: (1, 1) to (1, 4) is 3, (8, 8) to (1, 4) is 7 + 4 =
    // 11.
    SlgAIUtil_MakeNearEnemyDistList(me);
    EXPECT_EQ(SlgAIUtil_GetNearEnemyDist(me), 3);
    EXPECT_EQ(SlgAIUtil_GetNearEnemyDist(mate), 11);
    EXPECT_EQ(SlgAIUtil_GetNearEnemyDist(player), 100);
    EXPECT_EQ(SlgAIUtil_GetNearEnemyDist(52), 100);
    EXPECT_EQ(SlgAIUtil_GetMinNearEnemyDist(), 3);
}

TEST_F(AI, MarksFromWeightsVetoesAndInstructions) {
    struct Case {
        const char* what;
        // An agent of 0 is a marker: such a case loads a file with the agents at 50 and every
        // criterion at 0. Otherwise the single criterion marks 50 and the agent weight scales it:
        // 50 x 0.5 = 25, 50 x 1.2 = 60.
        int agent, inst_weight;   // inst_weight < 0: no directive
        float marks;
    } cases[] = {
        {"agent 50 halves the average", 50, -1, 25.0f},
        {"agent weight above 100 is not clamped", 120, -1, 60.0f},
        {"all rates 0", 0, -1, 0.0f},
        {"instruction rate 1.0: only the instruction criteria", 50, 100, 50.0f},
        {"instruction rate 0: only the common criteria", 50, 0, 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Move criterion 0 (attribute of a plain cell: 50 x r) alone, and move
        // instruction criterion 2 (the same mark) when a directive is in force.
        std::vector<uint8_t> file = c.agent ? OneCriterion(SLG_AI_EVAL_KIND_MOVE, 0, c.agent, 2, 100)
                                            : FlatWeights(50, 0);
        LoadAI(file);
        const int me = AddAIUnit(1, P(2, 2));
        SlgAIEval_SetWork(me);
        if (c.inst_weight >= 0) {
            SlgAIData_SetFlag(me, 0x1 | 0x4, 1);
            // The weight decides between the two groups of criteria: at 100 the instruction mark
            // of 50 is taken as it is, at 0 the common 50 x 0.5 = 25 remains. The agent weight
            // thus reduces the common side alone.
            SlgAIData_SetInstWeight(me, c.inst_weight);
        }
        SlgAIEvalMoveWork cand{};
        cand.pos = P(2, 3);
        // An old value that must be overwritten: it tells a computed 0.0 from marks that were not
        // written at all.
        cand.eval_head.marks = 7.0f;
        SlgAIEval_CalcMarks(&cand.eval_head, me, SLG_AI_EVAL_KIND_MOVE);
        EXPECT_EQ(cand.eval_head.isEvaluated, 1);
        EXPECT_FLOAT_EQ(cand.eval_head.marks, c.marks);
        SlgAIEval_WorkFree(me);
        UnloadAI();
    }
}

TEST_F(AI, VetoOverridesEveryOtherCriterion) {
    // Magic 9: pure status (second effect type 6), an effect area of four
    // cells, changing nobody's status.
    LoadAI(FlatWeights(100, 50));
    af.magic_area[{9, 1}] = 5;
    aif.efct_type[{9, 1}] = 6;
    const int me = AddAIUnit(1, P(2, 2)), foe = AddAIUnit(0, P(2, 4));
    SlgAIEval_SetWork(me);
    SlgAIEvalMagicWork* cand = static_cast<SlgAIEvalMagicWork*>(zuCalloc(1, sizeof(SlgAIEvalMagicWork)));
    cand->magic_id = 9;
    cand->item_id = 1;
    cand->pos = P(2, 2);
    cand->target_pos = P(2, 4);
    cand->enemy_nums = 1;
    cand->enemy_index[0] = foe;
    // The criterion itself answers with the veto value; SlgAIEval_CalcMarks turns it into marks of
    // 0 and still counts the candidate as evaluated. The other criteria weigh 50 each and would
    // lift the marks above 0, as the later call without the veto shows.
    EXPECT_FLOAT_EQ(EvalMagic_BadStatus(&cand->eval_head, me, 1.0f), SLG_AI_EVAL_VETO);
    SlgAIEval_CalcMarks(&cand->eval_head, me, SLG_AI_EVAL_KIND_MAGIC);
    EXPECT_EQ(cand->eval_head.marks, 0.0f);
    EXPECT_EQ(cand->eval_head.isEvaluated, 1);
    // The same status magic that changes the enemy is scored; a damaging
    // magic (second effect type 2) with nothing to change is not vetoed.
    aif.change_status[foe] = 0x100;
    SlgAIEval_CalcMarks(&cand->eval_head, me, SLG_AI_EVAL_KIND_MAGIC);
    EXPECT_GT(cand->eval_head.marks, 0.0f);
    aif.change_status.clear();
    aif.efct_type[{9, 1}] = 2;
    EXPECT_FLOAT_EQ(EvalMagic_BadStatus(&cand->eval_head, me, 1.0f), 0.0f);
    zuFree(cand);
    SlgAIEval_WorkFree(me);
}

TEST_F(AI, CriteriaEdgeValues) {
    std::vector<mk::AreaShape> shapes = TestShapes();
    // Diamond(2) covers 4 cells at distance 1 and 8 at distance 2, without the centre. Magic 1
    // uses this shape, so one enemy is 100 / 12 = 8.3 per cent of it, which makes the floor of 25
    // visible.
    shapes[6] = mk::Diamond(2);   // 12 cells
    LoadAI(FlatWeights(50, 50), shapes);
    af.magic_area[{1, 1}] = 6;   // magic 1: 12 cells
    af.magic_area[{2, 1}] = 0;   // magic 2: no cells
    aif.efct_type[{1, 0}] = aif.efct_type[{2, 0}] = 2;
    const int me = AddAIUnit(1, P(2, 2)), foe = AddAIUnit(0, P(2, 3)), mate = AddAIUnit(1, P(3, 3));
    SlgAIEval_SetWork(me);
    auto* m = static_cast<SlgAIEvalMagicWork*>(zuCalloc(1, sizeof(SlgAIEvalMagicWork)));
    m->pos = P(2, 2);
    m->target_pos = P(4, 4);
    m->enemy_nums = 1;
    m->enemy_index[0] = foe;
    SlgAIEvalHeader* h = &m->eval_head;
    m->magic_id = 1;
    EXPECT_FLOAT_EQ(EvalMagic_EnemyNumsRate(h, me, 1.0f), 25.0f);   // the share floor, not 100/12
    EXPECT_FLOAT_EQ(EvalMagic_FriendNums(h, me, 1.0f), 100.0f);
    m->magic_id = 2;   // 0 cells: the limits of the formulas
    // With no cells the enemy's share has no upper bound, so even r = 0.5 reaches the ceiling of
    // 100. A rate of 0 still gives 0, and so does having no enemy, checked further down.
    EXPECT_FLOAT_EQ(EvalMagic_EnemyNumsRate(h, me, 0.5f), 100.0f);
    EXPECT_FLOAT_EQ(EvalMagic_EnemyNumsRate(h, me, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(EvalMagic_FriendNums(h, me, 0.5f), 50.0f);
    EXPECT_FLOAT_EQ(EvalMagic_BadStatus(h, me, 1.0f), 0.0f);
    m->friend_nums = 1;
    m->friend_index[0] = mate;
    EXPECT_FLOAT_EQ(EvalMagic_FriendNums(h, me, 0.5f), 0.0f);
    m->enemy_nums = 0;
    EXPECT_FLOAT_EQ(EvalMagic_EnemyNumsRate(h, me, 0.5f), 0.0f);
    zuFree(m);

    SlgAIEvalAttackWork a{};
    a.pos = P(2, 2);
    a.target_nums = 1;
    a.target_index[0] = foe;
    // Direction: front 0, back 100 x r.
    aif.catch_type[foe] = 0;
    EXPECT_FLOAT_EQ(EvalAttack_Dir(&a.eval_head, me, 0.5f), 0.0f);
    aif.catch_type[foe] = 2;
    EXPECT_FLOAT_EQ(EvalAttack_Dir(&a.eval_head, me, 0.5f), 50.0f);
    // The kill criterion fires below 21 per cent only.
    aif.max_hp[foe] = 100;
    aif.avg_damage[foe] = 50;
    // With 100 maximum HP, 21 HP is 21 per cent and does not count while 20 does, although a blow
    // of 50 exceeds both. The kill mark is not scaled: r is 0.5 and the result is 100.
    aif.hp[foe] = 21;
    EXPECT_FLOAT_EQ(EvalAttack_KillEnemy(&a.eval_head, me, 0.5f), 0.0f);
    aif.hp[foe] = 20;
    EXPECT_FLOAT_EQ(EvalAttack_KillEnemy(&a.eval_head, me, 0.5f), 100.0f);
    aif.max_hp[foe] = 0;   // no maximum HP: never a kill, no division
    EXPECT_FLOAT_EQ(EvalAttack_KillEnemy(&a.eval_head, me, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(EvalAttack_RestHPLow(&a.eval_head, me, 0.5f), 0.0f);

    // Move criteria needing the own dummy give 0 without it.
    SlgAIEvalMoveWork mv{};
    mv.pos = P(2, 4);
    mv.move_power = 5;
    // The candidate is complete and only the unit's work goes, so the 0 comes from the absent
    // dummy and not from an empty candidate. Checks that need the work have to stand above this
    // line.
    SlgAIEval_WorkFree(me);
    EXPECT_FLOAT_EQ(EvalMove_Cost(&mv.eval_head, me, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(EvalMove_MoreCost(&mv.eval_head, me, 1.0f), 0.0f);
}

TEST_F(AI, KeepingTheFourBestEqualLowestDoesNotReplace) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(2, 2));
    SlgAIEvalMoveWork mv[4] = {};
    const float marks[4] = {10.0f, 5.7f, 5.2f, 20.0f};
    for (int i = 0; i < 4; i++) {
        mv[i].eval_head.isEvaluated = 1;
        mv[i].eval_head.marks = marks[i];
    }
    int n = 4;
    SlgAIEvalMoveWork add{};
    add.eval_head.isEvaluated = 1;
    add.eval_head.marks = 5.0f;   // equal to the whole-number lowest
    // With `true` the lowest is compared as a whole number: 5.7 and 5.2 both count as 5, and the
    // first of them, index 1, is the one to go. A mark of 5.0 is not above 5 and changes nothing;
    // 5.1 is, and takes the place of 5.7.
    SlgAIEval_KeepCandidate(mv, &n, &add, me, SLG_AI_EVAL_KIND_MOVE, true);
    EXPECT_FLOAT_EQ(mv[1].eval_head.marks, 5.7f);
    add.eval_head.marks = 5.1f;   // above 5: replaces the first lowest
    SlgAIEval_KeepCandidate(mv, &n, &add, me, SLG_AI_EVAL_KIND_MOVE, true);
    EXPECT_FLOAT_EQ(mv[1].eval_head.marks, 5.1f);
    EXPECT_FLOAT_EQ(mv[2].eval_head.marks, 5.2f);
    SlgAIEvalAttackWork at[4] = {};
    for (int i = 0; i < 4; i++) {
        at[i].eval_head.isEvaluated = 1;
        at[i].eval_head.marks = marks[i];
    }
    SlgAIEvalAttackWork add_at{};
    add_at.eval_head.marks = 5.2f;   // equal to the lowest as it is
    // With `false` the exact marks count, so 5.2 at index 2 is the lowest. An equal newcomer would
    // leave the same mark behind; its isEvaluated was left at 0, so the flag in the slot proves
    // that nothing was replaced.
    SlgAIEval_KeepCandidate(at, &n, &add_at, me, SLG_AI_EVAL_KIND_ATTACK, false);
    EXPECT_FLOAT_EQ(at[2].eval_head.marks, 5.2f);
    EXPECT_EQ(at[2].eval_head.isEvaluated, 1);
    add_at.eval_head.marks = 5.3f;
    SlgAIEval_KeepCandidate(at, &n, &add_at, me, SLG_AI_EVAL_KIND_ATTACK, false);
    EXPECT_FLOAT_EQ(at[2].eval_head.marks, 5.3f);
    EXPECT_EQ(n, 4);
}

TEST_F(AI, AgentsSpreadTheirAreaOverFrames) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 5));
    AddAIUnit(0, P(5, 6));
    aif.attack_area[me] = 5;   // the four neighbours
    SlgAIEval_SetWork(me);
    SlgUnit_MoveAreaDispSwitch(me, 1);
    // Three cells, each beside the player: nothing in the first frame, then one a frame.
    SLGGRID_AREAINFO* three = Area({P(5, 5), P(4, 6), P(6, 6)});
    // Both agents keep their progress in these records. Zeroed memory is the state of a fresh
    // start, which is why the second round clears them with memset.
    auto* at = static_cast<SlgAIAttackWork*>(zuCalloc(1, sizeof(SlgAIAttackWork)));
    auto* mv = static_cast<SlgAIMoveWork*>(zuCalloc(1, sizeof(SlgAIMoveWork)));
    std::vector<int> at_counts, mv_counts;
    int at_frames = 0, mv_frames = 0;
    while (!SlgAIAttack_Main(me, at, mv, three) && at_frames < 20) {
        at_frames++;
        at_counts.push_back(at->at_num);
    }
    while (!SlgAIMove_Main(me, mv, three, 5) && mv_frames < 20) {
        mv_frames++;
        mv_counts.push_back(mv->mv_num);
    }
    // A quarter of three cells is 3 / 4 = 0 in whole numbers, hence the empty first frame.
    // Afterwards a share that would be 0 is raised to 1, so one cell is added in each frame.
    EXPECT_EQ(at_counts, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(mv_counts, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(at->work[0].target_index[0], 1);
    EXPECT_EQ(at->work[0].damage[0], 10);
    // Sixteen cells: the attack agent a quarter first, then an eighth; the move agent quarters.
    SLGGRID_AREAINFO* sixteen = Area(Row(1, 0, 8));
    for (SLGGRID_POS p : Row(2, 0, 8)) sixteen->pos[sixteen->pos_nums++] = p;
    std::memset(at, 0, sizeof *at);
    std::memset(mv, 0, sizeof *mv);
    std::vector<int> at_slices, mv_slices;
    for (int f = 0; f < 20 && !SlgAIAttack_Main(me, at, mv, sixteen); f++) at_slices.push_back(at->cpos_now);
    for (int f = 0; f < 20 && !SlgAIMove_Main(me, mv, sixteen, 5); f++) mv_slices.push_back(mv->cpos_now);
    // cpos_now counts the cells handled so far. The attack agent takes 16 / 4 = 4, then 16 / 8 = 2
    // a frame up to 16; the move agent takes 4 each time.
    EXPECT_EQ(at_slices, (std::vector<int>{4, 6, 8, 10, 12, 14, 16}));
    EXPECT_EQ(mv_slices, (std::vector<int>{4, 8, 12, 16}));
    zuFree(three);
    zuFree(sixteen);
    zuFree(at);
    zuFree(mv);
    SlgAIEval_WorkFree(me);
}

TEST_F(AI, UnitsThatProposeNoAttack) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 5));
    AddAIUnit(0, P(5, 6));
    aif.attack_area[me] = 5;
    SLGGRID_AREAINFO* one = Area({P(5, 5)});
    SlgUnit_MoveAreaDispSwitch(me, 1);
    auto* at = static_cast<SlgAIAttackWork*>(zuCalloc(1, sizeof(SlgAIAttackWork)));
    struct Case {
        const char* what;
        // A wait_type of -1 means that nothing is pending, 3 a completed chant. A model of -1
        // leaves the fixture's default in place.
        int model, wait_type;
        bool asleep;
    } cases[] = {
        {"model 261", 261, -1, false},
        {"model 290", 290, -1, false},
        {"chant completed", -1, 3, false},
        {"asleep", -1, -1, true},
        {"an ordinary unit attacks", -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(at, 0, sizeof *at);
        aif.model.clear();
        if (c.model >= 0) aif.model[0] = c.model;
        aif.wait_type = c.wait_type;
        SlgUnit_SetStatus(me, SLG_STATUS_SLEEP, c.asleep ? 1 : 0);
        int frames = 0;
        while (!SlgAIAttack_Main(me, at, nullptr, one) && frames < 10) frames++;
        // The last case is the control: the same board with none of the conditions yields one
        // attack, so the zeros before it come from the condition tested.
        EXPECT_EQ(at->at_num, c.model < 0 && c.wait_type < 0 && !c.asleep ? 1 : 0);
    }
    zuFree(one);
    zuFree(at);
}

// The final choice over hand-made best candidates.
TEST_F(AI, FinalChoiceMarksTiesSkunksChantsAndForcedRunes) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 5)), foe = AddAIUnit(0, P(5, 7));
    // An attack candidate brings its own cell, so choosing it gives a move followed by the attack.
    // Marks of 0.0 lose to waiting, and on equal marks the attack wins over the move as the lower
    // kind.
    struct Case {
        const char* what;
        float attack, skunk, magic, move;   // < 0: none
        int wait_type, forced;
        std::vector<int> actions;
    } cases[] = {
        {"marks 0.0 is never chosen", 0.0f, -1, -1, 0.0f, -1, 0, {SLG_AI_ACTION_WAIT}},
        {"equal marks: the lower kind", 30.0f, -1, -1, 30.0f, -1, 0, {SLG_AI_ACTION_MOVE, SLG_AI_ACTION_ATTACK}},
        {"higher marks win", 30.0f, -1, -1, 40.0f, -1, 0, {SLG_AI_ACTION_MOVE, SLG_AI_ACTION_WAIT}},
        {"a skunk competes when attack and magic offer nothing", -1, 50.0f, -1, 20.0f, -1, 0,
         {SLG_AI_ACTION_MOVE, SLG_AI_ACTION_ATTACK}},
        {"a skunk waits behind an ordinary magic", -1, 50.0f, 10.0f, 20.0f, -1, 0,
         {SLG_AI_ACTION_MOVE, SLG_AI_ACTION_WAIT}},
        {"a skunk of marks 0 is never taken", -1, 0.0f, -1, -1, -1, 0, {SLG_AI_ACTION_WAIT}},
        {"a completed chant with nothing found", -1, -1, -1, -1, 3, 0, {SLG_AI_ACTION_CHANT_CANCEL}},
        {"a completed chant goes on with its magic", -1, -1, 10.0f, -1, 3, 0, {SLG_AI_ACTION_CHANT_CONTINUE}},
        {"a forced rune after a move aims at the move cell", -1, -1, -1, 20.0f, -1, 7,
         {SLG_AI_ACTION_MOVE, SLG_AI_ACTION_RUNE, SLG_AI_ACTION_WAIT}},
        {"a forced rune without a move", -1, -1, -1, -1, -1, 7, {SLG_AI_ACTION_RUNE, SLG_AI_ACTION_WAIT}},
    };
    AI_WORK* w = SlgAI_GetWork();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The work outlives the single case and would carry the previous candidates over; clearing
        // it also sets the count of each list to 0.
        std::memset(static_cast<void*>(w), 0, sizeof *w);
        aif.wait_type = c.wait_type;
        w->magic_id = c.forced;
        if (c.attack >= 0) {
            w->at_work.at_num = 1;
            w->at_work.work[0].eval_head = {1, 0, c.attack};
            w->at_work.work[0].pos = P(5, 6);
            w->at_work.work[0].target_nums = 1;
            w->at_work.work[0].target_index[0] = foe;
        }
        if (c.skunk >= 0) {
            // The skunk has a place of its own and is not counted in at_num, so the choice can
            // hold it back until attack and magic offer nothing.
            w->at_work.skunk_work.eval_head = {1, 1, c.skunk};
            w->at_work.skunk_work.pos = P(5, 6);
            w->at_work.skunk_work.target_nums = 1;
            w->at_work.skunk_work.target_index[0] = foe;
        }
        if (c.magic >= 0) {
            w->mg_work.mg_num = 1;
            w->mg_work.work[0].eval_head = {1, 0, c.magic};
            w->mg_work.work[0].pos = P(5, 5);
            w->mg_work.work[0].target_pos = P(5, 7);
            w->mg_work.work[0].magic_id = 12;
            w->mg_work.work[0].item_id = -1;
            w->mg_work.work[0].dir = 2;
        }
        if (c.move >= 0) {
            w->mv_work.mv_num = 1;
            w->mv_work.work[0].eval_head = {1, 0, c.move};
            w->mv_work.work[0].pos = P(4, 4);
        }
        SLG_AI_RESULT_WORK r{};
        EXPECT_EQ(SlgAI_SetResult(&r, me), 1);
        EXPECT_EQ(std::vector<int>(r.action, r.action + r.action_num), c.actions);
        if (c.forced) {
            EXPECT_EQ(r.sphere_id, 56);
            EXPECT_EQ(r.magic_id, 7);
            // The rune is aimed at the cell where the unit will stand: (4, 4) after the move, its
            // own (5, 5) otherwise.
            EXPECT_EQ(r.attack_gpos, c.move >= 0 ? P(4, 4) : P(5, 5));
        }
        if (c.actions.back() == SLG_AI_ACTION_ATTACK) {
            EXPECT_EQ(r.attack_gpos, P(5, 7));
            EXPECT_EQ(r.move_gpos, P(5, 6));
            EXPECT_GE(r.attack_dir, 0);
        }
        if (c.actions[0] == SLG_AI_ACTION_CHANT_CONTINUE) {
            EXPECT_EQ(r.magic_id, 12);
            EXPECT_EQ(r.magic_dir, 2);
        }
        EXPECT_EQ(r.re_move_gpos, r.move_gpos);
    }
}

TEST_F(AI, ReMoveOnlyWithPowerLeft) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 2));
    aif.skill25[me] = 1;
    SLG_AI_RESULT_WORK r{};
    r.action[0] = SLG_AI_ACTION_MOVE;
    r.action_num = 2;
    r.move_gpos = P(5, 7);   // cost 5, the whole power
    EXPECT_EQ(SlgAI_CheckReMove(&r, me), 0);
    r.move_gpos = P(5, 6);
    // Four cells cost 4 of the power of 5 and leave 1, so the re-move is allowed. The cell stays
    // the same from here on, so that wait type and skill are each tested as the one reason for
    // refusal.
    EXPECT_EQ(SlgAI_CheckReMove(&r, me), 1);
    aif.wait_type = 1;
    EXPECT_EQ(SlgAI_CheckReMove(&r, me), 0);
    aif.wait_type = -1;
    aif.skill25[me] = 0;
    EXPECT_EQ(SlgAI_CheckReMove(&r, me), 0);
}

// Every criterion at 50; the attack agent at 100, the move agent at 10.
std::vector<uint8_t> KeenWeights() {
    // The kinds other than attack and move keep an agent weight of 0. The same criterion marks
    // count ten times as much for an attack as for a move, which favours striking a target in
    // reach.
    const mk::AIWeightCounts counts = mk::FullAIWeightCounts();
    mk::AIWeightSet s = mk::UniformAIWeightSet(1, counts, 0, 50, 0, 0);
    s.pairs[SLG_AI_EVAL_KIND_ATTACK] = {100, 0};
    s.pairs[SLG_AI_EVAL_KIND_MOVE] = {10, 0};
    return mk::AIWeightFile(counts, {s});
}

TEST_F(AI, ComputerUnitClosesInAndStrikes) {
    LoadAI(KeenWeights());
    const int me = AddAIUnit(1, P(5, 2)), foe = AddAIUnit(0, P(5, 6));
    aif.attack_area[me] = 5;
    const int dummies = SlgUnit_GetUnitNums(SLG_UNIT_TYPE_DUMMY);
    SLG_AI_RESULT_WORK r{};
    // Showing the area can leave slots in use by itself. Doing it once before the count keeps them
    // out of the comparison after the turn.
    SlgUnit_MoveAreaDispSwitch(me, 1);
    SlgUnit_MoveAreaDispSwitch(me, 0);
    RunTaskFrame();
    const int slots = UsedSlots();   // what showing the area leaves
    const int frames = Think(&r, me);
    ASSERT_GT(frames, 5);   // spread over frames, never all at once
    EXPECT_EQ(std::vector<int>(r.action, r.action + r.action_num),
              (std::vector<int>{SLG_AI_ACTION_MOVE, SLG_AI_ACTION_ATTACK}));
    EXPECT_EQ(r.attack_gpos, P(5, 6));
    SLGGRID_POS foe_pos{};
    SlgUnit_GetPos(foe, &foe_pos);
    EXPECT_EQ(SlgGrid_GetDist(&r.move_gpos, &foe_pos), 1);
    EXPECT_EQ(r.re_move_gpos, r.move_gpos);
    // The turn gave back its dummies and areas, and the unit's map follows the board again.
    EXPECT_EQ(SlgUnit_GetUnitNums(SLG_UNIT_TYPE_DUMMY), dummies);
    EXPECT_EQ(UsedSlots(), slots);
    EXPECT_EQ(SlgUnit_GetMoveCostAutoUpdateFlag(me), 1);
    // Out of reach with the attack agent weighing nothing: the move alone, no re-check.
    SlgAIData_SetAgentWeight(me, SLG_AI_EVAL_KIND_ATTACK, 0);
    // The weight has a fixed and a random part; both are set to 0 so that the attack agent weighs
    // nothing, whatever is drawn.
    SlgAIData_SetAgentRandWeight(me, SLG_AI_EVAL_KIND_ATTACK, 0);
    // (5, 11) is nine cells from (5, 2). With a power of 5 the unit gets as far as (5, 7) and
    // could strike (5, 8) at most.
    const SLGGRID_POS far = P(5, 11);
    SlgUnit_SetPos(foe, &far);
    r = SLG_AI_RESULT_WORK{};
    ASSERT_GT(Think(&r, me), 0);
    EXPECT_EQ(std::vector<int>(r.action, r.action + r.action_num),
              (std::vector<int>{SLG_AI_ACTION_MOVE, SLG_AI_ACTION_WAIT}));
}

TEST_F(AI, AFailedStartReleasesItsDummiesAndRetries) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 2));
    AddAIUnit(0, P(5, 6));
    const int dummies = SlgUnit_GetUnitNums(SLG_UNIT_TYPE_DUMMY);
    std::vector<SLGGRID_AREAINFO*> held;
    while (SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo()) held.push_back(a);
    SLG_AI_RESULT_WORK r{};
    // Each call tries the start again and fails, so the answer and the step stay at 0. Eight tries
    // would pile up dummies if a failed start kept them.
    for (int f = 0; f < 8; f++) EXPECT_EQ(SlgAI_AIMain(&r, me), 0);
    EXPECT_EQ(SlgAI_GetWork()->step, 0u);
    EXPECT_EQ(SlgUnit_GetUnitNums(SLG_UNIT_TYPE_DUMMY), dummies);
    for (SLGGRID_AREAINFO* a : held) SlgGrid_ResetAreaInfo(a);
    EXPECT_GT(Think(&r, me), 0);
    EXPECT_EQ(SlgUnit_GetUnitNums(SLG_UNIT_TYPE_DUMMY), dummies);
}

TEST_F(AI, AUnitThatCannotActWaitsFacingItsWay) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 2));
    // An enemy right beside the unit would be worth attacking, so the wait is due to the sleep.
    AddAIUnit(0, P(5, 3));
    SlgUnit_SetStatus(me, SLG_STATUS_SLEEP, 1);
    SLG_AI_RESULT_WORK r{};
    EXPECT_EQ(SlgAI_AIMain(&r, me), 1);
    EXPECT_EQ(r.action_num, 1);
    EXPECT_EQ(r.action[0], SLG_AI_ACTION_WAIT);
    EXPECT_EQ(r.wait_dir, SlgUnit_GetDir(me));
    // A chant still running skips the agents.
    SlgUnit_SetStatus(me, SLG_STATUS_SLEEP, 0);
    aif.wait_type = 1;
    r = SLG_AI_RESULT_WORK{};
    EXPECT_GT(Think(&r, me), 0);
    EXPECT_EQ(std::vector<int>(r.action, r.action + r.action_num), (std::vector<int>{SLG_AI_ACTION_CHANT_CONTINUE}));
}

}  // namespace

namespace {

TEST_F(AI, WeightSetFollowsTheFirstChangeConditionThatHolds) {
    const mk::AIWeightCounts counts = mk::FullAIWeightCounts();
    LoadAI(mk::AIWeightFile(counts, {mk::UniformAIWeightSet(1, counts, 10, 10, 10, 0),
                                     mk::UniformAIWeightSet(2, counts, 20, 20, 20, 0),
                                     mk::UniformAIWeightSet(3, counts, 30, 30, 30, 0)}));
    const int me = AddAIUnit(1, P(2, 2), 1);
    // Slot 0 switches to set 2 on condition 5, slot 1 to set 3 on condition 6. Each set's agent
    // weight is ten times its number, which identifies the set in force.
    for (int n = 0; n < 2; n++) {
        SlgAIData_SetWeightDataNoSub(me, n, 2 + n);
        SlgAIData_SetWeightDataChangeType(me, n, 5 + n);
    }
    aif.state[6] = 1;
    SlgAI_SetWeight(me);
    EXPECT_EQ(SlgAIData_GetWeightDataNoNow(me), 3);
    aif.state[5] = 1;   // an earlier condition takes precedence
    SlgAI_SetWeight(me);
    EXPECT_EQ(SlgAIData_GetAgentWeight(me, 0), 20);
    aif.state.clear();   // none holds: the default set comes back
    SlgAI_SetWeight(me);
    EXPECT_EQ(SlgAIData_GetWeightDataNoNow(me), 1);
    EXPECT_EQ(SlgAIData_GetAgentWeight(me, 0), 10);
}

}  // namespace

namespace {

TEST_F(AI, ALoneSphere41TargetOnlyBecomesTheSkunk) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 5)), foe = AddAIUnit(0, P(5, 6));
    aif.attack_area[me] = 5;
    aif.sphere[foe] = 41;
    SlgAIEval_SetWork(me);
    SlgUnit_MoveAreaDispSwitch(me, 1);
    SLGGRID_AREAINFO* cells = Area({P(5, 5), P(4, 6), P(6, 6)});
    // The AI's own work is used here, not a record from the heap, because SlgAI_GetAttackMaxMarks
    // below takes its candidate from there.
    AI_WORK* w = SlgAI_GetWork();
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    for (int f = 0; f < 10 && !SlgAIAttack_Main(me, &w->at_work, &w->mv_work, cells); f++) {
    }
    EXPECT_EQ(w->at_work.at_num, 0);
    EXPECT_EQ(w->at_work.skunk_work.eval_head.isEvaluated, 1);
    EXPECT_EQ(w->at_work.skunk_work.eval_head.isSkunk, 1);
    EXPECT_EQ(w->at_work.skunk_work.target_index[0], foe);
    EXPECT_EQ(SlgAI_GetAttackMaxMarks(), &w->at_work.skunk_work.eval_head);
    zuFree(cells);
    SlgAIEval_WorkFree(me);
}

TEST_F(AI, AnAttackAreaDirectiveKeepsTargetsInsideIt) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 5)), inside = AddAIUnit(0, P(5, 6)), outside = AddAIUnit(0, P(4, 5));
    aif.attack_area[me] = 5;
    SlgAIData_SetFlag(me, 0x20, 1);
    // The directive allows targets within 1 of (5, 7): (5, 6) is 1 away, (4, 5) is 1 + 2 = 3 away.
    const SLGGRID_POS centre = P(5, 7);
    SlgAIData_SetAttackPos(me, &centre);
    SlgAIData_SetAttackArea(me, 1);
    SlgAIEval_SetWork(me);
    SlgUnit_MoveAreaDispSwitch(me, 1);
    SLGGRID_AREAINFO* cells = Area({P(5, 5)});   // the unit's own cell touches both
    AI_WORK* w = SlgAI_GetWork();
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    for (int f = 0; f < 10 && !SlgAIAttack_Main(me, &w->at_work, &w->mv_work, cells); f++) {
    }
    ASSERT_EQ(w->at_work.at_num, 1);
    EXPECT_EQ(w->at_work.work[0].target_index[0], inside);
    // With the flag off the stored centre and range have no effect, and both neighbours become
    // targets. The attack record is cleared as well, so that the agent starts from the first cell
    // again.
    SlgAIData_SetFlag(me, 0x20, 0);
    std::memset(static_cast<void*>(&w->at_work), 0, sizeof w->at_work);
    for (int f = 0; f < 10 && !SlgAIAttack_Main(me, &w->at_work, &w->mv_work, cells); f++) {
    }
    EXPECT_EQ(w->at_work.at_num, 2);
    // The order of the two candidates is left open, so the sum of the target indices is compared
    // instead.
    EXPECT_EQ(w->at_work.work[1].target_index[0] + w->at_work.work[0].target_index[0], inside + outside);
    zuFree(cells);
    SlgAIEval_WorkFree(me);
}

}  // namespace

namespace {

TEST_F(AI, MoveAfterTheActionWithThePowerLeft) {
    LoadAI(KeenWeights());
    // If the unit strikes from (5, 4), moving there costs 2 of its power of 5, and 3 are left for
    // the re-move.
    const int me = AddAIUnit(1, P(5, 2)), foe = AddAIUnit(0, P(5, 5));
    aif.attack_area[me] = 5;
    SlgUnit_MoveAreaDispSwitch(me, 1);
    SlgUnit_MoveAreaDispSwitch(me, 0);
    RunTaskFrame();
    const int slots = UsedSlots(), dummies = SlgUnit_GetUnitNums(SLG_UNIT_TYPE_DUMMY);
    SLG_AI_RESULT_WORK r{};
    const int plain = Think(&r, me);
    ASSERT_GT(plain, 0);
    // With the skill the re-move is planned too: its area, dummy and move agent take frames of their own.
    aif.skill25[me] = 1;
    r = SLG_AI_RESULT_WORK{};
    EXPECT_GE(Think(&r, me), plain + 3);
    ASSERT_EQ(std::vector<int>(r.action, r.action + r.action_num),
              (std::vector<int>{SLG_AI_ACTION_MOVE, SLG_AI_ACTION_ATTACK}));
    EXPECT_EQ(r.attack_gpos, P(5, 5));
    // The re-move starts where the attack was made, with what the move left.
    EXPECT_LE(SlgGrid_GetDist(&r.move_gpos, &r.re_move_gpos),
              SlgUnit_GetMovePower(me) - SlgUnit_GetMoveCostReal(me, &r.move_gpos));
    // The counts from before the first turn still hold after the second, so the extra area and
    // dummy of the re-move were given back too.
    EXPECT_EQ(UsedSlots(), slots);
    EXPECT_EQ(SlgUnit_GetUnitNums(SLG_UNIT_TYPE_DUMMY), dummies);
    (void)foe;
}

TEST_F(AI, AReMoveWithoutAnAreaRecordIsSkipped) {
    LoadAI(KeenWeights());
    const int me = AddAIUnit(1, P(5, 2));
    AddAIUnit(0, P(5, 8));
    // One step is tested by itself, so its surroundings are built by hand: a started AI and a
    // result that already has a move. The area records are taken only after the start, which needs
    // some itself.
    ASSERT_EQ(SlgAI_InitAI(me), 1);
    SLG_AI_RESULT_WORK r{};
    r.move_gpos = r.re_move_gpos = P(5, 3);
    std::vector<SLGGRID_AREAINFO*> held;
    while (SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo()) held.push_back(a);
    EXPECT_EQ(SlgAI_MakeReMoveArea(&r, me), 0);
    EXPECT_EQ(SlgAI_GetWork()->move_area, nullptr);
    for (SLGGRID_AREAINFO* a : held) SlgGrid_ResetAreaInfo(a);
    EXPECT_EQ(r.re_move_gpos, P(5, 3));
    SlgAI_QuitAI(me);
}

}  // namespace

namespace {

TEST_F(AI, DirectiveTargetsByIndexCharacterAndConditions) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(5, 5));
    const int a = AddUnit(0, P(5, 8), 30), b = AddUnit(0, P(8, 5), 31), c = AddUnit(0, P(5, 6), 32);
    // This index is the fallback: it decides while no condition flag is set, and again at the end
    // when both flags are off.
    SlgAIData_SetTargetUnitIndex(me, c);
    EXPECT_EQ(SlgAIData_GetTargetUnit(me), c);
    // Win conditions naming 31 then 30, both three cells away: the lower condition wins.
    aif.check_chara[{0, 1}] = 31;
    aif.check_chara[{0, 2}] = 30;
    aif.check_chara[{0, 3}] = 77;   // nobody on the field
    SlgAIData_SetFlag(me, 0x200, 1);
    EXPECT_EQ(SlgAIData_GetTargetUnit(me), b);
    aif.check_chara[{0, 0}] = 32;
    EXPECT_EQ(SlgAIData_GetTargetUnit(me), c);
    // Lose conditions only without the win flag.
    aif.check_chara[{1, 0}] = 30;
    SlgAIData_SetFlag(me, 0x400, 1);
    EXPECT_EQ(SlgAIData_GetTargetUnit(me), c);
    SlgAIData_SetFlag(me, 0x200, 0);
    EXPECT_EQ(SlgAIData_GetTargetUnit(me), a);
    SlgAIData_SetFlag(me, 0x400, 0);
    aif.check_chara.clear();
    EXPECT_EQ(SlgAIData_GetTargetUnit(me), c);
}

}  // namespace

namespace {

TEST_F(AI, AttackAndMoveCriteriaValues) {
    LoadAI(FlatWeights(50, 50));
    const int me = AddAIUnit(1, P(2, 2)), f1 = AddAIUnit(0, P(2, 5)), f2 = AddAIUnit(0, P(6, 2));
    aif.defense = {{f1, 10}, {f2, 30}};
    aif.hp = {{f1, 40}, {f2, 80}};
    aif.max_hp = {{f1, 100}, {f2, 100}};
    SlgAIEval_SetWork(me);
    SlgAIEvalAttackWork a{};
    a.pos = P(2, 4);
    a.target_nums = 1;
    a.target_index[0] = f1;
    a.damage[0] = 30;
    SlgAIEvalHeader* h = &a.eval_head;
    const float r = 0.5f;
    struct Case {
        const char* what;
        // With r = 0.5: 40 HP against the strongest's 80 is a half, giving 25; after a blow of 30,
        // 10 of 100 HP remain, giving 90 x 0.5 = 45; a counter chance of 30 leaves 70 x 0.5 = 35.
        // Chances beyond 0 to 100 score as the nearer limit.
        std::function<float()> value;
        float want;
    } cases[] = {
        {"damage: the weakest defence scores full", [&] { return EvalAttack_Damage(h, me, r); }, 50.0f},
        {"rest HP against the strongest enemy", [&] { return EvalAttack_RestHP(h, me, r); }, 25.0f},
        {"rest HP after the blow", [&] { return EvalAttack_RestHPLow(h, me, r); }, 45.0f},
        {"counter chance 30", [&] { aif.counter[f1] = 30; return EvalAttack_CounterRate(h, me, r); }, 35.0f},
        {"counter chance above 100", [&] { aif.counter[f1] = 150; return EvalAttack_CounterRate(h, me, r); }, 0.0f},
        {"hit chance 60", [&] { aif.hit[f1] = 60; return EvalAttack_HitRate(h, me, r); }, 30.0f},
        {"hit chance above 100", [&] { aif.hit[f1] = 120; return EvalAttack_HitRate(h, me, r); }, 50.0f},
        {"hit chance below 0", [&] { aif.hit[f1] = -5; return EvalAttack_HitRate(h, me, r); }, 0.0f},
        {"damage: the strongest defence scores 0", [&] { a.target_index[0] = f2; return EvalAttack_Damage(h, me, r); }, 0.0f},
    };
    // The cases change the shared candidate and fixture as they run, so their order counts: the
    // last one turns the target to f2, and a case added after it would be measured against f2.
    for (const Case& c : cases) EXPECT_NEAR(c.value(), c.want, 1e-4) << c.what;

    SlgAIEvalMoveWork m{};
    m.pos = P(2, 4);
    // From (2, 4), f1 at (2, 5) is 1 away and f2 at (6, 2) is 4 + 2 = 6 away. Six equals move
    // power 4 + 2 and is not more, so f2 does not enter the interval. For the far criterion the
    // own cell is 3 from f1: 1 / (3 + 4) x 100 x 0.5 = 7.14.
    m.move_power = 4;
    // The nearest enemy one cell away: (30 - 1) x r x 100/30.
    EXPECT_NEAR(EvalMove_EnemyDistNear(&m.eval_head, me, r), 29 * 0.5f * 3.333333f, 1e-3);
    // Nobody stands more than move power + 2 away: the interval is the start value, 30.
    EXPECT_NEAR(EvalMove_EnemyDistInterval(&m.eval_head, me, r), 0.0f, 1e-4);
    // Nearest enemy from the own cell 3 (+ power 4) against 1 from the candidate.
    EXPECT_NEAR(EvalMove_EnemyDistFar(&m.eval_head, me, r), 1.0f / 7.0f * 100.0f * r, 1e-3);
    SlgAIEval_WorkFree(me);
}

}  // namespace

namespace {

TEST_F(AI, HealingIsVetoedWhenNobodyIsBelowTheRecoverWeight) {
    LoadAI(FlatWeights(60, 50));   // the recover agent weighs 60: heal below 60 per cent
    const int me = AddAIUnit(1, P(2, 2)), mate = AddAIUnit(1, P(2, 3));
    aif.efct_type[{4, 0}] = 3;   // magic 4 heals
    aif.max_hp[mate] = 100;
    auto* rw = static_cast<SlgAIEvalRecoverWork*>(zuCalloc(1, sizeof(SlgAIEvalRecoverWork)));
    rw->magic_id = 4;
    rw->friend_nums = 1;
    rw->friend_index[0] = mate;
    struct Case {
        int hp;
        float want;
    } cases[] = {{60, SLG_AI_EVAL_VETO}, {100, SLG_AI_EVAL_VETO}, {59, 41.0f * 0.5f}};
    // The limit is strict: at 60 per cent nobody needs healing, at 59 the mark is (100 - 59) x 0.5
    // = 20.5. The mark thus grows with the missing HP, not with the distance to the limit.
    for (const Case& c : cases) {
        aif.hp[mate] = c.hp;
        EXPECT_FLOAT_EQ(EvalRecover_RestHPRate(&rw->eval_head, me, 0.5f), c.want) << c.hp;
    }
    // A magic that does not heal is never vetoed here.
    aif.efct_type[{4, 0}] = 5;
    aif.hp[mate] = 100;
    EXPECT_FLOAT_EQ(EvalRecover_RestHPRate(&rw->eval_head, me, 0.5f), 0.0f);
    zuFree(rw);
}

}  // namespace
