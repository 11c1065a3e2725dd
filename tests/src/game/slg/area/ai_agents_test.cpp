// The magic, recover and grid-change agents: means and passes per agent,
// the chanted magic alone, the aims that are scored or dropped, and the
// cell counts of the grid-change agent.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_ai_eval.h"
#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/slg/area/ai_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

using AIAgents = AIField;

// Effect-area shapes of the tests: 4 holds 3 cells, 2 holds 2, 3 holds 5.
void Shape(int magic, int range_shape, int efct_shape, int flags = 0) {
    // Key 0 holds the shape in which the magic can be aimed and key 1 the shape it strikes. Flags
    // are written only when given, so a second call without them leaves earlier flags in place.
    af.magic_area[{magic, 0}] = range_shape;
    af.magic_area[{magic, 1}] = efct_shape;
    if (flags) af.magic_flag[magic] = flags;
}

// The agent's kind of magic for each of `magics`.
void Kind(int agent, std::initializer_list<int> magics) {
    for (int m : magics) {
        // Agents 1 and 4 look at the same effect slot, so one magic cannot be of both kinds. Agent
        // 2 uses the other slot, which is why a test that changes agents clears efct_type first.
        if (agent == 1) aif.efct_type[{m, 1}] = 2;
        if (agent == 2) aif.efct_type[{m, 0}] = 3;
        if (agent == 4) aif.efct_type[{m, 1}] = 10;
    }
}

// The unit's move area as the unit turn shows it while the AI thinks.
SLGGRID_AREAINFO* ShowMoveArea(int u) {
    // The display is switched on before the area is fetched, and the tests switch it off again
    // with 0 once they are done with the pointer.
    SlgUnit_MoveAreaDispSwitch(u, 1);
    return SlgUnit_GetMoveAreaInfo(u);
}

template <class W>
W* NewWork() {
    // Zeroed memory is what the agents start from, with step 0 and empty lists. The caller frees
    // it with zuFree.
    return static_cast<W*>(zuCalloc(1, sizeof(W)));
}

template <class W, class M>
std::vector<std::pair<int, int>> Passes(const W* w, const M* means, int num) {
    std::vector<std::pair<int, int>> out;   // (pass, large) per means
    for (int i = 0; i < num; i++) out.push_back({means[i].means_id, means[i].large_flg});
    (void)w;
    return out;
}

TEST_F(AIAgents, PassesPerAgentWithinTheCellBudget) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5));
    AddAIUnit(0, P(5, 7));
    SLGGRID_AREAINFO* area = ShowMoveArea(u);
    ASSERT_NE(area, nullptr);
    aif.runes[u] = {101, 102, 103, 104, 105};
    Shape(101, 1, 4);
    Shape(102, 1, 4);
    Shape(103, 1, 2);
    Shape(104, 1, 3, 0x40);   // five cells in four directions: alone
    Shape(105, 1, 2);
    using V = std::vector<std::pair<int, int>>;
    // The first three magics strike 3 + 3 + 2 = 8 cells and share pass 1. The directional one
    // counts 5 * 4 = 20, is marked large and gets pass 2 to itself. The last one opens pass 3.
    const V magic = {{1, 0}, {1, 0}, {1, 0}, {2, 1}, {3, 0}};
    // The recover agent goes back to fill an earlier pass: the last magic joins pass 1, which then
    // holds 3 + 3 + 2 + 2 = 10 cells.
    const V recover = {{1, 0}, {1, 0}, {1, 0}, {2, 1}, {1, 0}};
    // Here pass 1 stops at 3 + 3 = 6 cells, because two more would make 8. The two small magics
    // share pass 2, with the large one in pass 3 between them.
    const V grid = {{1, 0}, {1, 0}, {2, 0}, {3, 1}, {2, 0}};

    aif.efct_type.clear();
    Kind(1, {101, 102, 103, 104, 105});
    auto* mg = NewWork<SlgAIMagicWork>();
    SlgAIUtil_Init();
    SlgAIMagic_MeansList(u, mg, area);
    EXPECT_EQ(Passes(mg, mg->mg_means, mg->mg_means_num), magic);
    // means_max_id is one more than the highest pass number: 4 for three passes, and 3 for the two
    // passes of the recover agent.
    EXPECT_EQ(mg->means_max_id, 4);
    EXPECT_EQ(mg->mg_means[3].area_type, SLG_AI_MTYPE_DIR);

    aif.efct_type.clear();
    Kind(2, {101, 102, 103, 104, 105});
    auto* re = NewWork<SlgAIRecoverWork>();
    SlgAIUtil_Init();
    SlgAIRecover_MeansList(u, re, area);
    EXPECT_EQ(Passes(re, re->re_means, re->re_means_num), recover);
    EXPECT_EQ(re->means_max_id, 3);

    aif.efct_type.clear();
    Kind(4, {101, 102, 103, 104, 105});
    auto* gc = NewWork<SlgAIGridChangeWork>();
    SlgAIUtil_Init();
    SlgAIGridChange_MeansList(u, gc, area);
    EXPECT_EQ(Passes(gc, gc->gc_means, gc->gc_means_num), grid);
    EXPECT_EQ(gc->means_max_id, 4);

    zuFree(mg);
    zuFree(re);
    zuFree(gc);
    SlgUnit_MoveAreaDispSwitch(u, 0);
}

