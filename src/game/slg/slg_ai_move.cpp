/*
 * Proposes plain moves: cells of the move area become scored candidates, about a quarter of the
 * area per call. SlgAIMove_Main steps the work from call to call and returns 1 once all cells are
 * done.
 */
#include "src/game/slg/slg_ai_move.h"

#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"

void SlgAIMove_AddEvalWork(SlgAIMoveWork* mv_work, SlgAIEvalMoveWork* add_work, int source_index) {
    add_work->eval_head.isSkunk = 0;
    SlgAIEval_CalcMarks(&add_work->eval_head, source_index, SLG_AI_EVAL_KIND_MOVE);
    SlgAIEval_KeepCandidate(mv_work->work, &mv_work->mv_num, add_work, source_index, SLG_AI_EVAL_KIND_MOVE, true);
}

// Handles the window from cpos_now to cpos_next, then advances it. With 10 cells the step is 2, so
// five calls finish.
int SlgAIMove_CreateList(int source_index, SlgAIMoveWork* mv_work, SLGGRID_AREAINFO* move_area, int move_power) {
    for (int i = mv_work->cpos_now; i < mv_work->cpos_next; i++) {
        if (!SlgUnit_CheckEnableMove(source_index, &move_area->pos[i])) continue;
        SlgAIEvalMoveWork cand{};
        cand.move_power = move_power;
        cand.pos = move_area->pos[i];
        SlgAIMove_AddEvalWork(mv_work, &cand, source_index);
    }
    const int n = move_area->pos_nums;
    mv_work->cpos_now = mv_work->cpos_next;
    // Under 4 cells the quarter is 0; the minimum of 1 keeps the window moving.
    mv_work->cpos_next += n / 4 > 0 ? n / 4 : 1;
    if (mv_work->cpos_next > n) mv_work->cpos_next = n;
    return mv_work->cpos_now == n;
}

int SlgAIMove_Main(int unit_index, SlgAIMoveWork* mv_work, SLGGRID_AREAINFO* move_area, int move_power) {
    switch (mv_work->step) {
    case AI_MOVE_INIT_STEP: {
        const SLG_TURN_PRIM* t = SlgTurn_GetCurrentTurn();
        // Without an area, or when a chant has completed, no move is proposed, and the next call
        // reports the end.
        if (!move_area || (t && t->wait_type == 3)) {
            mv_work->step = AI_MOVE_EXIT_STEP;
            return 0;
        }
        mv_work->cpos_now = 0;
        mv_work->cpos_next = move_area->pos_nums / 4;
        mv_work->step = AI_MOVE_CREATE_LIST_STEP;
    }
        [[fallthrough]];
    case AI_MOVE_CREATE_LIST_STEP:
        if (SlgAIMove_CreateList(unit_index, mv_work, move_area, move_power)) mv_work->step = AI_MOVE_CHECK_STEP;
        return 0;
    case AI_MOVE_CHECK_STEP: mv_work->step = AI_MOVE_EXIT_STEP; return 1;
    case AI_MOVE_EXIT_STEP: return 1;
    default: return 0;
    }
}
