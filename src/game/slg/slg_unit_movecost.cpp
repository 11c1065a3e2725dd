/*
 * Prices the step between two neighbouring cells and builds three things on that price: a flood of
 * the cells within a budget, a cost map per unit, and the search for the path a unit walks. A cost
 * map is flooded in one go up to a first level, then a task adds further levels one by one and
 * finally copies the result into the unit's work, where cost lookups and path tracing read it. The
 * walking search does not use that map: the callers set the move mode and motion set first, then
 * it marks blocked cells, tries paths depth first and starts the task that walks the best one.
 * Flood and search keep their context in one module-wide work, so neither may be started again
 * from inside itself.
 */
#include "src/game/slg/slg_unit_movecost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int GRID_CELLS = SLGGRID_NUM * SLGGRID_NUM;
// A jump power of exactly this value ignores height differences; a higher one makes a step
// impossible.
constexpr int JUMP_FLY = 4;
// Marks a cell that is listed in the area but cannot be entered, as distinct from -1, which means
// not accepted so far.
constexpr int COST_BLOCKED = -100;
constexpr int MOVE_TYPE_NORMAL = 0, MOVE_TYPE_TELEPORT = 1, MOVE_TYPE_FLY = 2, MOVE_TYPE_JUMP = 3;
constexpr int MOVE_MODE_BATTLE = 0, MOVE_MODE_EVENT = 1;
constexpr int RIDE_TYPE_OWL = 2;
constexpr int SPOBJ_GATE = 4;
constexpr int COSTMAP_FIRST_LEVEL = 20;
constexpr int COSTMAP_MIN_LEVEL = 22;
constexpr int STEP_MAX = 3;   // no step costs more, so deeper cells add nothing
// A climb of 3 leaves two levels empty before the cell it reaches, so only a
// third empty level in a row shows that the frontier is exhausted.
constexpr int COSTMAP_EMPTY_LEVELS = STEP_MAX;
// Start value of the search's cost and turn maps, and also the result for moves that need no path
// search. It has to fit a signed byte because the maps are filled with memset.
constexpr int SEARCH_NONE = 64;
// The flood keeps remaining budgets and costs in signed bytes.
constexpr int FLOOD_BUDGET_MAX = 127;
constexpr int EVENT_JUMP_MIN = 3;
// Seconds per cell, indexed by the speed argument of an event move.
const float move_speed[5] = {0.3f, 0.25f, 0.2f, 0.15f, 0.1f};

// Indexed by direction, so it gives opposites only while the direction codes run north, south,
// west, east from 0.
const s8 reverse_dir[4] = {SLG_DIR_SOUTH, SLG_DIR_NORTH, SLG_DIR_EAST, SLG_DIR_WEST};

// The cast turns a negative coordinate into a large one, so one comparison covers both ends: -1
// becomes 255 and fails.
inline bool OnGrid(const SLGGRID_POS& p) {
    return static_cast<u8>(p.v) < SLGGRID_NUM && static_cast<u8>(p.h) < SLGGRID_NUM;
}
inline int Index(const SLGGRID_POS& p) { return p.v * SLGGRID_NUM + p.h; }
// The result is not checked against the grid; test it with OnGrid before using it as a map index.
inline SLGGRID_POS Step(const SLGGRID_POS& p, int dir) {
    SLGGRID_POS n;
    SlgGrid_GetDirOffsetPos(&n, &p, dir);
    return n;
}
inline bool Same(const SLGGRID_POS& a, const SLGGRID_POS& b) { return a.v == b.v && a.h == b.h; }

// The module's work: the context of the running flood and the state of the
// walking path search (one of each runs at a time, within one call).
struct MoveCostWork {
    // Filled by FloodSetUp before each flood. A null row means the unit is treated as covering a
    // single cell.
    struct {
        SLGGRID_AREAINFO* area;
        int unit;
        int jump;
        int move_type;
        bool cost_mode;
        const SLGUNIT_AREA* row;
    } flood;
    struct {
        SLGUNIT_WORK* unit;
        SLGGRID_POS goal;
        int limit;
        int jump;
        int size;
        // Direction of the first step to prefer between equal paths, -1 for no preference.
        int record_dir;
    } search;
    // Lowest cost at which the walking search has reached each cell.
    s8 grid_map[GRID_CELLS];
    // Turns of the last accepted arrival at a cell, kept separately for each direction of arrival.
    s8 grid_turn_map[4][GRID_CELLS];
    s8 grid_unit_map[GRID_CELLS];
    // Once set, every level of the recursion returns and the path found last stands.
    int check_end_flag;
};
MoveCostWork mc;

// ---- Movement flood ----