TEST_F(AIAgents, MeansListCapsAtTwelveAndSkipsRepeatsAndBarredMagic) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5));
    SLGGRID_AREAINFO* area = ShowMoveArea(u);
    // The 0 is an empty entry and yields no means. 87 is the one rune in the group that the status
    // set below can bar.
    aif.runes[u] = {87, 0, 201, 202, 203, 204};
    // Pairs of position and item. Item 72 is at two positions to show that a repeat is dropped,
    // and the items at positions 0 and 1 do not appear in the list at all.
    aif.items[u] = {{0, 70}, {1, 71}, {2, 72}, {3, 72}, {4, 73}, {5, 74}, {6, 75}, {7, 76}, {8, 77}, {9, 78}};
    for (int item = 70; item <= 78; item++) aif.item_magic[item] = 230 + item;
    Kind(1, {87, 201, 202, 203, 204});
    for (int item = 70; item <= 78; item++) Kind(1, {230 + item});
    for (int m : {87, 201, 202, 203, 204}) Shape(m, 1, 2);
    for (int item = 70; item <= 78; item++) Shape(230 + item, 1, 2);
    auto* mg = NewWork<SlgAIMagicWork>();

    SlgUnit_GetUnitWork(u)->status->status |= 0x400;   // an element status bars magic 87-91
    SlgAIUtil_Init();
    SlgAIMagic_MeansList(u, mg, area);
    ASSERT_EQ(mg->mg_means_num, 11);   // 4 runes, 7 distinct items of positions 2-9
    EXPECT_EQ(mg->mg_means[0].magic_id, 201);
    EXPECT_EQ(mg->mg_means[4].item_id, 72);
    EXPECT_EQ(mg->mg_means[4].sphere_id, 58);
    EXPECT_EQ(mg->mg_means[4].pos, 2);
    EXPECT_EQ(mg->mg_means[5].item_id, 73);   // 72 again at position 3 is skipped

    // The work is used a second time, so the first list has to be wiped before a new one is built.
    std::memset(mg, 0, sizeof *mg);
    SlgUnit_GetUnitWork(u)->status->status = 0;
    SlgAIUtil_Init();
    SlgAIMagic_MeansList(u, mg, area);
    // Without the status, magic 87 comes back at the head of the list: 5 runes and 7 items make
    // 12.
    EXPECT_EQ(mg->mg_means_num, 12);
    EXPECT_EQ(mg->mg_means[0].magic_id, 87);
    zuFree(mg);
    SlgUnit_MoveAreaDispSwitch(u, 0);
}

// Frames of an agent's main until it answers 1 (at most `cap`).
template <class F>
int Frames(F main, int cap = 100) {
    // The result is the number of calls made, counted from 1. When the cap runs out it is -1, so a
    // test for more than 0 also catches an agent that does not finish.
    for (int f = 1; f <= cap; f++)
        if (main()) return f;
    return -1;
}

TEST_F(AIAgents, MagicAgentScoresAimsWithEnemiesOnly) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5)), foe = AddAIUnit(0, P(2, 5)), mate = AddAIUnit(1, P(8, 5));
    SLGGRID_AREAINFO* area = ShowMoveArea(u);
    // Taken after the move area is shown, so that the area's own use is part of the count. The
    // comparison at the end must come before the area is switched off.
    const int slots = UsedSlots();
    auto* mg = NewWork<SlgAIMagicWork>();
    // No attack magic: step 0, then 2, finished on the next frame with nothing.
    EXPECT_EQ(Frames([&] { return SlgAIMagic_Main(u, mg, nullptr, area); }), 2);
    EXPECT_EQ(mg->mg_num, 0);

    aif.runes[u] = {301};
    Kind(1, {301});
    Shape(301, 1, 1);   // aimed at a neighbour, striking a diamond around it
    // The finished agent keeps its step in the work, so it must be cleared before the agent can
    // run again from step 0.
    std::memset(mg, 0, sizeof *mg);
    SlgAIUtil_Init();
    SlgAIUtil_MakeNearEnemyDistList(u);
    SlgAIEval_SetWork(u);
    ASSERT_GT(Frames([&] { return SlgAIMagic_Main(u, mg, nullptr, area); }), 2);
    ASSERT_GT(mg->mg_num, 0);
    for (int i = 0; i < mg->mg_num; i++) {
        const SlgAIEvalMagicWork& c = mg->work[i];
        // Only one enemy is on the field, so an aim that was kept must have it as the first entry.
        // Aims that reach nobody or only the mate may not appear in the list.
        EXPECT_GE(c.enemy_nums, 1);
        EXPECT_EQ(c.enemy_index[0], foe);
        EXPECT_EQ(c.magic_id, 301);
        // -1 stands for a magic that is not turned to a side.
        EXPECT_EQ(c.dir, -1);
        for (int k = 0; k < c.friend_nums; k++) EXPECT_NE(c.friend_index[k], foe);
        // The aimed cell is measured from the cell where the unit would stand, which need not be
        // its present one.
        EXPECT_LE(SlgGrid_GetDist(&c.target_pos, &c.pos), 1);
    }
    (void)mate;
    SLGGRID_POS own{};
    SlgUnit_GetPos(u, &own);
    EXPECT_EQ(own, P(5, 5));   // the unit is back on its cell
    EXPECT_EQ(UsedSlots(), slots);   // every area returned
    zuFree(mg);
    SlgUnit_MoveAreaDispSwitch(u, 0);
}

