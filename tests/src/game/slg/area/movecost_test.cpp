// Step costs, the movement flood, move-cost maps built level by level by
// their battle task, paths traced down a map, and the walking path search.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <queue>
#include <random>

#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "tests/src/game/slg/area/area_fakes.h"

namespace {

using Move = Field;
using V = std::vector<SLGGRID_POS>;

// Rows are SLGGRID_NUM apart whatever size the loaded map has. 0 and up is the cost to reach the
// cell, -1 means not reached and -100 held by a unit that blocks the way.
s8 Cost(const SLGGRID_AREAINFO* a, int v, int h) { return a->cost_map[v * SLGGRID_NUM + h]; }

// On foot a step costs the height climbed, at least 1: from 0 to 2 costs 2, from 2 down to 0 costs
// 1. The jump value caps the climb, 0 allows no step, 4 means flight, which crosses water and sky
// at cost 1, and anything above 4 is refused.
TEST_F(Move, StepCosts) {
    // Row 1: heights 0 0 2 5, water, sky; (2, 1) has no terrain.
    Set(1, 2, 2);
    Set(1, 3, 5);
    Set(1, 4, 0, SLG_MAP_TYPE_WATER);
    Set(1, 5, 0, SLG_MAP_TYPE_SKY);
    Set(2, 1, 0, SLG_MAP_TYPE_NONE);
    Load();
    struct Case {
        const char* what;
        int v, h, dir, jump, cost;
    } cases[] = {
        {"level ground", 1, 1, SLG_DIR_WEST, 2, 1},
        {"climbing 2 costs 2", 1, 1, SLG_DIR_EAST, 2, 2},
        {"dropping 2 costs 1", 1, 2, SLG_DIR_WEST, 2, 1},
        {"climbing 3 with jump 2", 1, 2, SLG_DIR_EAST, 2, -1},
        {"climbing 3 with jump 3", 1, 2, SLG_DIR_EAST, 3, 3},
        {"jump 0 steps nowhere", 1, 1, SLG_DIR_WEST, 0, -1},
        {"onto water on foot", 1, 3, SLG_DIR_EAST, 3, -1},
        {"onto water flying", 1, 3, SLG_DIR_EAST, 4, 1},
        {"off water on foot", 1, 4, SLG_DIR_WEST, 3, -1},
        {"off water flying onto sky", 1, 4, SLG_DIR_EAST, 4, 1},
        {"leaving a cell without terrain, flying", 2, 1, SLG_DIR_NORTH, 4, -1},
        {"past the grid's edge", 0, 0, SLG_DIR_NORTH, 4, -1},
        {"jump above 4", 1, 1, SLG_DIR_WEST, 5, -1},
    };
    for (const Case& c : cases) {
        const SLGGRID_POS p = P(c.v, c.h);
        EXPECT_EQ(SlgUnit_GetMoveCostOneGrid(0, &p, c.dir, c.jump, 0), c.cost) << c.what;
    }
    // A ship shown on the neighbour: one step, whatever the height; a step
    // off the grid stays impossible.
    af.ship_at[1 * 80 + 3] = 40;
    // Key -80 is the cell (-1, 0), north of the corner. With a ship there, and shown, the refusal
    // below can come from the grid's edge alone.
    af.ship_at[-80] = 40;
    const SLGGRID_POS p = P(1, 2), corner = P(0, 0);
    EXPECT_EQ(SlgUnit_GetMoveCostOneGrid(0, &p, SLG_DIR_EAST, 2, 0), -1);
    af.ship_shown[40] = 1;
    EXPECT_EQ(SlgUnit_GetMoveCostOneGrid(0, &p, SLG_DIR_EAST, 2, 0), 1);
    EXPECT_EQ(SlgUnit_GetMoveCostOneGrid(0, &corner, SLG_DIR_NORTH, 2, 0), -1);
}

TEST_F(Move, MoveAreaMarksBlockingUnitsWhileTheCostMapIgnoresThem) {
    Load();
    const int me = AddUnit(0, P(5, 5));
    AddUnit(1, P(5, 6));                  // enemy
    AddUnit(2, P(4, 5));                  // ally that steps aside
    AddUnit(2, P(6, 5), 30);              // ally that may not be moved aside
    // Keyed by the character id given to AddUnit, not by the unit's index.
    af.no_away[30] = 1;
    const SLGGRID_POS at = P(5, 5);
    SLGGRID_AREAINFO* a = SlgGrid_MakeMoveArea(&at, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pos[0], at);
    EXPECT_EQ(a->bMoveArea, 1);
    EXPECT_EQ(a->draw_type, SLGGRID_DRAW_TYPE_BRIGHTNESS);
    EXPECT_EQ(Cost(a, 5, 6), -100);
    EXPECT_EQ(Cost(a, 6, 5), -100);
    EXPECT_EQ(Cost(a, 4, 5), 1);
    // Up and across, (4, 5), (4, 6), (4, 7), takes exactly the budget of 3; going down to (5, 7)
    // would be the fourth step.
    EXPECT_EQ(Cost(a, 4, 7), 3);
    EXPECT_EQ(Cost(a, 5, 7), -1);   // 4 around the enemy
    EXPECT_EQ(a->grid_map[5 * 80 + 5], 3);
    // Every reached or blocked cell once.
    V cells = Cells(a);
    int listed = 0;
    for (int i = 0; i < SLGGRID_NUM * SLGGRID_NUM; i++) listed += a->cost_map[i] != -1;
    // Blocked cells are listed along with the reached ones, so a reader of the list has to look at
    // the cost map to tell them apart.
    EXPECT_EQ(static_cast<int>(cells.size()), listed);

    SLGGRID_AREAINFO* c = SlgGrid_GetBlankAreaInfo();
    // MakeMoveCostMap fills an area supplied by the caller, so its maps are added first.
    SlgGrid_AddCalcMap(c);
    SlgGrid_MakeMoveCostMap(me, c, &at, 3);
    EXPECT_EQ(c->bMoveCostMode, 1);
    EXPECT_EQ(Cost(c, 5, 6), 1);
    EXPECT_EQ(Cost(c, 6, 5), 1);
    // Straight through the enemy on (5, 6), since this map leaves units out.
    EXPECT_EQ(Cost(c, 5, 8), 3);

    af.jump[me] = 0;
    SLGGRID_AREAINFO* still = SlgGrid_MakeMoveAreaUnit(me, &at, 3);
    EXPECT_EQ(Cells(still), V{at});
}

TEST_F(Move, AnOwlRiderIsStoppedOnlyByOwlRidersAndGates) {
    Load();
    const int me = AddUnit(0, P(5, 5));
    af.move_type[me] = 2;
    AddUnit(1, P(5, 6));                                     // a walking enemy
    SlgUnit_GetUnitWork(AddUnit(1, P(4, 5)))->chara[1].chara_id = 81;   // an owl rider
    SlgUnit_GetUnitWork(AddUnit(0, P(6, 5), 30))->chara[1].chara_id = 82;
    af.no_away[30] = 1;                                      // a partner on an owl
    const int gate = AddUnit(3, P(5, 4));
    SlgUnit_GetUnitWork(gate)->sp_obj_type = 4;
    const SLGGRID_POS at = P(5, 5);
    SLGGRID_AREAINFO* a = SlgGrid_MakeMoveAreaUnit(me, &at, 2);
    EXPECT_EQ(Cost(a, 5, 6), 1);
    EXPECT_EQ(Cost(a, 4, 5), -100);
    // The partner that may not be moved aside stops a walker, as the test above shows, but not an
    // owl rider, although it rides an owl itself.
    EXPECT_EQ(Cost(a, 6, 5), 1);
    EXPECT_EQ(Cost(a, 5, 4), -100);
}

TEST_F(Move, ABigUnitDoesNotStandOnUnevenCells) {
    Set(5, 9, 2);
    Load();
    const int big = AddUnit(0, P(6, 8));
    af.size[big] = 1;
    const SLGGRID_POS at = P(6, 8), goal = P(5, 8);
    SLGGRID_AREAINFO* a = SlgGrid_MakeMoveAreaUnit(big, &at, 2);
    EXPECT_EQ(a->size_type, 1);
    // On (5, 8) the unit would also cover (5, 9), 2 higher than its other cells; on (6, 7) all
    // four cells are level. The flood and the path search have to agree on this.
    EXPECT_EQ(Cost(a, 5, 8), -1);
    EXPECT_EQ(Cost(a, 6, 7), 1);
    EXPECT_EQ(SlgUnit_GetMoveCostReal(big, &goal), -1);
    const SLGGRID_POS west = P(6, 7);
    EXPECT_EQ(SlgUnit_GetMoveCostReal(big, &west), 1);
}

TEST_F(Move, ABigUnitsWalkKeepsItsWholeFootprintOnTheMap) {
    Load();   // 10 rows, 12 columns
    const int big = AddUnit(0, P(7, 9));
    af.size[big] = 1;
    // Enough to reach the refused goals, which are 2 steps away, so the footprint and not the
    // range decides.
    af.move_power[big] = 5;
    const struct {
        SLGGRID_POS goal;
        int cost;
    } cases[] = {
        {P(8, 9), 1},     // its footprint's last row is the map's
        {P(9, 9), -1},    // half of it past the last row
        {P(7, 10), 1},
        {P(7, 11), -1},   // half of it past the last column
    };
    for (const auto& c : cases) EXPECT_EQ(SlgUnit_GetMoveCostReal(big, &c.goal), c.cost) << c.goal;
}

// A fixture on the full 80 by 80 grid, as on the default map of 10 rows and 12 columns level
// ground ends 20 steps from a corner. The sizes are set before the base SetUp runs, so that it
// already sees them.
class CostMap : public Field {
protected:
    void SetUp() override {
        w = h = 80;
        Field::SetUp();
    }
    SLGUNIT_MOVECOST_WORK* Work(int u) { return SlgUnit_GetMoveCostWork(u); }
};

// Follows the cost map of one unit through its life: started by SlgUnit_Exec, finished by its
// task, read while the unit keeps its cell, stale after a move, rebuilt for a dummy unit and
// dropped when automatic builds go off.
TEST_F(CostMap, BuiltTwentyLevelsAtOnceThenEightPerFrameAtMostThreeAtATime) {
    Set(40, 40, 0, SLG_MAP_TYPE_NONE);
    Load();
    const int u[4] = {AddUnit(0, P(0, 0)), AddUnit(0, P(79, 79)), AddUnit(1, P(0, 79)), AddUnit(1, P(79, 0))};
    SlgUnit_Exec();
    EXPECT_EQ(unit_local_work->make_costmap_nums, 3);
    EXPECT_EQ(af.tasks.size(), 3u);
    EXPECT_EQ(SlgUnit_CheckMoveCostMap(u[0]), 0);
    const SLGGRID_POS origin = P(0, 0);
    // -2 says that no valid map exists yet, as distinct from -1 for a cell out of reach.
    EXPECT_EQ(SlgUnit_GetMoveCost(u[0], &origin), -2);
    // The work's cost is the next level to flood, so 21 means that levels 1 to 20 are done.
    EXPECT_EQ(Work(u[0])->cost, 21);
    std::vector<int> levels;
    while (SlgTask_IsRunning(SlgUnit_GetUnitWork(u[0])->mcost_task) && levels.size() < 10) {
        RunTaskFrame();
        levels.push_back(Work(u[0])->cost);
    }
    // Frames end after levels 24, 32, 40, 48, 56; the last one reaches 63.
    EXPECT_EQ(levels, (std::vector<int>{25, 33, 41, 49, 57, 64}));
    EXPECT_EQ(Work(u[0])->area, nullptr);
    SlgUnit_Exec();   // handles cleared, the fourth build starts
    EXPECT_EQ(SlgUnit_GetUnitWork(u[0])->mcost_task, nullptr);
    EXPECT_EQ(unit_local_work->make_costmap_nums, 1);
    ASSERT_EQ(SlgUnit_CheckMoveCostMap(u[0]), 1);
    const struct {
        SLGGRID_POS at;
        int cost;
    } cases[] = {{P(0, 0), 0}, {P(10, 10), 20}, {P(0, 63), 63}, {P(0, 64), -1}, {P(40, 40), -1}, {P(80, 0), -1}};
    for (const auto& c : cases) EXPECT_EQ(SlgUnit_GetMoveCost(u[0], &c.at), c.cost) << c.at;

    SLGGRID_POS* path = nullptr;
    s8* costs = nullptr;
    const SLGGRID_POS goal = P(3, 4), own = P(0, 0), none = P(40, 40);
    // The path counts the start cell, so 3 + 4 = 7 steps give 8 entries, and the costs rise from 0
    // to 7.
    ASSERT_EQ(SlgUnit_GetMovePath(u[0], &goal, &path, &costs), 8);
    EXPECT_EQ(path[0], own);
    EXPECT_EQ(path[7], goal);
    for (int i = 0; i < 8; i++) EXPECT_EQ(costs[i], i);
    EXPECT_EQ(SlgUnit_GetMovePath(u[0], &own, &path, &costs), 1);
    EXPECT_EQ(costs[0], 0);
    // A cell out of reach also returns 1 entry, like the unit's own cell; just the cost, -1 or 0,
    // tells them apart.
    EXPECT_EQ(SlgUnit_GetMovePath(u[0], &none, &path, &costs), 1);
    EXPECT_EQ(costs[0], -1);

    // Moved away the map is stale; back on its cell it reads again.
    const SLGGRID_POS away = P(1, 0);
    SlgUnit_SetPos(u[0], &away);
    EXPECT_EQ(SlgUnit_GetMoveCost(u[0], &goal), -2);
    SlgUnit_SetPos(u[0], &own);
    EXPECT_EQ(SlgUnit_GetMoveCost(u[0], &goal), 7);
    SlgUnit_SetMoveCostWorkDummyUnit(u[0], u[1]);
    // The map was built for the unit itself, so naming a dummy makes it stale until the next
    // build.
    EXPECT_EQ(SlgUnit_GetMovePath(u[0], &goal, &path, &costs), -2);
    // Switching automatic builds off drops the dummy and the running build.
    SlgUnit_Exec();
    SLGTASK* running = SlgUnit_GetUnitWork(u[0])->mcost_task;
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(Work(u[0])->calc_unit_index, u[1]);
    SlgUnit_SetMoveCostAutoUpdateFlag(u[0], 0);
    EXPECT_FALSE(SlgTask_IsRunning(running));
    EXPECT_EQ(Work(u[0])->area, nullptr);
    EXPECT_EQ(Work(u[0])->dummy_unit_index, -1);
    EXPECT_EQ(SlgUnit_GetMoveCostAutoUpdateFlag(u[0]), 0);
    EXPECT_EQ(SlgUnit_GetMoveCostWorkFlag(u[0]), 1);
}

TEST_F(CostMap, AHugeBudgetFloodsAsFarAsTheSignedByteMapsHold) {
    Load();
    const int u = AddUnit(0, P(0, 0));
    const SLGGRID_POS at = P(0, 0);
    SLGGRID_AREAINFO* a = SlgGrid_MakeMoveAreaUnit(u, &at, 1000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->cost_map[40 * 80 + 79], 119);
    EXPECT_EQ(a->cost_map[79 * 80 + 48], 127);
    // Costs are signed bytes with 127 as the highest: (79, 48) is 79 + 48 = 127 steps away, and
    // the 128 of the next cell no longer fits, so it stays -1.
    EXPECT_EQ(a->cost_map[79 * 80 + 49], -1);
}

TEST_F(Move, ABuildThatFindsNothingNewStillRunsLevels21To23) {
    Load();
    const int u = AddUnit(0, P(0, 0));
    const int dummy = AddUnit(4, P(9, 9));
    SLGTASK* t = SlgUnit_MakeMoveCostMap(u, 8);
    ASSERT_NE(t, nullptr);
    RunTaskFrame();
    EXPECT_FALSE(SlgTask_IsRunning(t));
    // The first 20 levels already reach (9, 11), 9 + 11 = 20 steps off. Levels 21 to 23 add
    // nothing and the build ends with 24 as the next level. A step costs 3 at most, so after three
    // empty levels in a row nothing further can turn up.
    EXPECT_EQ(SlgUnit_GetMoveCostWork(u)->cost, 24);
    EXPECT_EQ(SlgUnit_GetMoveCostWork(u)->cost_map[9 * 80 + 11], 20);
    SlgUnit_MoveCostWorkDestroy(SlgUnit_GetMoveCostWork(u));
    // An AI dummy without a unit to stand for builds nothing.
    EXPECT_EQ(SlgUnit_MakeMoveCostMap(dummy, 8), nullptr);
    EXPECT_EQ(SlgUnit_GetMoveCostWorkFlag(dummy), 0);
    EXPECT_EQ(SlgUnit_MakeMoveCostMap(u, 8), nullptr);   // nothing changed
}

// A climb of 3 leaves two cost levels without a new cell; the build goes on
// past them to the cells above.
TEST_F(CostMap, AClimbOfThreeAfterLevel20IsReached) {
    for (int v = 1; v < h; v++)
        for (int c = 0; c < w; c++) Set(v, c, 0, SLG_MAP_TYPE_NONE);
    // Row 0 is the one corridor left, level up to (0, 21) and 3 higher from (0, 22) on. The climb
    // goes from cost 21 to 24 and leaves levels 22 and 23 empty, so a build that stopped at the
    // first empty level would lose the rest of the row.
    for (int c = 22; c < w; c++) Set(0, c, 3);
    Load();
    const int u = AddUnit(0, P(0, 0));
    af.jump[u] = 3;
    SLGTASK* t = SlgUnit_MakeMoveCostMap(u, 8);
    ASSERT_NE(t, nullptr);
    while (SlgTask_IsRunning(t)) RunTaskFrame();
    ASSERT_EQ(SlgUnit_CheckMoveCostMap(u), 1);
    const SLGGRID_POS below = P(0, 21), above = P(0, 22), further = P(0, 30);
    EXPECT_EQ(SlgUnit_GetMoveCost(u, &below), 21);
    EXPECT_EQ(SlgUnit_GetMoveCost(u, &above), 24);
    EXPECT_EQ(SlgUnit_GetMoveCost(u, &further), 32);
    SlgUnit_MoveCostWorkDestroy(SlgUnit_GetMoveCostWork(u));
}

// Least costs from `from` by a least-cost-first search over the same step
// and entry rules as the flood (a one-cell walker or flier, units ignored).
std::vector<int> LeastCosts(int unit, SLGGRID_POS from, int jump) {
    constexpr int N = SLGGRID_NUM * SLGGRID_NUM;
    std::vector<int> d(N, INT_MAX);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> q;
    d[from.v * SLGGRID_NUM + from.h] = 0;
    q.push({0, from.v * SLGGRID_NUM + from.h});
    while (!q.empty()) {
        // Copied, since pop destroys the top entry.
        const auto [c, i] = q.top();
        q.pop();
        // A cell is queued again each time its cost falls, so older, dearer entries are skipped
        // here.
        if (c > d[i]) continue;
        const SLGGRID_POS p = P(i / SLGGRID_NUM, i % SLGGRID_NUM);
        for (int dir = 0; dir < 4; dir++) {
            const int s = SlgUnit_GetMoveCostOneGrid(unit, &p, dir, jump, 0);
            if (s < 0) continue;
            SLGGRID_POS n;
            SlgGrid_GetDirOffsetPos(&n, &p, dir);
            if (n.v < 0 || n.v >= SLGGRID_NUM || n.h < 0 || n.h >= SLGGRID_NUM) continue;
            // Entry rules on top of the step cost: the cell must be in use, and sky is open only
            // to jump 4, the fliers.
            if (!SlgGrid_CheckUse(&n) || (jump != 4 && SlgGrid_IsSkyGrid(&n))) continue;
            const int j = n.v * SLGGRID_NUM + n.h;
            if (c + s < d[j]) {
                d[j] = c + s;
                q.push({c + s, j});
            }
        }
    }
    return d;
}

// Random grids, from a random cell: the finished map holds each cell's least
// cost up to level 63 and -1 past it or where nothing reaches. Half are open
// terrain of earth, water and sky with climbs of 0 to 3; half are winding
// paths of earth through cells without terrain, where one climb of 3 leaves
// two cost levels without a new cell.
TEST_F(CostMap, MatchesALeastCostSearchOnRandomGrids) {
    // The seed is fixed and mt19937 yields the same numbers everywhere, so a failing round comes
    // up again on the next run.
    std::mt19937 rng(146);
    auto roll = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int u = -1, long_builds = 0;
    for (int round = 0; round < 200; round++) {
        SCOPED_TRACE(round);
        SLGGRID_POS start = P(roll(80), roll(80));
        if (round % 2 == 0) {
            const int open = 45 + roll(40);
            for (int v = 0; v < h; v++)
                for (int c = 0; c < w; c++) {
                    // With open at 60, rolls 0 to 59 give earth, 60 to 69 water, 70 to 73 sky and
                    // the rest no terrain; open is 84 at most, so each kind keeps a share.
                    const int r = roll(100);
                    const int kind = r < open ? 1 : r < open + 10 ? SLG_MAP_TYPE_WATER
                                                : r < open + 14 ? SLG_MAP_TYPE_SKY : SLG_MAP_TYPE_NONE;
                    Set(v, c, roll(4), kind);
                }
            // The start cell may have been rolled as water or without terrain, which a walker
            // couldn't leave.
            Set(start.v, start.h, 0, 1);
        } else {
            for (int v = 0; v < h; v++)
                for (int c = 0; c < w; c++) Set(v, c, 0, SLG_MAP_TYPE_NONE);
            for (int path = 0; path < 3; path++) {
                SLGGRID_POS p = start;
                int height = 0;
                Set(p.v, p.h, height, 1);
                for (int step = 0; step < 60; step++) {
                    SLGGRID_POS n;
                    SlgGrid_GetDirOffsetPos(&n, &p, roll(4));
                    if (n.v < 0 || n.v >= h || n.h < 0 || n.h >= w) continue;
                    height = std::max(0, height + roll(7) - 3);
                    Set(n.v, n.h, height, 1);
                    p = n;
                }
            }
        }
        Load();
        if (u < 0) u = AddUnit(0, start);
        const int jump = 1 + roll(4);
        af.jump[u] = jump;
        SlgUnit_SetPos(u, &start);
        SLGTASK* t = SlgUnit_MakeMoveCostMap(u, 8);
        ASSERT_NE(t, nullptr);
        while (SlgTask_IsRunning(t)) RunTaskFrame();
        ASSERT_EQ(SlgUnit_CheckMoveCostMap(u), 1);
        const std::vector<int> least = LeastCosts(u, start, jump);
        int far = 0;
        for (int i = 0; i < SLGGRID_NUM * SLGGRID_NUM; i++) {
            // A build ends at level 63, so a dearer cell must read -1 like an unreachable one.
            const int want = least[static_cast<size_t>(i)] <= 63 ? least[static_cast<size_t>(i)] : -1;
            far = std::max(far, want);
            ASSERT_EQ(Work(u)->cost_map[i], want)
                << "jump " << jump << " from " << start << " at " << P(i / SLGGRID_NUM, i % SLGGRID_NUM);
        }
        // Level 24 is where the first task frame ends, so this counts the builds that had to go on
        // into later frames.
        long_builds += far > 24;
        SlgUnit_MoveCostWorkDestroy(Work(u));
    }
    EXPECT_GT(long_builds, 60) << "the grids reach past the first levels";
}

// The search leaves the steps in path_table without the start cell. The first step counts as a
// turn, so north then east gives 2 although the path bends once.
TEST_F(Move, PathSearchPrefersFewTurnsThenTheCursorsFirstDirection) {
    Load();
    const int me = AddUnit(0, P(5, 5));
    struct Case {
        int record;
        SLGGRID_POS goal;
        V path;
        int turns;
    } cases[] = {
        {-1, P(4, 6), {P(4, 5), P(4, 6)}, 2},
        {SLG_DIR_EAST, P(4, 6), {P(5, 6), P(4, 6)}, 2},
        // The first path found turns at every step; one with two turns wins.
        {-1, P(3, 7), {P(4, 5), P(3, 5), P(3, 6), P(3, 7)}, 2},
        {SLG_DIR_EAST, P(3, 7), {P(5, 6), P(5, 7), P(4, 7), P(3, 7)}, 2},
    };
    for (const Case& c : cases) {
        af.record_dir = c.record;
        EXPECT_EQ(SlgUnit_GetMoveCostReal(me, &c.goal), static_cast<int>(c.path.size())) << c.goal;
        const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me);
        EXPECT_EQ(V(w->path_table, w->path_table + w->path_table_nums), c.path) << c.goal << " " << c.record;
        EXPECT_EQ(w->turn_count, c.turns);
    }
    EXPECT_TRUE(af.tasks.empty());
    EXPECT_EQ(af.foot_se, 0);
}

