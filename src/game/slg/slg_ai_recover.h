// AI recover agent: proposes healing and curing magic of its runes and items
// for a computer unit, scored by the evaluation.
#pragma once
#include "src/game/slg/slg_ai_magic.h"
#include "src/game/slg/slg_ai_move.h"
#include "src/game/slg/slg_ai_util.h"

enum {
    AI_RECOVER_CREATE_MEANS_LIST_STEP = 0,
    AI_RECOVER_CREATE_LIST_STEP = 1,
    AI_RECOVER_CHECK_STEP = 2,
    AI_RECOVER_EXIT_STEP = 3,
};

// A recover means holds what a magic means holds.
using SlgAIRecoverMeans = SlgAIMagicMeans;

struct SlgAIRecoverWork {
    u_int step;
    int cpos_now, cpos_next;
    int means_now_id;   // the pass being worked on, from 1
    int means_max_id;
    int re_means_num;
    SlgAIRecoverMeans re_means[12];
    int re_num;         // kept candidates (0-4)
    SlgAIEvalRecoverWork work[4];
    SLGAIUTIL_GRIDLIST* grid_list[12];   // entry p - 1: standing cells of pass p
};

int SlgAIRecover_Main(int unit_index, SlgAIRecoverWork* re_work, SlgAIMoveWork* mv_work,
                      SLGGRID_AREAINFO* move_area);
void SlgAIRecover_MeansList(int source_index, SlgAIRecoverWork* re_work, SLGGRID_AREAINFO* move_area);
int SlgAIRecover_CreateList(int source_index, SlgAIRecoverWork* re_work);
void SlgAIRecover_AddEvalWork(SlgAIRecoverWork* re_work, SlgAIEvalRecoverWork* add_work, int source_index);