TEST_F(AIAgents, DirectionalMagicAimsEachOfFourSides) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5));
    // One enemy stands three cells away on each side, within reach of a line of five.
    for (SLGGRID_POS at : {P(2, 5), P(8, 5), P(5, 2), P(5, 8)}) AddAIUnit(0, at);
    // Must be set before the move area is made. With a single cell to stand on, each side gives
    // exactly one aim, which makes the total of 4 predictable.
    af.move_power[u] = 0;   // the unit stands where it is
    SLGGRID_AREAINFO* area = ShowMoveArea(u);
    aif.runes[u] = {311};
    Kind(1, {311});
    Shape(311, 0, 3, 0x40);   // a line of five, turned to each side
    auto* mg = NewWork<SlgAIMagicWork>();
    SlgAIUtil_Init();
    SlgAIUtil_MakeNearEnemyDistList(u);
    SlgAIEval_SetWork(u);
    ASSERT_GT(Frames([&] { return SlgAIMagic_Main(u, mg, nullptr, area); }), 0);
    ASSERT_EQ(mg->mg_num, 4);
    int dirs = 0;
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(mg->work[i].enemy_nums, 1);
        EXPECT_EQ(mg->work[i].target_pos, P(5, 5));
        // Each direction sets its own bit. Four aims give 0xF only if directions 0 to 3 occur once
        // each, as a repeat would leave a bit clear.
        dirs |= 1 << mg->work[i].dir;
    }
    EXPECT_EQ(dirs, 0xF);
    zuFree(mg);
    SlgUnit_MoveAreaDispSwitch(u, 0);
}

TEST_F(AIAgents, ChantCompletedTriesOnlyTheChantedMagic) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5));
    AddAIUnit(0, P(4, 5));
    SLGGRID_AREAINFO* area = ShowMoveArea(u);
    aif.runes[u] = {301, 302};
    // The two runes count as attack magic as well, so it is the finished chant alone that keeps
    // them off the list. The chanted 303 is not among the unit's runes.
    Kind(1, {301, 302, 303});
    for (int m : {301, 302, 303}) Shape(m, 1, 1);
    aif.wait_type = 3;
    aif.chant_magic = 303;
    SlgUnit_GetUnitWork(u)->chant_rune_id = 9;
    auto* mg = NewWork<SlgAIMagicWork>();
    SlgAIUtil_Init();
    SlgAIMagic_MeansList(u, mg, area);
    ASSERT_EQ(mg->mg_means_num, 1);
    EXPECT_EQ(mg->mg_means[0].magic_id, 303);
    // The sphere id comes from the unit's chant_rune_id, set to 9 above.
    EXPECT_EQ(mg->mg_means[0].sphere_id, 9);
    EXPECT_EQ(mg->means_max_id, 2);
    ASSERT_NE(mg->grid_list[0], nullptr);
    EXPECT_EQ(mg->grid_list[0]->pos_nums, area->pos_nums);   // not thinned
    zuFree(mg);
    SlgUnit_MoveAreaDispSwitch(u, 0);
}

