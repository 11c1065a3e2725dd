/*
 * Searches one unit's normal attacks over several calls, a window of move-area cells at a time.
 * For each cell the unit is placed there on trial, the targets it could strike are collected, and
 * a candidate with predicted damage is scored and filed, either in the kept list or in the single
 * skunk slot. The trial placements change the unit's real grid position, which
 * SlgAIAttack_CreateList saves first and puts back last. The window bounds and the step live in
 * SlgAIAttackWork, so the same work must be passed on each call.
 */
#include "src/game/slg/slg_ai_attack.h"

#include <cstring>

#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"

namespace {

bool ChantCompleted() {
    // Having no current turn counts as not completed, so the search goes ahead.
    const SLG_TURN_PRIM* t = SlgTurn_GetCurrentTurn();
    return t && t->wait_type == 3;
}

// Targets of the attack-area directive lie within its size of its centre.
bool InAttackArea(int unit, const SLGGRID_POS& cell) {
    // A unit without an AI record reads the flag as 0 and is unrestricted as well.
    if (!SlgAIData_CheckFlag(unit, 0x20)) return true;
    SLGGRID_POS centre{};
    SlgAIData_GetAttackPos(unit, &centre);
    return SlgGrid_GetDist(&cell, &centre) <= SlgAIData_GetAttackArea(unit);
}

bool IsStrikable(int t) {
    // The range test comes first so that an index outside 0-78 never reaches the type lookup.
    if (t < 0 || t >= 79) return false;
    const int type = SlgUnit_GetUnitType(t);
    return type != SLG_UNIT_TYPE_DUMMY && type != SLG_UNIT_TYPE_OBJ;
}

}  // namespace

// Hostility goes by unit type alone. Here the big-unit path uses it; the normal path asks
// SlgAIUtil_IsFriendRelation instead.
int SlgAIAttack_IsTarget(int source_index, int target_index) {
    const int a = SlgUnit_GetUnitType(source_index), b = SlgUnit_GetUnitType(target_index);
    switch (a) {
    case SLG_UNIT_TYPE_FRIEND:
    case SLG_UNIT_TYPE_NPC: return b == SLG_UNIT_TYPE_ENEMY;
    case SLG_UNIT_TYPE_ENEMY: return b == SLG_UNIT_TYPE_FRIEND || b == SLG_UNIT_TYPE_NPC;
    default: return 0;
    }
}

void SlgAIAttack_SetResult(SlgAIEvalAttackWork* at_work, int source_index, int* target_index, int target_num,
                           SLGGRID_POS* pos, int dir) {
    SLGGRID_POS saved{};
    SlgUnit_GetPos(source_index, &saved);
    // Damage and catch type are asked for while the unit stands on the candidate cell. Afterwards
    // it returns to where this call found it, which is the trial cell in the big-unit path.
    SlgUnit_SetPos(source_index, pos);
    for (int i = 0; i < target_num && i < 2; i++) {
        const int t = target_index[i];
        at_work->target_index[i] = t;
        at_work->damage[i] =
            SlgCalc_GetNormalAttackTotalDamage(source_index, t, 1, SlgUnit_GetCatchType(source_index, t), 0);
    }
    at_work->pos = *pos;
    at_work->target_nums = target_num < 2 ? target_num : 2;
    at_work->dir = dir;
    SlgUnit_SetPos(source_index, &saved);
}

void SlgAIAttack_AddEvalWork(SlgAIAttackWork* at_work, SlgAIEvalAttackWork* add_work, int source_index) {
    // A pair of targets goes to the ordinary list even when one of them has this sphere.
    if (add_work->target_nums == 1 && SlgUnit_IsEquipSphere(add_work->target_index[0], 41)) {
        SlgAIEval_CalcMarks(&add_work->eval_head, source_index, SLG_AI_EVAL_KIND_ATTACK);
        add_work->eval_head.isSkunk = 1;
        // An unevaluated slot takes any candidate; later only strictly higher marks replace it, so
        // a tie keeps the earlier one.
        if (!at_work->skunk_work.eval_head.isEvaluated || at_work->skunk_work.eval_head.marks < add_work->eval_head.marks)
            at_work->skunk_work = *add_work;
        return;
    }
    add_work->eval_head.isSkunk = 0;
    SlgAIEval_CalcMarks(&add_work->eval_head, source_index, SLG_AI_EVAL_KIND_ATTACK);
    SlgAIEval_KeepCandidate(at_work->work, &at_work->at_num, add_work, source_index, SLG_AI_EVAL_KIND_ATTACK, false);
}