// Whether the flood may enter `n` with `remain` left at `cost`: lists the
// cell on its first visit (blocked ones too, at -100).
bool _make_area_grid_check(const SLGGRID_POS& n, int remain, int cost) {
    // A remainder of 0 still passes, so a cell that uses up the budget exactly is listed;
    // _make_area_main then does not expand it.
    if (remain < 0 || !OnGrid(n)) return false;
    SLGGRID_AREAINFO* a = mc.flood.area;
    s8& e = a->cost_map[Index(n)];
    // The cell was accepted before. Footprint and units do not depend on the route, so they are
    // not tested again and only the cost may drop. Whether a further expansion pays is left to the
    // caller's budget test.
    if (e >= 0) {
        if (cost < e) e = static_cast<s8>(cost);
        return true;
    }
    if (e == COST_BLOCKED) return false;
    const SLGUNIT_AREA* row = mc.flood.row;
    const int cells = row ? row->grid_nums : 1;
    bool blocked = false, measured = false;
    int lo = 0, hi = 0;
    for (int j = 0; j < cells; j++) {
        const SLGGRID_POS f = row ? SLGGRID_POS{static_cast<s8>(n.v + row->gpos[j].v),
                                                static_cast<s8>(n.h + row->gpos[j].h)}
                                  : n;
        // Unusable ground returns before the cell is listed, unlike a cell blocked by a unit,
        // which is listed below.
        if (!SlgGrid_CheckUse(&f)) return false;
        if (mc.flood.jump != JUMP_FLY && mc.flood.move_type == MOVE_TYPE_NORMAL) {
            if (SlgGrid_IsSkyGrid(&f)) return false;
            const int h = SlgGrid_GetHeight(&f);
            if (!measured || h < lo) lo = h;
            if (!measured || h > hi) hi = h;
            measured = true;
        }
        const int u = SlgUnit_GetUnitIndex(&f);
        // In cost mode other units are ignored, so a cost map measures distances straight through
        // them. The moving unit never blocks itself.
        if (mc.flood.move_type == MOVE_TYPE_JUMP || mc.flood.cost_mode || !SlgUnit_IsValidIndex(u) ||
            u == mc.flood.unit)
            continue;
        if (mc.flood.move_type == MOVE_TYPE_FLY && SlgRide_GetRideType(u) != RIDE_TYPE_OWL &&
            SlgUnit_GetSpecialObjType(u) != SPOBJ_GATE)
            continue;
        // Partners that may not be moved aside stop walkers; units of the
        // other side stop everyone.
        if ((mc.flood.move_type != MOVE_TYPE_FLY && !SlgData_IsEnableAway(SlgUnit_GetCharaID(u, 0))) ||
            !SlgUnit_IsPartner(mc.flood.unit, u))
            blocked = true;
    }
    // Every cell of a large footprint must lie within one height level: heights 2 and 3 pass, 2
    // and 4 do not. A single cell has no spread and passes.
    if (measured && hi - lo >= 2) return false;
    // A full list drops the cell from the list, but its cost is still written below.
    if (a->pos_nums < SLGGRID_AREA_POS_MAX) a->pos[a->pos_nums++] = n;
    if (blocked) {
        e = COST_BLOCKED;
        return false;
    }
    e = static_cast<s8>(cost);
    return true;
}

// Depth-first expansion; the depth is bounded by the budget (every step
// costs at least 1).
void _make_area_main(const SLGGRID_POS& p, int remain, int cost, int from) {
    // Holds the largest remaining budget the cell was expanded with. A cell first reached with 3
    // left is expanded again when reached with 5 left, but not with 2.
    s8& best = mc.flood.area->grid_map[Index(p)];
    if (remain <= 0 || best >= remain) return;
    best = static_cast<s8>(remain);
    for (int d = 0; d < 4; d++) {
        // Stepping straight back costs at least 1 and would arrive with less budget than that cell
        // already had.
        if (from >= 0 && d == reverse_dir[from]) continue;
        const int s = SlgUnit_GetMoveCostOneGrid(mc.flood.unit, &p, d, mc.flood.jump, 0);
        if (s < 0) continue;
        const SLGGRID_POS n = Step(p, d);
        if (_make_area_grid_check(n, remain - s, cost + s)) _make_area_main(n, remain - s, cost + s, d);
    }
}

// With a negative index the unit standing on the start cell is used. The context is set up again
// for every added level because other floods may have replaced it between two frames.
void FloodSetUp(int unit_index, SLGGRID_AREAINFO* gwork, const SLGGRID_POS* pos) {
    mc.flood.area = gwork;
    mc.flood.unit = unit_index < 0 ? SlgUnit_GetUnitIndex(pos) : unit_index;
    mc.flood.jump = SlgUnit_GetJumpPower(mc.flood.unit);
    mc.flood.move_type = SlgUnit_GetMoveType(mc.flood.unit);
    mc.flood.cost_mode = gwork->bMoveCostMode;
    mc.flood.row = SlgUnit_GetUnitAreaDataFromIndex(mc.flood.unit);
}

inline bool IsUnitIndex(int u) { return u >= 0 && u < SLGUNIT_MAX; }

}  // namespace