TEST_F(Move, BattleMoveStartsTheWalkWithThePathsAttributes) {
    Load();
    const int me = AddUnit(0, P(5, 5));
    const SLGGRID_POS goal = P(5, 7), own = P(5, 5), mid = P(5, 6);
    SlgGrid_GetGridAttributeInfo(&mid)->type = 3;
    EXPECT_EQ(SlgUnit_MoveSet(me, &own), 0);
    EXPECT_TRUE(af.tasks.empty());
    EXPECT_EQ(SlgUnit_MoveSet(me, &goal), 2);
    ASSERT_EQ(af.tasks.size(), 1u);
    EXPECT_EQ(af.tasks[0].priority, 4096);
    EXPECT_EQ(af.tasks[0].name, "_move_route_func");
    EXPECT_EQ(af.foot_se, 1);
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me);
    EXPECT_EQ(w->move_task, reinterpret_cast<SLGTASK*>(&af.tasks[0]));
    // Entry 0 belongs to the first step, (5, 6), not to the start cell.
    EXPECT_EQ(w->move_work->grid_atr[0].type, 3);
    EXPECT_EQ(w->move_work->at_gpos, goal);
    EXPECT_FLOAT_EQ(w->move_work->move_time, 0.2f);
    EXPECT_EQ(w->move_work->work_type, 1);
    // A new search kills the running walk.
    EXPECT_EQ(SlgUnit_GetMoveCostReal(me, &goal), 2);
    EXPECT_FALSE(af.tasks[0].alive);
    // A goal held by another unit, or out of reach.
    AddUnit(1, P(6, 7));
    const SLGGRID_POS held = P(6, 7), far = P(5, 11);
    EXPECT_EQ(SlgUnit_MoveSet(me, &held), -1);
    EXPECT_EQ(SlgUnit_MoveSet(me, &far), -1);
    EXPECT_EQ(w->path_table_nums, -1);
}

