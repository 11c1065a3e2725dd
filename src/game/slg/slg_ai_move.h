// AI move agent: every cell of the move area the unit may enter is a
// candidate standing cell, scored a quarter of the area per frame.
#pragma once
#include "src/game/slg/slg_ai_eval.h"

enum { AI_MOVE_INIT_STEP = 0, AI_MOVE_CREATE_LIST_STEP = 1, AI_MOVE_CHECK_STEP = 2, AI_MOVE_EXIT_STEP = 3 };

struct SlgAIMoveWork {
    u_int step;
    int cpos_next;   // end (exclusive) of the next slice
    int cpos_now;    // first cell of the next slice
    int mv_num;      // kept candidates (0-4)
    SlgAIEvalMoveWork work[4];
};

int SlgAIMove_Main(int unit_index, SlgAIMoveWork* mv_work, SLGGRID_AREAINFO* move_area, int move_power);
int SlgAIMove_CreateList(int source_index, SlgAIMoveWork* mv_work, SLGGRID_AREAINFO* move_area, int move_power);
void SlgAIMove_AddEvalWork(SlgAIMoveWork* mv_work, SlgAIEvalMoveWork* add_work, int source_index);