// ---- Move-cost map task ----

int _movecost_func(void* data) {
    auto* cw = static_cast<SLGUNIT_MOVECOST_WORK*>(data);
    if (!cw || !cw->area || cw->cost >= SLGUNIT_MOVECOST_MAX) return 1;
    // Runs levels until one is a multiple of one_cost, then yields for the frame. With one_cost 10
    // the first run adds levels 21 to 30 and the next 31 to 40; with 4 the first run adds 21 to
    // 24.
    for (;;) {
        const int level = cw->cost;
        cw->cost = static_cast<s16>(level + 1);
        SlgGrid_AddMoveCostMap(cw->calc_unit_index, cw->area, &cw->base_gpos, level);
        // An unchanged cell count means this level reached nothing new; a single new cell restarts
        // the count of empty levels.
        if (cw->area->pos_nums != cw->pos_nums) {
            cw->pos_nums = static_cast<s16>(cw->area->pos_nums);
            cw->pos_nums_check = 0;
        } else {
            cw->pos_nums_check++;
        }
        const bool exhausted = cw->pos_nums_check >= COSTMAP_EMPTY_LEVELS;
        // If level 25 adds the last cell, levels 26, 27 and 28 are empty and the build ends at 28.
        // Level 63 ends it in either case.
        if (level >= COSTMAP_MIN_LEVEL && (exhausted || level == SLGUNIT_MOVECOST_MAX - 1)) {
            // Readers use this copy, not the build area. The area stays attached until
            // SlgUnit_MoveCostWorkDestroy frees it.
            std::memcpy(cw->cost_map, cw->area->cost_map, sizeof cw->cost_map);
            return 1;
        }
        if (level % cw->one_cost == 0 || level + 1 >= SLGUNIT_MOVECOST_MAX) return 0;
    }
}

