#include "src/game/slg/slg_ai.h"

#include <cstring>

#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_ai_inst.h"
#include "src/game/slg/slg_ai_state.h"
#include "src/game/slg/slg_ai_util.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_movecost.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

AI_WORK* ai_work = nullptr;

// Statuses under which a unit cannot move, and under which it cannot act at all.
constexpr u64 STATUS_NO_MOVE = 0xAE0000;
constexpr u64 STATUS_NO_ACTION = 0xA40000;
constexpr int FORCED_RUNE_SPHERE = 56;

typedef SlgAIEvalHeader* (*MaxMarksFunc)();
typedef int (*SetResultFunc)(SlgAIEvalHeader*, SLG_AI_RESULT_WORK*, int);
const MaxMarksFunc max_marks_check_func[SLG_AI_EVAL_KIND_NUM] = {
    SlgAI_GetAttackMaxMarks, SlgAI_GetMagicMaxMarks, SlgAI_GetRecoverMaxMarks, SlgAI_GetMoveMaxMarks,
    SlgAI_GetGridChangeMaxMarks};
const SetResultFunc set_result_func[SLG_AI_EVAL_KIND_NUM] = {SlgAI_SetResultAttack, SlgAI_SetResultMagic,
                                                             SlgAI_SetResultRecover, SlgAI_SetResultMove,
                                                             SlgAI_SetResultGridChange};

int WaitType() {
    const SLG_TURN_PRIM* t = SlgTurn_GetCurrentTurn();
    return t ? t->wait_type : 0;
}

SLGGRID_POS PosOf(int unit) {
    SLGGRID_POS p{};
    SlgUnit_GetPos(unit, &p);
    return p;
}

bool Same(const SLGGRID_POS& a, const SLGGRID_POS& b) { return a.v == b.v && a.h == b.h; }

// The first kept candidate of highest positive marks.
template <class W>
SlgAIEvalHeader* Best(W* works, int num) {
    SlgAIEvalHeader* best = nullptr;
    float marks = 0.0f;
    for (int i = 0; i < num && i < 4; i++)
        if (works[i].eval_head.marks > marks) {
            marks = works[i].eval_head.marks;
            best = &works[i].eval_head;
        }
    return best;
}

// The side (0-3) from which the unit, standing on `at`, borders `target`; -1 none.
int FindSide(int unit, const SLGGRID_POS& at, int target) {
    const SLGGRID_POS saved = PosOf(unit);
    SlgUnit_SetPos(unit, &at);
    int side = -1;
    for (int d = 0; d < 4 && side < 0; d++) {
        int border[16];
        const int n = SlgUnit_GetBorderUnit(unit, d, border);
        for (int i = 0; i < n; i++)
            if (border[i] == target) side = d;
    }
    SlgUnit_SetPos(unit, &saved);
    return side;
}

void ReleaseMoveArea() {
    if (ai_work->move_area) SlgGrid_ResetAreaInfo(ai_work->move_area);
    ai_work->move_area = nullptr;
}

// With a move-area directive the area shrinks to the directive's radius
// around its destination, when any of it lies there.
SLGGRID_AREAINFO* LimitToDirective(int unit, SLGGRID_AREAINFO* area) {
    SLGGRID_POS dest{};
    SlgAIData_GetDestPos(unit, &dest);
    SLGGRID_AREAINFO* limited = SlgGrid_LimitMoveArea(area, &dest, SlgAIData_GetMoveArea(unit));
    if (!limited) return area;
    SlgGrid_ResetAreaInfo(area);
    return limited;
}

bool HasAreaDirective(int unit) { return SlgAIData_CheckFlag(unit, 0x1) && SlgAIData_CheckFlag(unit, 0x10); }

// The WAIT that ends the list becomes ATTACK on `at` from `side`, and a WAIT follows.
void AppendAttack(SLG_AI_RESULT_WORK* work, const SLGGRID_POS& at, int side) {
    const int last = work->action_num - 1;
    if (last < 0 || last >= 3) return;
    work->action[last] = SLG_AI_ACTION_ATTACK;
    work->action[last + 1] = SLG_AI_ACTION_WAIT;
    work->action_num++;
    work->attack_gpos = at;
    work->attack_dir = side;
}

