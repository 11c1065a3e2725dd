// Move-cost maps and path search: the step cost between neighbouring cells,
// the movement flood that fills move areas and cost maps, each unit's
// move-cost map built a few cost levels per frame by a battle task, paths
// traced down that map, and the walking path search that starts a move.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_task.h"

constexpr int SLGUNIT_PATH_MAX = 64;
constexpr int SLGUNIT_MOVECOST_MAX = 64;   // cost levels 0..63

struct _SLGUNIT_MOVECOST_WORK {
    s16 unit_index;
    s16 dummy_unit_index;   // 0..78: built with that unit's properties
    s16 calc_unit_index;    // the unit whose properties built the map
    s8 change_flag;         // 1: must be rebuilt
    s8 auto_update_flag;    // 1: the unit layer rebuilds it by itself
    s16 cost;               // next cost level to add
    s16 one_cost;           // levels per frame batch, 1..10
    SLGGRID_POS base_gpos;
    SLGGRID_POS at_gpos;
    s16 pos_nums;
    s16 pos_nums_check;     // levels in a row that added no cell
    SLGGRID_AREAINFO* area;   // build area, only while a build runs
    SLGGRID_MAP cost_map;     // -1 unreachable
    SLGGRID_POS path_gpos[SLGUNIT_PATH_MAX];
    s8 path_cost[SLGUNIT_PATH_MAX];
    s16 path_nums;
};
typedef _SLGUNIT_MOVECOST_WORK SLGUNIT_MOVECOST_WORK;

// Step cost and flood.
int SlgUnit_GetMoveCostOneGrid(int unit_index, const SLGGRID_POS* gpos, int dir, int jump_power, int ride_type);
SLGGRID_AREAINFO* SlgGrid_MakeMoveAreaMain(int unit_index, SLGGRID_AREAINFO* gwork, const SLGGRID_POS* pos,
                                           int move_power, int cost_check);
SLGGRID_AREAINFO* SlgGrid_MakeMoveCostMap(int unit_index, SLGGRID_AREAINFO* gwork, const SLGGRID_POS* pos,
                                          int move_power);
void SlgGrid_AddMoveCostMap(int unit_index, SLGGRID_AREAINFO* gwork, const SLGGRID_POS* pos, int move_power);

// Move-cost map.
SLGTASK* SlgUnit_MakeMoveCostMap(int unit_index, int one_cost);
// The build task's step (data: the cost work): one frame's batch of levels;
// 1 once the map is complete and copied into the cost work.
int _movecost_func(void* data);
int SlgUnit_CheckMoveCostMap(int unit_index);
s8 SlgUnit_GetMoveCost(int unit_index, const SLGGRID_POS* at_pos);
int SlgUnit_GetMovePath(int unit_index, const SLGGRID_POS* at_pos, SLGGRID_POS** dest_gpos_table,
                        s8** dest_cost_table);
SLGUNIT_MOVECOST_WORK* SlgUnit_GetMoveCostWork(int unit_index);
int SlgUnit_SetMoveCostWorkFlag(int unit_index, int onoff);
int SlgUnit_GetMoveCostWorkFlag(int unit_index);
int SlgUnit_SetMoveCostAutoUpdateFlag(int unit_index, int onoff);
int SlgUnit_GetMoveCostAutoUpdateFlag(int unit_index);
void SlgUnit_SetMoveCostWorkDummyUnit(int unit_index, int dummy_unit_index);
void SlgUnit_MoveCostWorkInit(SLGUNIT_MOVECOST_WORK* work);
// Frees the build area of a cost work (a task destructor: takes the work).
int SlgUnit_MoveCostWorkDestroy(void* work);

// Walking path search and move start.
int SlgUnit_MoveSetMain(int index, const SLGGRID_POS* at_pos, int cost_limit, float time, int total_time_flag,
                        int is_moveset);
int SlgUnit_MoveSet(int index, const SLGGRID_POS* at_pos);
int SlgUnit_EventMoveSet(int index, const SLGGRID_POS* at_pos, int type, int speed);
int SlgUnit_EventMoveSetByTime(int index, const SLGGRID_POS* at_pos, int type, float time);
int SlgUnit_GetMoveCostReal(int unit_index, const SLGGRID_POS* at_pos);