TEST_F(Move, UnitsThatDoNotWalk) {
    Load();
    const int me = AddUnit(0, P(5, 5));
    const SLGGRID_POS goal = P(2, 1);
    // Move types 1 and 3 both make MoveSet return 64 instead of a cost, but just type 3 starts a
    // task here; its measured cost is |5 - 2| + |5 - 1| = 7.
    af.move_type[me] = 1;
    EXPECT_EQ(SlgUnit_MoveSet(me, &goal), 64);
    af.move_type[me] = 3;   // warps: measured by grid distance
    EXPECT_EQ(SlgUnit_GetMoveCostReal(me, &goal), 7);
    EXPECT_TRUE(af.tasks.empty());
    EXPECT_EQ(SlgUnit_MoveSet(me, &goal), 64);
    ASSERT_EQ(af.tasks.size(), 1u);
    EXPECT_EQ(af.tasks[0].name, "_move_jump_func");
    EXPECT_EQ(SlgUnit_GetMoveWork(me)->at_gpos, goal);
    // An event move walks the warping character.
    EXPECT_EQ(SlgUnit_EventMoveSet(me, &goal, 0, 3), 7);
    EXPECT_FLOAT_EQ(SlgUnit_GetMoveWork(me)->move_time, 0.15f);
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me);
    SLGUNIT_MOVEWORK* mw = w->move_work;
    w->move_work = nullptr;
    EXPECT_EQ(SlgUnit_MoveSet(me, &goal), -1);
    EXPECT_EQ(SlgUnit_GetMoveCost(me, &goal), -1);
    w->move_work = mw;
}

