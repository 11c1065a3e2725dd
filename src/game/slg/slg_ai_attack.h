// AI attack agent: normal attacks from every cell of the move area, one
// candidate per (cell, target) or, for a large unit, per (cell, side); a
// quarter of the area in the first frame and an eighth in each later one.
#pragma once
#include "src/game/slg/slg_ai_eval.h"
#include "src/game/slg/slg_ai_move.h"

enum { AI_ATTACK_INIT_STEP = 0, AI_ATTACK_CREATE_LIST_STEP = 1, AI_ATTACK_CHECK_STEP = 2, AI_ATTACK_EXIT_STEP = 3 };

struct SlgAIAttackWork {
    u_int step;
    int cpos_now;
    int cpos_next;
    int at_num;
    SlgAIEvalAttackWork work[4];
    SlgAIEvalAttackWork skunk_work;   // the best skunk candidate, empty while not evaluated
};

int SlgAIAttack_Main(int unit_index, SlgAIAttackWork* at_work, SlgAIMoveWork* mv_work, SLGGRID_AREAINFO* move_area);
int SlgAIAttack_CreateList(int source_index, SlgAIAttackWork* at_work, SLGGRID_AREAINFO* move_area);
void SlgAIAttack_CreateListNormal(int source_index, SlgAIAttackWork* at_work, SLGGRID_AREAINFO* move_area,
                                  SLGGRID_POS* now_pos);
void SlgAIAttack_CreateListBig(int source_index, SlgAIAttackWork* at_work, SLGGRID_AREAINFO* move_area,
                               SLGGRID_POS* now_pos);
int SlgAIAttack_IsTarget(int source_index, int target_index);
void SlgAIAttack_SetResult(SlgAIEvalAttackWork* at_work, int source_index, int* target_index, int target_num,
                           SLGGRID_POS* pos, int dir);
void SlgAIAttack_AddEvalWork(SlgAIAttackWork* at_work, SlgAIEvalAttackWork* add_work, int source_index);