namespace {

// ---- Walking path search ----

bool _movepath_gridcheck(const SLGGRID_POS& n, int count, int dir, int cost, int turns) {
    if (!OnGrid(n)) return false;
    SLGUNIT_WORK* w = mc.search.unit;
    if (mc.search.size == SLG_UNIT_SIZE_NORMAL) {
        if (mc.grid_unit_map[Index(n)]) return false;
    } else {
        // A larger unit must fit with its whole footprint, under the same height rule as in the
        // flood.
        const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaData(mc.search.size);
        if (!row) return false;
        bool measured = false;
        int lo = 0, hi = 0;
        for (int j = 0; j < row->grid_nums; j++) {
            const SLGGRID_POS f = {static_cast<s8>(n.v + row->gpos[j].v), static_cast<s8>(n.h + row->gpos[j].h)};
            if (!OnGrid(f)) return false;
            if (mc.search.jump != JUMP_FLY) {
                if (SlgGrid_IsSkyGrid(&f)) return false;
                const int h = SlgGrid_GetHeight(&f);
                if (!measured || h < lo) lo = h;
                if (!measured || h > hi) hi = h;
                measured = true;
            }
            if (mc.grid_unit_map[Index(f)]) return false;
        }
        if (measured && hi - lo >= 2) return false;
    }
    // Entries up to count are the path now being tried; a later branch overwrites them from its
    // own depth on. Since a step costs at least 1 and the limit is at most 64, count stays within
    // 0..63.
    w->path_table_tmp[count] = n;
    w->dir_table_tmp[count] = static_cast<s8>(dir);
    if (Same(n, mc.search.goal)) {
        const int first_dir = SlgGrid_GetPosDir(&w->gpos, &w->path_table_tmp[0]);
        // A cheaper path wins outright. At equal cost the new path must not be longer and must
        // have fewer turns, or as many turns with the preferred first step. As count is the last
        // index, a new path of 5 cells has count 4 and passes against a kept path of 5.
        const bool replace =
            w->move_cost == -1 || cost < w->move_cost ||
            (cost == w->move_cost && count < w->path_table_nums &&
             (w->turn_count > turns || (w->turn_count == turns && first_dir == mc.search.record_dir)));
        if (replace) {
            std::memcpy(w->path_table, w->path_table_tmp, sizeof(SLGGRID_POS) * (count + 1));
            std::memcpy(w->dir_table, w->dir_table_tmp, count + 1);
            w->path_table_nums = count + 1;
            w->turn_count = turns;
            w->move_cost = cost;
            // The first step counts as a turn, so a straight path has 1 and a path with one bend
            // has 2. Such a path ends the search at once if its first step suits the recorded
            // direction or none is recorded.
            if (turns < 3 && (mc.search.record_dir == -1 || mc.search.record_dir == first_dir)) mc.check_end_flag = 1;
        }
    }
    return true;
}

// Depth-first search; the depth is bounded by the cost limit (at most 64).
void PathSearch(const SLGGRID_POS& p, int count, int cost, int arrival, int turns) {
    SLGUNIT_WORK* w = mc.search.unit;
    // Paths dearer than the best one are dropped, but equally dear ones go on because they may
    // still win on turns.
    if (cost >= mc.search.limit || w->move_cost < cost || mc.check_end_flag || !OnGrid(p)) return;
    // The start cell has no arrival direction (-1) and is not entered in the maps.
    if (arrival >= 0) {
        const int i = Index(p);
        if (cost < mc.grid_map[i]) {
            mc.grid_map[i] = static_cast<s8>(cost);
            mc.grid_turn_map[arrival][i] = static_cast<s8>(turns);
        } else if (cost == mc.grid_map[i]) {
            if (mc.grid_turn_map[arrival][i] < turns) return;
            mc.grid_turn_map[arrival][i] = static_cast<s8>(turns);
        } else {
            return;
        }
    }
    // Directions that lead to the goal are tried first, the axis with the larger distance leading,
    // so a good path is found early and prunes the rest. From (v 5, h 5) to (v 2, h 6) the order
    // is north, east, west, south.
    const int dv = p.v - mc.search.goal.v, dh = p.h - mc.search.goal.h;
    const int row_to = dv > 0 ? SLG_DIR_NORTH : SLG_DIR_SOUTH;
    const int col_to = dh > 0 ? SLG_DIR_WEST : SLG_DIR_EAST;
    int order[4];
    if (std::abs(dv) >= std::abs(dh)) {
        order[0] = row_to, order[1] = col_to, order[2] = reverse_dir[col_to], order[3] = reverse_dir[row_to];
    } else {
        order[0] = col_to, order[1] = row_to, order[2] = reverse_dir[row_to], order[3] = reverse_dir[col_to];
    }
    for (int d : order) {
        if (arrival >= 0 && d == reverse_dir[arrival]) continue;
        const int s = SlgUnit_GetMoveCostOneGrid(w->unit_index, &p, d, mc.search.jump, 0);
        // A step may use up the limit exactly, so a goal at the limit is still found, although
        // nothing is expanded from there.
        if (s < 0 || cost + s > mc.search.limit) continue;
        const int next_turns = d != arrival ? turns + 1 : turns;
        const SLGGRID_POS n = Step(p, d);
        if (_movepath_gridcheck(n, count, d, cost + s, next_turns)) PathSearch(n, count + 1, cost + s, d, next_turns);
        if (mc.check_end_flag) return;
    }
}

// Fills the map that _movepath_gridcheck reads, where nonzero means no entry. An event move asks
// only whether the cell may be used for events; a battle move also looks at the unit standing
// there.
void MarkBlockedCells(int index, int move_mode, int move_type) {
    // Cells past the map's last row or column are never walked on, so no
    // part of a large unit's footprint may reach them either.
    std::memset(mc.grid_unit_map, 1, sizeof mc.grid_unit_map);
    const int nv = std::min(SlgGrid_GetNumsV(), SLGGRID_NUM), nh = std::min(SlgGrid_GetNumsH(), SLGGRID_NUM);
    for (int v = 0; v < nv; v++) {
        for (int h = 0; h < nh; h++) {
            const SLGGRID_POS p = {static_cast<s8>(v), static_cast<s8>(h)};
            s8& block = mc.grid_unit_map[Index(p)];
            if (move_mode == MOVE_MODE_EVENT) {
                block = SlgGrid_CheckUseForEvent(&p) ? 0 : 1;
                continue;
            }
            block = 0;
            const int u = SlgUnit_GetUnitIndex(&p);
            if (SlgUnit_GetSpecialObjType(u) == SPOBJ_GATE || !SlgGrid_CheckUse(&p)) {
                block = 1;
            } else if (SlgUnit_IsValidIndex(u)) {
                // Walkers pass partners that may be moved aside. For the other types a unit in the
                // way matters only if it rides type RIDE_TYPE_OWL and is no partner.
                if (move_type == MOVE_TYPE_NORMAL) {
                    if (u != index)
                        block = (!SlgData_IsEnableAway(SlgUnit_GetCharaID(u, 0)) || !SlgUnit_IsPartner(index, u));
                } else if (SlgRide_GetRideType(u) == RIDE_TYPE_OWL) {
                    block = SlgUnit_IsPartner(index, u) ? 0 : 1;
                }
            }
        }
    }
}

}  // namespace

// ---- Step cost and flood ----