TEST_F(Move, EventMovesPassUnitsAndClimbThree) {
    // Column 3 is a wall 3 high and enemies fill column 2, so there is no way round. The event
    // move ignores both the enemies and the unit's jump of 1: one level step, a climb of 3 and a
    // drop for 1 make 5.
    for (int v = 0; v < h; v++) Set(v, 3, 3);
    Set(0, 9, 0, SLG_MAP_TYPE_NONE);
    Load();
    const int me = AddUnit(0, P(5, 1));
    af.jump[me] = 1;
    for (int v = 0; v < h; v++) AddUnit(1, P(v, 2));
    const SLGGRID_POS goal = P(5, 4), nowhere = P(0, 9);
    EXPECT_EQ(SlgUnit_MoveSet(me, &goal), -1);
    EXPECT_EQ(SlgUnit_EventMoveSetByTime(me, &goal, 1, 0.9f), 5);
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(me);
    EXPECT_EQ(V(w->path_table, w->path_table + w->path_table_nums), (V{P(5, 2), P(5, 3), P(5, 4)}));
    // The 0.9 passed in is for the whole walk and is split over its 3 cells, 0.3 each.
    EXPECT_FLOAT_EQ(w->move_work->move_time, 0.3f);
    EXPECT_EQ(w->move_work->move_type, 1);
    EXPECT_EQ(af.foot_se, 1);   // the battle move's only
    EXPECT_EQ(SlgUnit_EventMoveSet(me, &nowhere, 0, 9), -1);
}

}  // namespace