template <class W>
int SetResultMagicLike(W* cand, SLG_AI_RESULT_WORK* work, int source_index) {
    work->move_gpos = cand->pos;
    work->attack_gpos = cand->target_pos;
    if (WaitType() == 3) {
        work->action[0] = SLG_AI_ACTION_CHANT_CONTINUE;
        work->action_num = 1;
        work->magic_dir = cand->dir;
        work->magic_id = cand->magic_id;
        return 1;
    }
    int n = 0;
    if (!Same(work->move_gpos, PosOf(source_index))) work->action[n++] = SLG_AI_ACTION_MOVE;
    if (cand->item_id < 1) {
        work->action[n++] = SLG_AI_ACTION_RUNE;
        work->magic_id = cand->magic_id;
        work->sphere_id = cand->sphere_id;
    } else {
        work->action[n++] = SLG_AI_ACTION_ITEM;
        work->item_id = cand->item_id;
    }
    work->magic_dir = cand->dir;
    work->action_num = n;
    return 1;
}

}  // namespace

AI_WORK* SlgAI_GetWork() { return ai_work; }

void SlgAI_Init() {
    if (!ai_work) ai_work = static_cast<AI_WORK*>(zuCalloc(1, sizeof(AI_WORK)));
    if (ai_work) ai_work->step = 0;
    SlgAIEval_Init();
}

void SlgAI_Quit() {
    if (ai_work) zuFree(ai_work);
    ai_work = nullptr;
    SlgAIEval_Quit();
}

void SlgAI_SetWeight(int unit_index) {
    for (int i = 0; i < 4; i++) {
        if (SlgAIState_CheckState(unit_index, SlgAIData_GetWeightDataChangeType(unit_index, i),
                                  SlgAIData_GetWeightDataChangeParam(unit_index, i, 0),
                                  SlgAIData_GetWeightDataChangeParam(unit_index, i, 1))) {
            SlgAIData_SetWeightData(unit_index, SlgAIData_GetWeightDataNoSub(unit_index, i));
            return;
        }
    }
    if (SlgAIData_GetWeightDataNo(unit_index) != SlgAIData_GetWeightDataNoNow(unit_index))
        SlgAIData_SetWeightData(unit_index, SlgAIData_GetWeightDataNo(unit_index));
}

int SlgAI_InitAI(int unit_index) {
    std::memset(ai_work, 0, sizeof *ai_work);
    SlgAIUtil_Init();
    SlgAIUtil_MakeNearEnemyDistList(unit_index);
    SlgAI_SetWeight(unit_index);
    SlgAIEval_SetWork(unit_index);
    int power = SlgUnit_CheckStatus(unit_index, STATUS_NO_MOVE) ? 0 : SlgUnit_GetMovePower(unit_index);
    if (WaitType() == 3) power = 0;
    const SLGGRID_POS pos = PosOf(unit_index);
    SLGGRID_AREAINFO* area = SlgGrid_MakeMoveArea(&pos, power);
    if (!area) {
        zulibc::printf("Can't get area work.\n");
        // The start is tried again next frame: its dummies go first, or the
        // retries would use up the dummy slots.
        SlgAIEval_WorkFree(unit_index);
        return 0;
    }
    ai_work->move_power = power;
    ai_work->move_area = HasAreaDirective(unit_index) ? LimitToDirective(unit_index, area) : area;
    SlgUnit_SetMoveCostAutoUpdateFlag(unit_index, 0);
    return 1;
}

int SlgAI_QuitAI(int unit_index) {
    ReleaseMoveArea();
    SlgAIEval_WorkFree(unit_index);
    SlgUnit_SetMoveCostAutoUpdateFlag(unit_index, 1);
    return 1;
}