int SlgUnit_GetMoveCostOneGrid(int, const SLGGRID_POS* gpos, int dir, int jump_power, int) {
    // The unnamed unit and ride arguments have no effect: the price depends on the cell, the
    // direction and the jump power. The result is -1 when the step is impossible, otherwise 1 or
    // more, which is what bounds the recursions built on it.
    if (!gpos) return -1;
    const int h = SlgGrid_GetDirHeight(gpos, dir);
    // A height of -100 stands for no passable neighbour, so it must be caught before it is used as
    // a difference.
    if (h == -100) return -1;
    const SLGGRID_POS n = Step(*gpos, dir);
    const int ship = SlgAI_GetShipUnitIndex(&n);
    // A cell holding a displayed ship costs 1, whatever the height or jump power.
    if (ship != -1 && SlgAI_IsShipUnitDispOn(ship)) return 1;
    const int k = SlgGrid_GetGridKind(gpos);
    if (jump_power < JUMP_FLY) {
        if (jump_power <= 0 || k == SLG_MAP_TYPE_NONE || SlgGrid_IsFlyUnitOnly(k) || std::abs(h) > jump_power)
            return -1;
        // Climbing costs its height, while level ground and drops cost 1. With jump power 2 a
        // climb of 2 costs 2, a drop of 2 costs 1, and a climb or drop of 3 is impossible.
        return h > 0 ? h : 1;
    }
    if (jump_power == JUMP_FLY) return k == SLG_MAP_TYPE_NONE ? -1 : 1;
    return -1;
}

// Clears both maps, seeds the start cell with cost 0 and floods from it. A nonzero cost_check lets
// the flood pass through units. The area is returned even when nothing could be flooded.
SLGGRID_AREAINFO* SlgGrid_MakeMoveAreaMain(int unit_index, SLGGRID_AREAINFO* gwork, const SLGGRID_POS* pos,
                                           int move_power, int cost_check) {
    if (!gwork || !pos) return gwork;
    // Set before the checks, so bad input leaves an empty list rather than the previous one.
    gwork->pos_nums = 0;
    // The flood needs the calculation maps and a start on the grid.
    if (move_power < 0 || !gwork->grid_map || !gwork->cost_map || !OnGrid(*pos)) return gwork;
    std::memset(gwork->grid_map, -1, GRID_CELLS);
    std::memset(gwork->cost_map, -1, GRID_CELLS);
    gwork->bMoveArea = 1;
    gwork->bMoveCostMode = cost_check ? 1 : 0;
    gwork->draw_type = SLGGRID_DRAW_TYPE_BRIGHTNESS;
    // Has to follow the assignment of bMoveCostMode, which it copies into the flood context.
    FloodSetUp(unit_index, gwork, pos);
    gwork->size_type = static_cast<s8>(SlgUnit_GetUnitSize(mc.flood.unit));
    gwork->pos[0] = *pos;
    gwork->pos_nums = 1;
    gwork->cost_map[Index(*pos)] = 0;
    // Zero is below every positive budget, so the first call of _make_area_main still expands the
    // start cell.
    gwork->grid_map[Index(*pos)] = 0;
    if (move_power == 0) return gwork;
    _make_area_main(*pos, std::min(move_power, FLOOD_BUDGET_MAX), 0, -1);
    return gwork;
}

SLGGRID_AREAINFO* SlgGrid_MakeMoveCostMap(int unit_index, SLGGRID_AREAINFO* gwork, const SLGGRID_POS* pos,
                                          int move_power) {
    return SlgGrid_MakeMoveAreaMain(unit_index, gwork, pos, move_power, 1);
}

// Raises the budget of an existing flood to move_power without starting over. Levels must be added
// one at a time, since only cells near the frontier are expanded again.
void SlgGrid_AddMoveCostMap(int unit_index, SLGGRID_AREAINFO* gwork, const SLGGRID_POS* pos, int move_power) {
    if (!gwork || !pos || !gwork->grid_map || !gwork->cost_map) return;
    FloodSetUp(unit_index, gwork, pos);
    const int level = std::min(move_power, FLOOD_BUDGET_MAX);
    // Cells appended during this loop were already expanded by the recursion that found them, so
    // the old count is enough.
    const int listed = gwork->pos_nums;
    for (int i = 0; i < listed; i++) {
        const SLGGRID_POS p = gwork->pos[i];
        const int e = gwork->cost_map[Index(p)];
        // One more level can only open a step that uses up the whole remainder, and no step costs
        // more than 3. At level 21 cells of cost 18 and up are expanded again, while one of cost
        // 17 with 4 left has nothing new to reach. Blocked cells are skipped by their negative
        // cost.
        if (e >= 0 && level - e < STEP_MAX + 1) _make_area_main(p, level - e, e, -1);
    }
}

// ---- Move-cost map ----

SLGUNIT_MOVECOST_WORK* SlgUnit_GetMoveCostWork(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    return (w && w->move_work) ? &w->move_work->cost_work : nullptr;
}

// Frees nothing, so a build area still attached must be released first. The base cell (-1, -1)
// matches no cell on the grid, which makes the map count as not built.
void SlgUnit_MoveCostWorkInit(SLGUNIT_MOVECOST_WORK* work) {
    if (!work) return;
    std::memset(static_cast<void*>(work), 0, sizeof *work);
    work->change_flag = 1;
    work->auto_update_flag = 1;
    work->dummy_unit_index = -1;
    work->base_gpos = {-1, -1};
}