void SlgAIAttack_CreateListNormal(int source_index, SlgAIAttackWork* at_work, SLGGRID_AREAINFO* move_area,
                                  SLGGRID_POS* now_pos) {
    for (int i = at_work->cpos_now; i < at_work->cpos_next; i++) {
        SLGGRID_POS c = move_area->pos[i];
        if (!SlgUnit_CheckEnableMove(source_index, &c)) continue;
        SLGGRID_AREAINFO* area = SlgGrid_MakeAttackArea(&c, SlgUnit_GetAttackArea(source_index), 0,
                                                        !SlgUnit_IsThrowWeapon(source_index), 0);
        if (!area) continue;
        for (int k = 0; k < area->pos_nums; k++) {
            int t = SlgUnit_GetUnitIndex(&area->pos[k]);
            // SlgUnit_CheckEnableAttack takes no cell, so the unit must already stand on the trial
            // one. This is repeated for each target because an accepted one sends the unit back to
            // now_pos.
            SlgUnit_SetPos(source_index, &c);
            if (!IsStrikable(t) || SlgAIUtil_IsFriendRelation(source_index, t) ||
                !InAttackArea(source_index, area->pos[k]))
                continue;
            if (!SlgUnit_CheckEnableAttack(source_index, t)) continue;
            SlgUnit_SetPos(source_index, now_pos);
            SlgAIEvalAttackWork cand{};
            SlgAIAttack_SetResult(&cand, source_index, &t, 1, &c, -1);
            SlgAIAttack_AddEvalWork(at_work, &cand, source_index);
        }
        SlgGrid_ResetAreaInfo(area);
    }
}

void SlgAIAttack_CreateListBig(int source_index, SlgAIAttackWork* at_work, SLGGRID_AREAINFO* move_area,
                               SLGGRID_POS* now_pos) {
    for (int i = at_work->cpos_now; i < at_work->cpos_next; i++) {
        SLGGRID_POS c = move_area->pos[i];
        if (!SlgUnit_CheckEnableMove(source_index, &c)) continue;
        SlgUnit_SetPos(source_index, &c);
        for (int d = 0; d < 4; d++) {
            if (!SlgUnit_CheckEnableAttackDir(source_index, d)) continue;
            // SlgUnit_GetBorderUnit is not told the array's size, so it must not write more than
            // 16 entries.
            int border[16];
            const int n = SlgUnit_GetBorderUnit(source_index, d, border);
            int targets[2], kept = 0;
            // The first two acceptable units win, in list order: from 7, 9, 12 with 7 rejected, 9
            // and 12 are kept.
            for (int k = 0; k < n && kept < 2; k++) {
                const int t = border[k];
                if (!IsStrikable(t) || !SlgAIAttack_IsTarget(source_index, t)) continue;
                SLGGRID_POS at{};
                SlgUnit_GetPos(t, &at);
                if (!InAttackArea(source_index, at)) continue;
                targets[kept++] = t;
            }
            if (!kept) continue;
            SlgAIEvalAttackWork cand{};
            SlgAIAttack_SetResult(&cand, source_index, targets, kept, &c, d);
            SlgAIAttack_AddEvalWork(at_work, &cand, source_index);
        }
        SlgUnit_SetPos(source_index, now_pos);
    }
}

// Handles the current window, then advances it; returns 1 once the whole area is done. With 40
// cells the windows are 0-9, 10-14, 15-19 and so on, finishing on the seventh call.
int SlgAIAttack_CreateList(int source_index, SlgAIAttackWork* at_work, SLGGRID_AREAINFO* move_area) {
    SLGGRID_POS own{};
    SlgUnit_GetPos(source_index, &own);
    const int size = SlgUnit_GetUnitSize(source_index);
    if (size == SLG_UNIT_SIZE_NORMAL) SlgAIAttack_CreateListNormal(source_index, at_work, move_area, &own);
    else if (size == SLG_UNIT_SIZE_BIG) SlgAIAttack_CreateListBig(source_index, at_work, move_area, &own);
    // A rejected target in the normal path leaves the unit on a trial cell; this puts it back in
    // any case.
    SlgUnit_SetPos(source_index, &own);
    const int n = move_area->pos_nums;
    at_work->cpos_now = at_work->cpos_next;
    // At least one cell per call, or an area of fewer than 8 cells would never advance.
    at_work->cpos_next += n / 8 > 0 ? n / 8 : 1;
    if (at_work->cpos_next > n) at_work->cpos_next = n;
    return at_work->cpos_now == n;
}

// Returns 0 while it must be called again and 1 when finished. Both a refusal and the last window
// return 0 first, so the caller learns of the end one call later.
int SlgAIAttack_Main(int unit_index, SlgAIAttackWork* at_work, SlgAIMoveWork*, SLGGRID_AREAINFO* move_area) {
    switch (at_work->step) {
    case AI_ATTACK_INIT_STEP: {
        const int model = SlgData_GetModelIDNow(SlgUnit_GetCharaID(unit_index, 0));
        if (!move_area || ChantCompleted() || SlgUnit_IsInvalidAttackStatus(unit_index) || model == 261 ||
            model == 290) {
            at_work->step = AI_ATTACK_EXIT_STEP;
            return 0;
        }
        at_work->cpos_now = 0;
        // With fewer than 4 cells this is 0, so the first window is empty and the cells follow one
        // per call.
        at_work->cpos_next = move_area->pos_nums / 4;
        at_work->step = AI_ATTACK_CREATE_LIST_STEP;
    }
        [[fallthrough]];
    case AI_ATTACK_CREATE_LIST_STEP:
        if (SlgAIAttack_CreateList(unit_index, at_work, move_area)) at_work->step = AI_ATTACK_CHECK_STEP;
        return 0;
    case AI_ATTACK_CHECK_STEP: at_work->step = AI_ATTACK_EXIT_STEP; return 1;
    case AI_ATTACK_EXIT_STEP: return 1;
    default: return 0;
    }
}