SlgAIEvalHeader* SlgAI_GetAttackMaxMarks() {
    SlgAIEvalHeader* best = Best(ai_work->at_work.work, ai_work->at_work.at_num);
    if (!best && ai_work->at_work.skunk_work.eval_head.isEvaluated) return &ai_work->at_work.skunk_work.eval_head;
    return best;
}
SlgAIEvalHeader* SlgAI_GetMagicMaxMarks() {
    SlgAIEvalHeader* best = Best(ai_work->mg_work.work, ai_work->mg_work.mg_num);
    if (!best && ai_work->mg_work.skunk_work.eval_head.isEvaluated) return &ai_work->mg_work.skunk_work.eval_head;
    return best;
}
SlgAIEvalHeader* SlgAI_GetRecoverMaxMarks() { return Best(ai_work->re_work.work, ai_work->re_work.re_num); }
SlgAIEvalHeader* SlgAI_GetMoveMaxMarks() { return Best(ai_work->mv_work.work, ai_work->mv_work.mv_num); }
SlgAIEvalHeader* SlgAI_GetGridChangeMaxMarks() { return Best(ai_work->gc_work.work, ai_work->gc_work.gc_num); }
SlgAIEvalHeader* SlgAI_GetReMoveMaxMarks() { return Best(ai_work->re_mv_work.work, ai_work->re_mv_work.mv_num); }

int SlgAI_SetResultAttack(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index) {
    auto* cand = reinterpret_cast<SlgAIEvalAttackWork*>(head);
    work->move_gpos = cand->pos;
    work->attack_dir = -1;
    if (SlgUnit_GetUnitSize(source_index) == SLG_UNIT_SIZE_BIG) {
        work->attack_dir = cand->dir;
    } else {
        const int target = cand->target_index[0];
        work->attack_gpos = PosOf(target);
        work->attack_dir = FindSide(source_index, work->move_gpos, target);
    }
    int n = 0;
    if (!Same(work->move_gpos, PosOf(source_index))) work->action[n++] = SLG_AI_ACTION_MOVE;
    work->action[n++] = SLG_AI_ACTION_ATTACK;
    work->action_num = n;
    return 1;
}

int SlgAI_SetResultMagic(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index) {
    return SetResultMagicLike(reinterpret_cast<SlgAIEvalMagicWork*>(head), work, source_index);
}
int SlgAI_SetResultRecover(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index) {
    return SetResultMagicLike(reinterpret_cast<SlgAIEvalRecoverWork*>(head), work, source_index);
}
int SlgAI_SetResultGridChange(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index) {
    return SetResultMagicLike(reinterpret_cast<SlgAIEvalGridChangeWork*>(head), work, source_index);
}

int SlgAI_SetResultMove(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index) {
    work->move_gpos = reinterpret_cast<SlgAIEvalMoveWork*>(head)->pos;
    int n = 0;
    if (!Same(work->move_gpos, PosOf(source_index))) work->action[n++] = SLG_AI_ACTION_MOVE;
    work->action[n++] = SLG_AI_ACTION_WAIT;
    work->action_num = n;
    return 1;
}

int SlgAI_SetResultWait(SLG_AI_RESULT_WORK* work, int source_index) {
    work->action[0] = SLG_AI_ACTION_WAIT;
    work->action_num = 1;
    work->wait_dir = SlgUnit_GetDir(source_index);
    work->move_gpos = work->re_move_gpos = PosOf(source_index);
    return 1;
}

int SlgAI_CheckCancel(SLG_AI_RESULT_WORK* work, int source_index) {
    work->action[0] = SLG_AI_ACTION_CHANT_CONTINUE;
    work->action_num = 1;
    work->move_gpos = work->re_move_gpos = PosOf(source_index);
    return 1;
}