int SlgUnit_MoveCostWorkDestroy(void* data) {
    auto* work = static_cast<SLGUNIT_MOVECOST_WORK*>(data);
    if (!work || !work->area) return 1;
    // The calculation maps are detached while the area still exists. Clearing the pointer
    // afterwards makes a second call do nothing, and a build step that finds it null ends.
    SlgGrid_ResetCalcMap(work->area);
    zuFree(work->area);
    work->area = nullptr;
    return 1;
}

// Floods the first 20 levels at once and returns the task that adds the rest. Returns null when
// there is no cost work, when no rebuild is asked for, or when an AI dummy has no unit to borrow
// properties from.
SLGTASK* SlgUnit_MakeMoveCostMap(int unit_index, int one_cost) {
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    if (!cw || !cw->change_flag) return nullptr;
    const int dummy = cw->dummy_unit_index;
    if (SlgUnit_GetUnitType(unit_index) == SLGUNIT_TYPE_AI_DUMMY && !IsUnitIndex(dummy)) {
        cw->change_flag = 0;
        return nullptr;
    }
    // A build still attached (its task was never started) goes first.
    SlgUnit_MoveCostWorkDestroy(cw);
    // This also clears change_flag and zeroes the finished map, so lookups must be held off until
    // the build is done; SlgUnit_CheckMoveCostMap does that while the unit's mcost_task is set.
    std::memset(static_cast<void*>(cw), 0, sizeof *cw);
    cw->dummy_unit_index = static_cast<s16>(dummy);
    cw->auto_update_flag = 1;
    cw->unit_index = static_cast<s16>(unit_index);
    cw->cost = COSTMAP_FIRST_LEVEL;
    // Keeps the divisor of the build step within 1..10: 0 becomes 1 and 25 becomes 10.
    cw->one_cost = static_cast<s16>(one_cost <= 0 ? 1 : (one_cost >= 11 ? 10 : one_cost));
    SlgUnit_GetPos(unit_index, &cw->base_gpos);
    cw->calc_unit_index = static_cast<s16>(IsUnitIndex(dummy) ? dummy : unit_index);
    cw->area = static_cast<SLGGRID_AREAINFO*>(zuMalloc(sizeof(SLGGRID_AREAINFO)));
    std::memset(static_cast<void*>(cw->area), 0, sizeof(SLGGRID_AREAINFO));
    // Must come before the flood, which gives up on an area without calculation maps.
    SlgGrid_AddCalcMap(cw->area);
    SlgGrid_MakeMoveCostMap(cw->calc_unit_index, cw->area, &cw->base_gpos, COSTMAP_FIRST_LEVEL);
    cw->pos_nums_check = 0;
    cw->pos_nums = static_cast<s16>(cw->area->pos_nums);
    cw->cost = COSTMAP_FIRST_LEVEL + 1;
    return SlgTask_AddTaskMain(0, _movecost_func, cw, "_movecost_func");
}

int SlgUnit_CheckMoveCostMap(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    if (!w || !cw || w->mcost_task) return 0;
    // Without a pending change the map is accepted as it is. With one, it still counts as valid if
    // it was built from the unit's present cell with the properties of the unit now wanted.
    if (!cw->change_flag) return 1;
    const int want = IsUnitIndex(cw->dummy_unit_index) ? cw->dummy_unit_index : unit_index;
    return (Same(w->gpos, cw->base_gpos) && cw->calc_unit_index == want) ? 1 : 0;
}

// Returns -2 while the map is not usable and -1 for a bad or unreachable cell; otherwise the cost
// from the cell the map was built from.
s8 SlgUnit_GetMoveCost(int unit_index, const SLGGRID_POS* at_pos) {
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    if (!cw) return -1;
    if (!SlgUnit_CheckMoveCostMap(unit_index)) return -2;
    if (!at_pos || !OnGrid(*at_pos)) return -1;
    return cw->cost_map[Index(*at_pos)];
}

