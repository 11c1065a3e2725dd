// AI magic agent: proposes attack magic of its runes and items
// for a computer unit, scored by the evaluation.
#pragma once
#include "src/game/slg/slg_ai_move.h"
#include "src/game/slg/slg_ai_util.h"

enum {
    AI_MAGIC_CREATE_MEANS_LIST_STEP = 0,
    AI_MAGIC_CREATE_LIST_STEP = 1,
    AI_MAGIC_CHECK_STEP = 2,
    AI_MAGIC_EXIT_STEP = 3,
};

// One means: a usable magic with where it comes from.
struct SlgAIMagicMeans {
    int magic_id;
    int sphere_id;   // rune sphere carrying it; 58 for an item
    int item_id;     // -1 for a rune
    int pos;         // sphere slot 0-2 or item slot 2-9
    int no;          // magic slot of the sphere
    int turn;        // chant turns for the unit
    int source_efct_type;   // first effect type of the magic
    int means_id;    // the pass it belongs to, 0 unassigned
    int large_flg;   // 1 when it forms a pass alone
    int area_type;
    SLGGRID_AREAINFO* magic_area[4];
    int area_num;
};

struct SlgAIMagicWork {
    u_int step;
    int cpos_now, cpos_next;
    int means_now_id;   // the pass being worked on, from 1
    int means_max_id;
    int mg_means_num;
    SlgAIMagicMeans mg_means[12];
    int mg_num;         // kept candidates (0-4)
    SlgAIEvalMagicWork work[4];
    SlgAIEvalMagicWork skunk_work;   // the best skunk candidate
    SLGAIUTIL_GRIDLIST* grid_list[12];   // entry p - 1: standing cells of pass p
};

int SlgAIMagic_Main(int unit_index, SlgAIMagicWork* mg_work, SlgAIMoveWork* mv_work, SLGGRID_AREAINFO* move_area);
void SlgAIMagic_MeansList(int source_index, SlgAIMagicWork* mg_work, SLGGRID_AREAINFO* move_area);
int SlgAIMagic_CreateList(int source_index, SlgAIMagicWork* mg_work);
void SlgAIMagic_AddEvalWork(SlgAIMagicWork* mg_work, SlgAIEvalMagicWork* add_work, int source_index);