int SlgAI_SetResult(SLG_AI_RESULT_WORK* work, int source_index) {
    // A unit that stays keeps its own cell in every cell field the list does not set.
    work->move_gpos = work->re_move_gpos = work->attack_gpos = PosOf(source_index);
    work->attack_dir = -1;
    SlgAIEvalHeader* skunk[SLG_AI_EVAL_KIND_NUM] = {};
    SlgAIEvalHeader* choice = nullptr;
    int kind = -1;
    float marks = 0.0f;
    bool offensive = false;
    for (int k = 0; k < SLG_AI_EVAL_KIND_NUM; k++) {
        SlgAIEvalHeader* best = max_marks_check_func[k]();
        if (!best) continue;
        if (best->isSkunk) {
            skunk[k] = best;
            continue;
        }
        if (k == SLG_AI_EVAL_KIND_ATTACK || k == SLG_AI_EVAL_KIND_MAGIC) offensive = true;
        if (best->marks > marks) {
            marks = best->marks;
            choice = best;
            kind = k;
        }
    }
    if (!offensive) {
        for (int k = 0; k < SLG_AI_EVAL_KIND_NUM; k++)
            if (skunk[k] && skunk[k]->marks > marks) {
                marks = skunk[k]->marks;
                choice = skunk[k];
                kind = k;
            }
    }
    if (!choice) {
        if (WaitType() == 3) {
            zulibc::printf("\n **** cancel ****\n");
            work->action[0] = SLG_AI_ACTION_CHANT_CANCEL;
            work->action_num = 1;
        } else {
            SlgAI_SetResultWait(work, source_index);
        }
    } else {
        set_result_func[kind](choice, work, source_index);
    }
    if (ai_work->magic_id) {
        if (work->action[0] == SLG_AI_ACTION_MOVE) {
            work->action[1] = SLG_AI_ACTION_RUNE;
            work->action[2] = SLG_AI_ACTION_WAIT;
            work->action_num = 3;
            work->attack_gpos = work->move_gpos;
        } else {
            work->action[0] = SLG_AI_ACTION_RUNE;
            work->action[1] = SLG_AI_ACTION_WAIT;
            work->action_num = 2;
            work->attack_gpos = PosOf(source_index);
        }
        work->magic_id = ai_work->magic_id;
        work->sphere_id = FORCED_RUNE_SPHERE;
    }
    work->re_move_gpos = work->move_gpos;
    return 1;
}

int SlgAI_IsMoveAIResult(SLG_AI_RESULT_WORK* work, int unit_index) {
    return work->action_num >= 2 && work->action[0] == SLG_AI_ACTION_MOVE && work->action[1] == SLG_AI_ACTION_WAIT &&
           (SlgAIData_GetAgentWeight(unit_index, SLG_AI_EVAL_KIND_ATTACK) ||
            SlgAIData_GetAgentRandWeight(unit_index, SLG_AI_EVAL_KIND_ATTACK));
}

void SlgAI_MakeAttackRecheckMoveArea(SLG_AI_RESULT_WORK* work, int unit_index) {
    ReleaseMoveArea();
    ai_work->move_area = SlgGrid_MakeMoveAreaUnit(unit_index, &work->move_gpos, 0);
    ai_work->move_power = 0;
}

int SlgAI_MakeAttackRecheckResult(SLG_AI_RESULT_WORK* work, int unit_index) {
    const SlgAIEvalHeader* best = SlgAI_GetAttackMaxMarks();
    if (!best) return 0;
    const int target = reinterpret_cast<const SlgAIEvalAttackWork*>(best)->target_index[0];
    AppendAttack(work, PosOf(target), FindSide(unit_index, work->move_gpos, target));
    return 1;
}