// Traces from the target down to cost 0 and then reverses the result, so the path runs from the
// base cell to the target with both included. Returns the number of cells, -2 without a usable map
// and -1 when the trace cannot go on.
int SlgUnit_GetMovePath(int unit_index, const SLGGRID_POS* at_pos, SLGGRID_POS** dest_gpos_table,
                        s8** dest_cost_table) {
    if (!SlgUnit_CheckMoveCostMap(unit_index)) return -2;
    // Needs no null check: without a cost work the check above has already returned.
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    if (!at_pos || !OnGrid(*at_pos)) return -1;
    const int jump = SlgUnit_GetJumpPower(cw->calc_unit_index);
    SLGGRID_POS cur = *at_pos;
    int c = cw->cost_map[Index(cur)];
    cw->path_gpos[0] = cur;
    cw->path_cost[0] = static_cast<s8>(c);
    int n = 1;
    while (c > 0 && n < SLGUNIT_PATH_MAX) {
        int best = c, found = -1;
        SLGGRID_POS next = cur;
        for (int d = 0; d < 4; d++) {
            const SLGGRID_POS nb = Step(cur, d);
            if (!OnGrid(nb)) continue;
            const int v = cw->cost_map[Index(nb)];
            // Only a strictly lower cost is taken, so the trace cannot circle; among several the
            // lowest wins.
            if (v >= 0 && v < best && SlgUnit_GetMoveCostOneGrid(cw->calc_unit_index, &cur, d, jump, 0) >= 0) {
                best = v;
                found = d;
                next = nb;
            }
        }
        if (found < 0) return -1;
        cw->path_gpos[n] = next;
        cw->path_cost[n] = static_cast<s8>(best);
        n++;
        cur = next;
        c = best;
    }
    for (int i = 0, j = n - 1; i < j; i++, j--) {
        std::swap(cw->path_gpos[i], cw->path_gpos[j]);
        std::swap(cw->path_cost[i], cw->path_cost[j]);
    }
    cw->path_nums = static_cast<s16>(n);
    // The caller gets pointers into the cost work, not copies; the unit's next path trace or map
    // rebuild overwrites them.
    if (dest_gpos_table) *dest_gpos_table = cw->path_gpos;
    if (dest_cost_table) *dest_cost_table = cw->path_cost;
    return n;
}

int SlgUnit_SetMoveCostWorkFlag(int unit_index, int onoff) {
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    if (!cw) return 0;
    cw->change_flag = onoff ? 1 : 0;
    return 1;
}

int SlgUnit_GetMoveCostWorkFlag(int unit_index) {
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    return cw ? cw->change_flag : 0;
}

int SlgUnit_SetMoveCostAutoUpdateFlag(int unit_index, int onoff) {
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    if (!cw) return 0;
    cw->auto_update_flag = onoff ? 1 : 0;
    // Dropping the dummy unit also marks the map for rebuilding and stops a running build.
    if (!onoff) SlgUnit_SetMoveCostWorkDummyUnit(unit_index, -1);
    return 1;
}

int SlgUnit_GetMoveCostAutoUpdateFlag(int unit_index) {
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    return cw ? cw->auto_update_flag : 0;
}

// Changing the dummy makes the old map wrong, so a rebuild is requested and a running build is
// killed. An area left behind is released by the next SlgUnit_MakeMoveCostMap.
void SlgUnit_SetMoveCostWorkDummyUnit(int unit_index, int dummy_unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    SLGUNIT_MOVECOST_WORK* cw = SlgUnit_GetMoveCostWork(unit_index);
    if (!cw) return;
    cw->dummy_unit_index = static_cast<s16>(dummy_unit_index);
    cw->change_flag = 1;
    SlgTask_KillTask(w->mcost_task);
    w->mcost_task = nullptr;
}

// ---- Walking path search ----

