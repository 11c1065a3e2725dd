// AI grid-change agent: proposes magic that changes the element of grid cells
// for a computer unit, scored by the evaluation.
#pragma once
#include "src/game/slg/slg_ai_move.h"
#include "src/game/slg/slg_ai_util.h"

enum {
    AI_GRIDCHANGE_CREATE_MEANS_LIST_STEP = 0,
    AI_GRIDCHANGE_CREATE_LIST_STEP = 1,
    AI_GRIDCHANGE_CHECK_STEP = 2,
    AI_GRIDCHANGE_EXIT_STEP = 3,
};

// One means: a usable magic with where it comes from.
struct SlgAIGridChangeMeans {
    int magic_id;
    int sphere_id;   // rune sphere carrying it; 58 for an item
    int item_id;     // -1 for a rune
    int pos;         // sphere slot 0-2 or item slot 2-9
    int no;          // magic slot of the sphere
    int turn;        // chant turns for the unit
    int means_id;    // the pass it belongs to, 0 unassigned
    int large_flg;   // 1 when it forms a pass alone
    int area_type;
    SLGGRID_AREAINFO* magic_area[4];
    int area_num;
};

struct SlgAIGridChangeWork {
    u_int step;
    int cpos_now, cpos_next;
    int means_now_id;   // the pass being worked on, from 1
    int means_max_id;
    int gc_means_num;
    SlgAIGridChangeMeans gc_means[12];
    int gc_num;         // kept candidates (0-4)
    SlgAIEvalGridChangeWork work[4];
    SLGAIUTIL_GRIDLIST* grid_list[12];   // entry p - 1: standing cells of pass p
};

int SlgAIGridChange_Main(int unit_index, SlgAIGridChangeWork* gc_work, SlgAIMoveWork* mv_work,
                         SLGGRID_AREAINFO* move_area);
void SlgAIGridChange_MeansList(int source_index, SlgAIGridChangeWork* gc_work, SLGGRID_AREAINFO* move_area);
int SlgAIGridChange_CreateList(int source_index, SlgAIGridChangeWork* gc_work);
void SlgAIGridChange_AddEvalWork(SlgAIGridChangeWork* gc_work, SlgAIEvalGridChangeWork* add_work, int source_index);