int SlgAI_MakeAttackObjResult(SLG_AI_RESULT_WORK* work, int unit_index) {
    const SLGGRID_POS saved = PosOf(unit_index);
    SlgUnit_SetPos(unit_index, &work->move_gpos);
    SLGGRID_AREAINFO* area = SlgGrid_MakeAttackArea(&work->move_gpos, SlgUnit_GetAttackArea(unit_index), 0,
                                                    !SlgUnit_IsThrowWeapon(unit_index), 0);
    int found = -1;
    for (int i = 0; area && i < area->pos_nums && found < 0; i++) {
        const int u = SlgUnit_GetUnitIndex(&area->pos[i]);
        if (u < 0 || u >= 79 || SlgAI_IsSpObj(u) || SlgUnit_GetUnitType(u) != SLG_UNIT_TYPE_OBJ) continue;
        const int obj = SlgUnit_GetSpecialObjType(u);
        if (obj == 3 || obj == 7 || !SlgUnit_CheckEnableAttack(unit_index, u)) continue;
        found = u;
    }
    SlgUnit_SetPos(unit_index, &saved);
    if (area) SlgGrid_ResetAreaInfo(area);
    if (found < 0) return 0;
    AppendAttack(work, PosOf(found), FindSide(unit_index, work->move_gpos, found));
    return 1;
}

int SlgAI_CheckReMove(SLG_AI_RESULT_WORK* work, int unit_index) {
    if (SlgUnit_CheckStatus(unit_index, STATUS_NO_MOVE) || !SlgUnit_GetSkillParam(unit_index, 25, 0)) return 0;
    const int wait_type = WaitType();
    if (wait_type == 1 || wait_type == 3) return 0;
    if ((work->action[0] == SLG_AI_ACTION_RUNE || work->action[1] == SLG_AI_ACTION_RUNE) &&
        SlgUnit_GetMagicChantTurn(unit_index, work->magic_id) != 0)
        return 0;
    return SlgUnit_GetMoveCostReal(unit_index, &work->move_gpos) < SlgUnit_GetMovePower(unit_index);
}

int SlgAI_MakeReMoveArea(SLG_AI_RESULT_WORK* work, int unit_index) {
    SlgAIEval_SetWorkReMove(unit_index, &work->move_gpos);
    SLGGRID_POS after{};
    SlgRune_GetUseMagicAfterPos(unit_index, work->magic_id, &work->move_gpos, &work->attack_gpos, &after);
    const int remaining = SlgUnit_GetMovePower(unit_index) - SlgUnit_GetMoveCostReal(unit_index, &work->move_gpos);
    ReleaseMoveArea();
    SLGGRID_AREAINFO* area = SlgGrid_MakeMoveAreaUnit(unit_index, &after, remaining);
    if (!area) {
        zulibc::printf("Can't get area work.\n");
        return 0;
    }
    ai_work->move_power = remaining;
    SLGGRID_POS dest{};
    SlgAIData_GetDestPos(unit_index, &dest);
    if (HasAreaDirective(unit_index) && SlgGrid_GetDist(&work->move_gpos, &dest) <= SlgAIData_GetMoveArea(unit_index))
        area = LimitToDirective(unit_index, area);
    ai_work->move_area = area;
    return 1;
}

void SlgAI_SetReMoveResult(SLG_AI_RESULT_WORK* work, int) {
    const SlgAIEvalHeader* best = SlgAI_GetReMoveMaxMarks();
    work->re_move_gpos = best ? reinterpret_cast<const SlgAIEvalMoveWork*>(best)->pos : work->move_gpos;
}

int SlgAI_GetDir(int source_index, SLGGRID_POS* pos) {
    int target = -1;
    SlgAIUtil_CalcNearEnemyDist(source_index, pos, &target);
    if (target < 0) return -1;
    const SLGGRID_POS at = PosOf(target);
    return SlgGrid_GetPosDir(pos, &at);
}