TEST_F(AIAgents, RecoverAndGridChangeDropWhatChangesNothing) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5)), foe = AddAIUnit(0, P(2, 5));
    auto* re = NewWork<SlgAIRecoverWork>();
    SlgAIEvalRecoverWork rc{};
    rc.enemy_nums = 1;
    rc.enemy_index[0] = foe;
    // The entry is handed over directly, without running the agent, so the test sees just the
    // decision to keep or drop it.
    SlgAIRecover_AddEvalWork(re, &rc, u);   // only an enemy in the area: never scored
    EXPECT_EQ(re->re_num, 0);
    EXPECT_EQ(rc.eval_head.isEvaluated, 0);
    // The enemy stays in the entry. One friend, here the unit itself, is enough to have it scored.
    rc.friend_nums = 1;
    rc.friend_index[0] = u;
    SlgAIRecover_AddEvalWork(re, &rc, u);
    EXPECT_EQ(re->re_num, 1);

    auto* gc = NewWork<SlgAIGridChangeWork>();
    SlgAIEvalGridChangeWork g{};
    g.magic_id = 401;
    const int own = 2;
    aif.magic_attr[401] = own;
    g.attribute_nums[own] = 3;   // cells that carry the magic's element already, no enemy
    SlgAIGridChange_AddEvalWork(gc, &g, u);
    EXPECT_EQ(gc->gc_num, 0);
    // One cell of another element is now in the area, so the magic would change something and the
    // entry is kept.
    g.attribute_nums[own + 1] = 1;
    SlgAIGridChange_AddEvalWork(gc, &g, u);
    EXPECT_EQ(gc->gc_num, 1);
    zuFree(re);
    zuFree(gc);
}

TEST_F(AIAgents, RecoverAgentFollowsFriendsAndIgnoresNormalAttackMagic) {
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5)), mate = AddAIUnit(1, P(5, 6));
    AddAIUnit(0, P(1, 1));
    SLGGRID_AREAINFO* area = ShowMoveArea(u);
    const int slots = UsedSlots();
    aif.runes[u] = {501};
    Kind(2, {501});
    Shape(501, 1, 1, 0x80);   // aimed like a normal attack: the recover agent has no such aim
    auto* re = NewWork<SlgAIRecoverWork>();
    SlgAIUtil_Init();
    SlgAIUtil_MakeNearEnemyDistList(u);
    SlgAIEval_SetWork(u);
    ASSERT_GT(Frames([&] { return SlgAIRecover_Main(u, re, nullptr, area); }), 0);
    EXPECT_EQ(re->re_means_num, 1);
    // The magic is listed as a means but gives no aim, so the agent still finishes, with an empty
    // result.
    EXPECT_EQ(re->re_num, 0);

    // The flags are cleared directly because calling Shape with no flags would not remove the old
    // 0x80.
    af.magic_flag.clear();   // the same magic aimed at a cell
    std::memset(re, 0, sizeof *re);
    SlgAIUtil_Init();
    ASSERT_GT(Frames([&] { return SlgAIRecover_Main(u, re, nullptr, area); }), 0);
    ASSERT_GT(re->re_num, 0);
    // The mate stands next to the unit, and the unit may also count as its own friend, so a kept
    // aim must reach at least one of them.
    for (int i = 0; i < re->re_num; i++) EXPECT_GE(re->work[i].friend_nums, 1);
    (void)mate;
    EXPECT_EQ(UsedSlots(), slots);
    zuFree(re);
    SlgUnit_MoveAreaDispSwitch(u, 0);
}

TEST_F(AIAgents, GridChangeCountsOnlyCellsThatTakeAnAttribute) {
    // The map is changed before LoadAI and before the move area is made, so both work with the
    // finished field.
    for (int h = 0; h < 10; h++) Set(3, h, 0, 9);   // row 3: sky
    LoadAI(FlatWeights(50, 50));
    const int u = AddAIUnit(1, P(5, 5));
    AddAIUnit(0, P(0, 0));
    SLGGRID_AREAINFO* area = ShowMoveArea(u);
    const int slots = UsedSlots();
    aif.runes[u] = {601};
    Kind(4, {601});
    Shape(601, 1, 4);   // three in a row from the aimed cell
    auto* gc = NewWork<SlgAIGridChangeWork>();
    SlgAIUtil_Init();
    SlgAIUtil_MakeNearEnemyDistList(u);
    SlgAIEval_SetWork(u);
    ASSERT_GT(Frames([&] { return SlgAIGridChange_Main(u, gc, nullptr, area); }), 0);
    ASSERT_GT(gc->gc_num, 0);
    for (int i = 0; i < gc->gc_num; i++) {
        const SlgAIEvalGridChangeWork& c = gc->work[i];
        int counted = 0;
        for (int a = 0; a < 6; a++) counted += c.attribute_nums[a];
        const int sky = c.target_pos.v == 3 ? 3 : 0;
        // The three cells struck lie in the same row as the aimed cell, so they are either all sky
        // or not sky at all. An aim at row 3 must therefore count 0 cells, and one at another row
        // 3.
        EXPECT_EQ(counted, 3 - sky) << c.target_pos;
    }
    EXPECT_EQ(UsedSlots(), slots);
    zuFree(gc);
    SlgUnit_MoveAreaDispSwitch(u, 0);
}

}  // namespace