int SlgUnit_MoveSetMain(int index, const SLGGRID_POS* at_pos, int cost_limit, float time, int total_time_flag,
                        int is_moveset) {
    // Returns -1 on failure, 0 when the unit is already there, 64 for moves without a path search,
    // otherwise the path's cost. A pure query (is_moveset 0) starts nothing, yet it can still end
    // the unit's running move task and overwrites its path table.
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    SLGUNIT_MOVEWORK* mw = w ? w->move_work : nullptr;
    if (!mw || !at_pos) return -1;
    w->move_cost = SEARCH_NONE;
    w->gpos_bak = w->gpos;
    w->dir_bak = w->dir;
    w->path_table_nums = -1;
    w->turn_count = -1;
    std::memset(mc.grid_map, SEARCH_NONE, sizeof mc.grid_map);
    std::memset(mc.grid_turn_map, SEARCH_NONE, sizeof mc.grid_turn_map);
    std::memset(mc.grid_unit_map, 0, sizeof mc.grid_unit_map);
    mc.check_end_flag = 0;
    const bool event = mw->move_mode == MOVE_MODE_EVENT;
    if (!event) {
        // In battle the goal must be empty or hold the moving unit itself; partners are passed on
        // the way but never stopped on.
        const int u = SlgUnit_GetUnitIndex(at_pos);
        if (u != -1 && u != index) return -1;
    } else if (!SlgGrid_CheckUseForEvent(at_pos)) {
        return -1;
    }
    SlgTask_KillTask(w->move_task);
    w->move_task = nullptr;
    if (Same(w->gpos, *at_pos)) {
        w->move_cost = 0;
        return 0;
    }
    if (is_moveset && !event) SlgSound_CallFootSE(index);
    int move_type = SlgUnit_GetMoveType(index);
    // In events a jumper walks a path like everyone else.
    if (event && move_type == MOVE_TYPE_JUMP) move_type = MOVE_TYPE_NORMAL;
    if (move_type == MOVE_TYPE_TELEPORT) return SEARCH_NONE;
    if (move_type == MOVE_TYPE_JUMP) {
        // A jump has no path, so a query answers with the plain grid distance.
        if (!is_moveset) return SlgGrid_GetDist(&w->gpos, at_pos);
        mw->at_gpos = *at_pos;
        w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _move_jump_func, w, "_move_jump_func");
        return SEARCH_NONE;
    }
    if (move_type != MOVE_TYPE_NORMAL && move_type != MOVE_TYPE_FLY) return SEARCH_NONE;
    MarkBlockedCells(index, mw->move_mode, move_type);
    // The goal already passed the event check, so this matters when it lies outside the rows and
    // columns that were scanned.
    if (event && OnGrid(*at_pos)) mc.grid_unit_map[Index(*at_pos)] = 0;
    int jump = SlgUnit_GetJumpPower(index);
    // Event walks can take height steps of 3 even if the unit's own jump power is lower.
    if (event && jump < EVENT_JUMP_MIN) jump = EVENT_JUMP_MIN;
    mc.search.unit = w;
    mc.search.goal = *at_pos;
    // Paths hold 64 cells and every step costs at least 1.
    mc.search.limit = std::min(cost_limit, SLGUNIT_PATH_MAX);
    mc.search.jump = jump;
    mc.search.size = SlgUnit_GetUnitSize(index);
    mc.search.record_dir = SlgCursor_GetMoveDirRecord();
    PathSearch(w->gpos, 0, 0, -1, 0);
    // The count stays at -1 when the goal was not reached.
    if (w->path_table_nums <= 0) return -1;
    if (!is_moveset) return w->move_cost;
    // Copies the attributes of the path's cells before the walk starts, so they can be written
    // back afterwards.
    std::memset(mw->grid_atr, 0, sizeof mw->grid_atr);
    for (int i = 0; i < w->path_table_nums; i++)
        if (const SLGGRID_ATR* atr = SlgGrid_GetGridAttributeInfo(&w->path_table[i])) mw->grid_atr[i] = *atr;
    mw->at_gpos = *at_pos;
    // The task works with a time per cell: 2 seconds in total over 8 cells give 0.25 each.
    mw->move_time = total_time_flag ? time / static_cast<float>(w->path_table_nums) : time;
    w->move_task = SlgTask_AddTaskMain(SLG_TASK_PRI_MOVE, _move_route_func, w, "_move_route_func");
    SlgTask_SetDestructor(w->move_task, SlgUnit_MoveTaskDestructor);
    mw->work_type = 1;
    return w->move_cost;
}

// A battle walk: the unit's move power is the cost limit and each cell takes 0.2 seconds.
int SlgUnit_MoveSet(int index, const SLGGRID_POS* at_pos) {
    SLGUNIT_MOVEWORK* mw = SlgUnit_GetMoveWork(index);
    if (!mw) return -1;
    mw->move_mode = MOVE_MODE_BATTLE;
    mw->move_type = 2;
    return SlgUnit_MoveSetMain(index, at_pos, SlgUnit_GetMovePower(index), 0.2f, 0, 1);
}

int SlgUnit_EventMoveSet(int index, const SLGGRID_POS* at_pos, int type, int speed) {
    SLGUNIT_MOVEWORK* mw = SlgUnit_GetMoveWork(index);
    if (!mw) return -1;
    mw->move_type = static_cast<s8>(type);
    mw->move_mode = MOVE_MODE_EVENT;
    // A speed outside 0..4 falls back to 0.2 seconds per cell.
    const float step = (speed >= 0 && speed < 5) ? move_speed[speed] : 0.2f;
    return SlgUnit_MoveSetMain(index, at_pos, SLGUNIT_MOVECOST_MAX, step, 0, 1);
}

// Here time covers the whole walk and is divided by the path length once that is known.
int SlgUnit_EventMoveSetByTime(int index, const SLGGRID_POS* at_pos, int type, float time) {
    SLGUNIT_MOVEWORK* mw = SlgUnit_GetMoveWork(index);
    if (!mw) return -1;
    mw->move_type = static_cast<s8>(type);
    mw->move_mode = MOVE_MODE_EVENT;
    return SlgUnit_MoveSetMain(index, at_pos, SLGUNIT_MOVECOST_MAX, time, 1, 1);
}

// Runs the battle search as a query, so units in the way count, unlike in SlgUnit_GetMoveCost. It
// still switches the move work to battle mode and motion set 2.
int SlgUnit_GetMoveCostReal(int unit_index, const SLGGRID_POS* at_pos) {
    SLGUNIT_MOVEWORK* mw = SlgUnit_GetMoveWork(unit_index);
    if (!mw) return -1;
    mw->move_mode = MOVE_MODE_BATTLE;
    mw->move_type = 2;
    return SlgUnit_MoveSetMain(unit_index, at_pos, SlgUnit_GetMovePower(unit_index), 0.2f, 0, 0);
}