int SlgAI_AIMain(SLG_AI_RESULT_WORK* work, int unit_index) {
    if (!ai_work) return 0;
    AI_WORK& w = *ai_work;
    switch (w.step) {
    case 0:
        if (SlgUnit_CheckStatus(unit_index, STATUS_NO_ACTION)) return SlgAI_SetResultWait(work, unit_index);
        if (SlgAI_IsSpObj(unit_index)) {
            if (!SlgAI_PreActionSpObj(unit_index)) return SlgAI_SetResultWait(work, unit_index);
            w.ride_unit_index = -1;
            w.sp_step = 0;
            w.step = 15;
        } else if (SlgAI_InitAI(unit_index)) {
            w.step = 1;
        }
        return 0;
    case 1:
    case 11:
        if (SlgAIEval_SetWorkWait()) w.step = w.step == 11 ? 12 : WaitType() == 1 ? 14 : 2;
        return 0;
    case 2:
        if (SlgAIMove_Main(unit_index, &w.mv_work, w.move_area, w.move_power)) {
            const int magic = SlgUnit_CheckChangeMagicUse(unit_index);
            if (magic) w.magic_id = magic;
            w.step = magic ? 7 : 3;
        }
        return 0;
    case 3:
        if (SlgAIAttack_Main(unit_index, &w.at_work, &w.mv_work, w.move_area)) w.step = 4;
        return 0;
    case 4:
        if (SlgAIMagic_Main(unit_index, &w.mg_work, &w.mv_work, w.move_area)) w.step = 5;
        return 0;
    case 5:
        if (SlgAIRecover_Main(unit_index, &w.re_work, &w.mv_work, w.move_area)) w.step = 6;
        return 0;
    case 6:
        if (SlgAIGridChange_Main(unit_index, &w.gc_work, &w.mv_work, w.move_area)) w.step = 7;
        return 0;
    case 7:
        SlgAI_SetResult(work, unit_index);
        if (SlgAI_IsMoveAIResult(work, unit_index)) {
            std::memset(&w.at_work, 0, sizeof w.at_work);
            SlgAI_MakeAttackRecheckMoveArea(work, unit_index);
            w.step = 9;
        } else {
            w.step = SlgAI_CheckReMove(work, unit_index) ? 10 : 16;
        }
        return 0;
    case 8:
        SlgAI_SetResultWait(work, unit_index);
        w.step = 16;
        return 0;
    case 9:
        if (SlgAIAttack_Main(unit_index, &w.at_work, &w.mv_work, w.move_area)) {
            if (!SlgAI_MakeAttackRecheckResult(work, unit_index) && SlgAIData_CheckFlag(unit_index, 0x800))
                SlgAI_MakeAttackObjResult(work, unit_index);
            w.step = SlgAI_CheckReMove(work, unit_index) ? 10 : 16;
        }
        return 0;
    case 10:
        // Without an area record the re-move is skipped: re_move_gpos stays move_gpos.
        w.step = SlgAI_MakeReMoveArea(work, unit_index) ? 11 : 16;
        return 0;
    case 12:
        if (SlgAIMove_Main(unit_index, &w.re_mv_work, w.move_area, w.move_power)) w.step = 13;
        return 0;
    case 13:
        SlgAI_SetReMoveResult(work, unit_index);
        w.step = 16;
        return 0;
    case 14:
        SlgAI_CheckCancel(work, unit_index);
        w.step = 16;
        return 0;
    case 15:
        if (!SlgAI_ActionSpObj(work, unit_index)) return 0;
        SlgAI_PostActionSpObj(unit_index);
        w.step = 0;
        return 1;
    case 16:
        SlgAI_QuitAI(unit_index);
        w.step = 0;
        return 1;
    default: return 0;
    }
}

// Filled in with the AI special stage objects.
int SlgAI_IsSpObj(int) { return 0; }
int SlgAI_PreActionSpObj(int) { return 0; }
int SlgAI_ActionSpObj(SLG_AI_RESULT_WORK*, int) { return 1; }
void SlgAI_PostActionSpObj(int) {}
int SlgAI_GetShipUnitIndex(const SLGGRID_POS*) { return -1; }
int SlgAI_IsShipUnitDispOn(int) { return 1; }
int SlgAI_GetShipPresetPos(int, SLGGRID_POS*) { return -1; }
void SlgAI_SetShipUnitWork(int, const SLGGRID_POS*) {}
void SlgAI_InitSpObjWork() {}
void SlgAI_QuitSpObjWork() {}
void SlgAI_MakeSuspendData() {}
void SlgAI_ResumeData() {}
