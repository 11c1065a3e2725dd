/*
 * Chooses what a unit does in its turn and writes it as a short action list into the caller's
 * SLG_AI_RESULT_WORK. SlgAI_AIMain runs one step per call and returns 1 when the turn is decided;
 * between calls the step, the move area and the candidates stay in ai_work, which SlgAI_Init must
 * have allocated. Move candidates are made first because the attack, magic, recover and grid
 * change evaluators take them as input, and SlgAI_SetResult then compares the marks. Special stage
 * objects skip the evaluators and go through a pre-action, an action and a post-action, keeping
 * their lasting state in sp_work.
 */
#include "src/game/slg/slg_ai.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_map_scene.h"
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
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

// One block serves all units in turn: SlgAI_InitAI zeroes it for each ordinary unit, so nothing in
// it may be expected to last from one unit to the next. SlgAI_AIMain tests it for null, and most
// helpers below rely on that test.
AI_WORK* ai_work = nullptr;

// Statuses under which a unit cannot move, and under which it cannot act at all.
constexpr u64 STATUS_NO_MOVE = 0xAE0000;
// Every bit here is also in STATUS_NO_MOVE, which adds 0x020000 and 0x080000. A unit held only by
// one of those two still gets its evaluation, with a move power of 0.
constexpr u64 STATUS_NO_ACTION = 0xA40000;
constexpr int FORCED_RUNE_SPHERE = 56;

typedef SlgAIEvalHeader* (*MaxMarksFunc)();
typedef int (*SetResultFunc)(SlgAIEvalHeader*, SLG_AI_RESULT_WORK*, int);
// Both tables are indexed by the SLG_AI_EVAL_KIND value, so their order must follow that enum and
// each other. A mismatch would cast a candidate to the wrong work type in the set-result function.
const MaxMarksFunc max_marks_check_func[SLG_AI_EVAL_KIND_NUM] = {
    SlgAI_GetAttackMaxMarks, SlgAI_GetMagicMaxMarks, SlgAI_GetRecoverMaxMarks, SlgAI_GetMoveMaxMarks,
    SlgAI_GetGridChangeMaxMarks};
const SetResultFunc set_result_func[SLG_AI_EVAL_KIND_NUM] = {SlgAI_SetResultAttack, SlgAI_SetResultMagic,
                                                             SlgAI_SetResultRecover, SlgAI_SetResultMove,
                                                             SlgAI_SetResultGridChange};

// Gives 0 when there is no current turn. In this code types 1 and 3 both lead to the chant
// actions: 1 skips the evaluation, 3 evaluates with no movement.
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
    // Starting from 0 with a strict comparison means that marks of 0 or less give null, and that a
    // tie keeps the earlier entry: marks 3, 5, 5 return the second. No more than four entries are
    // read, whatever the count says.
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
    // The border query takes no position, so the unit is really put on `at` for the test and must
    // be put back before returning. Any early return added in between would leave it on the wrong
    // cell.
    const SLGGRID_POS saved = PosOf(unit);
    SlgUnit_SetPos(unit, &at);
    int side = -1;
    // The loop ends after the first side that holds the target, so a target touching several sides
    // is reported on the lowest-numbered one.
    for (int d = 0; d < 4 && side < 0; d++) {
        int border[16];
        const int n = SlgUnit_GetBorderUnit(unit, d, border);
        for (int i = 0; i < n; i++)
            if (border[i] == target) side = d;
    }
    SlgUnit_SetPos(unit, &saved);
    return side;
}

// Clears the pointer after giving the record back, so a second call does nothing. The attack
// recheck, the second move and SlgAI_QuitAI all call it without knowing whether an area is held.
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
    // The limited area is a record of its own, so the full one is given back here. Either way the
    // caller ends up owning just the record that is returned.
    SlgGrid_ResetAreaInfo(area);
    return limited;
}

// Both flag bits must be set; one alone leaves the move area at its full size.
bool HasAreaDirective(int unit) { return SlgAIData_CheckFlag(unit, 0x1) && SlgAIData_CheckFlag(unit, 0x10); }

// The WAIT that ends the list becomes ATTACK on `at` from `side`, and a WAIT follows.
void AppendAttack(SLG_AI_RESULT_WORK* work, const SLGGRID_POS& at, int side) {
    // The last entry is overwritten and one is added, so the final index may be 3 at most. MOVE,
    // WAIT has last = 1 and becomes MOVE, ATTACK, WAIT with action_num 3. An empty or full list is
    // left as it is.
    const int last = work->action_num - 1;
    if (last < 0 || last >= 3) return;
    work->action[last] = SLG_AI_ACTION_ATTACK;
    work->action[last + 1] = SLG_AI_ACTION_WAIT;
    work->action_num++;
    work->attack_gpos = at;
    work->attack_dir = side;
}

// Shared by the magic, recover and grid change candidates, whose types use the same field names.
// No WAIT is put at the end of these lists.
template <class W>
int SetResultMagicLike(W* cand, SLG_AI_RESULT_WORK* work, int source_index) {
    work->move_gpos = cand->pos;
    work->attack_gpos = cand->target_pos;
    // A chanting unit gets neither MOVE nor a new RUNE: the list is just the continue action, with
    // the direction and spell of the winning candidate.
    if (WaitType() == 3) {
        work->action[0] = SLG_AI_ACTION_CHANT_CONTINUE;
        work->action_num = 1;
        work->magic_dir = cand->dir;
        work->magic_id = cand->magic_id;
        return 1;
    }
    int n = 0;
    // MOVE is left out when the chosen cell is the one the unit stands on, so the list begins
    // directly with the cast or the item.
    if (!Same(work->move_gpos, PosOf(source_index))) work->action[n++] = SLG_AI_ACTION_MOVE;
    // An item_id below 1 marks a candidate that casts from a sphere; otherwise the item is used
    // and magic_id and sphere_id stay untouched.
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

// Calling it again keeps the block already allocated and just sets the step back to 0, so the next
// SlgAI_AIMain call starts a new unit.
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

// Four conditional weight sets are tried in order and the first whose state check passes becomes
// the active one. When none passes, the unit goes back to its base set, but this is written only
// if another set is active.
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
    // This also drops the move_area pointer and sets the step to 0. The previous unit must
    // therefore have gone through SlgAI_QuitAI, or its area record would never be given back.
    std::memset(ai_work, 0, sizeof *ai_work);
    SlgAIUtil_Init();
    SlgAIUtil_MakeNearEnemyDistList(unit_index);
    SlgAI_SetWeight(unit_index);
    SlgAIEval_SetWork(unit_index);
    // A power of 0 is not an error: the unit still gets an area and can be evaluated from where it
    // stands. A wait type of 3 forces the same on the next line but one, so a chanting unit is
    // judged without moving.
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
    // Automatic move cost updates stay off while the unit is being evaluated. SlgAI_QuitAI
    // switches them on again, so every successful start needs its matching quit.
    SlgUnit_SetMoveCostAutoUpdateFlag(unit_index, 0);
    return 1;
}

// Undoes SlgAI_InitAI: the area record, the evaluation work and the move cost flag. SlgAI_AIMain
// reaches it through step 16, which is why the ordinary paths must end there and not return 1 by
// themselves.
int SlgAI_QuitAI(int unit_index) {
    ReleaseMoveArea();
    SlgAIEval_WorkFree(unit_index);
    SlgUnit_SetMoveCostAutoUpdateFlag(unit_index, 1);
    return 1;
}

// The skunk candidate is a fallback, handed out only when no kept candidate has positive marks and
// only if it was evaluated. Its isSkunk mark tells SlgAI_SetResult to treat it apart.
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
// Reads re_mv_work, the list of the second move, so the candidates of the first move in mv_work
// stay unchanged.
SlgAIEvalHeader* SlgAI_GetReMoveMaxMarks() { return Best(ai_work->re_mv_work.work, ai_work->re_mv_work.mv_num); }

int SlgAI_SetResultAttack(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index) {
    // The cast back from the header works because eval_head lies at the start of the candidate,
    // and only when the header came from the attack list.
    auto* cand = reinterpret_cast<SlgAIEvalAttackWork*>(head);
    work->move_gpos = cand->pos;
    work->attack_dir = -1;
    // A big unit attacks in the direction its candidate was scored with, and attack_gpos keeps
    // what SlgAI_SetResult put there. Other units aim at the first target's cell, and the side is
    // worked out as seen from the cell they will have moved to.
    if (SlgUnit_GetUnitSize(source_index) == SLG_UNIT_SIZE_BIG) {
        work->attack_dir = cand->dir;
    } else {
        const int target = cand->target_index[0];
        work->attack_gpos = PosOf(target);
        work->attack_dir = FindSide(source_index, work->move_gpos, target);
    }
    int n = 0;
    if (!Same(work->move_gpos, PosOf(source_index))) work->action[n++] = SLG_AI_ACTION_MOVE;
    // No WAIT follows the attack. SlgAI_IsMoveAIResult counts on this, since it takes MOVE
    // followed by WAIT as a turn without any attack.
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

// Leaves the unit on its cell and facing as it does now. It returns 1, which SlgAI_AIMain passes
// on as the end of the turn for units that cannot act.
int SlgAI_SetResultWait(SLG_AI_RESULT_WORK* work, int source_index) {
    work->action[0] = SLG_AI_ACTION_WAIT;
    work->action_num = 1;
    work->wait_dir = SlgUnit_GetDir(source_index);
    work->move_gpos = work->re_move_gpos = PosOf(source_index);
    return 1;
}

// Whatever the name suggests, this sets the single action that continues a chant. The cancel
// action is set in SlgAI_SetResult when a unit of wait type 3 finds no candidate.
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
        // Skunk candidates are put aside in the first pass, so they cannot beat a regular one
        // before it is known whether any regular attack or magic exists.
        if (best->isSkunk) {
            skunk[k] = best;
            continue;
        }
        if (k == SLG_AI_EVAL_KIND_ATTACK || k == SLG_AI_EVAL_KIND_MAGIC) offensive = true;
        // The strict comparison gives equal marks to the kind that comes first in the table:
        // attack before magic, magic before recover, and so on.
        if (best->marks > marks) {
            marks = best->marks;
            choice = best;
            kind = k;
        }
    }
    // Skunks count only without a regular attack or magic candidate, and must still beat the best
    // regular marks. With a move at 10 and an attack skunk at 12 the skunk wins; add a regular
    // magic at 1 and the skunk is ignored, so the move at 10 is taken.
    if (!offensive) {
        for (int k = 0; k < SLG_AI_EVAL_KIND_NUM; k++)
            if (skunk[k] && skunk[k]->marks > marks) {
                marks = skunk[k]->marks;
                choice = skunk[k];
                kind = k;
            }
    }
    if (!choice) {
        // With nothing to choose, a unit of wait type 3 gives up its chant, while any other unit
        // waits on its cell.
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
    // A forced spell, found in step 2, overrides the choice but keeps a chosen MOVE. The spell is
    // aimed at the cell the unit will then stand on: MOVE, WAIT becomes MOVE, RUNE, WAIT, and a
    // lone WAIT becomes RUNE, WAIT.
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
    // Copied last, when move_gpos is final. A unit without a second move thus ends with both cells
    // equal.
    work->re_move_gpos = work->move_gpos;
    return 1;
}

// True for a turn that would move and then do nothing, by a unit whose fixed or random attack
// weight is not zero. Such a unit gets another look for a target from its destination.
int SlgAI_IsMoveAIResult(SLG_AI_RESULT_WORK* work, int unit_index) {
    return work->action_num >= 2 && work->action[0] == SLG_AI_ACTION_MOVE && work->action[1] == SLG_AI_ACTION_WAIT &&
           (SlgAIData_GetAgentWeight(unit_index, SLG_AI_EVAL_KIND_ATTACK) ||
            SlgAIData_GetAgentRandWeight(unit_index, SLG_AI_EVAL_KIND_ATTACK));
}

// With a power of 0 the area is built around the destination alone, so the second attack
// evaluation looks for targets from there. move_power is set to match the new area.
void SlgAI_MakeAttackRecheckMoveArea(SLG_AI_RESULT_WORK* work, int unit_index) {
    ReleaseMoveArea();
    ai_work->move_area = SlgGrid_MakeMoveAreaUnit(unit_index, &work->move_gpos, 0);
    ai_work->move_power = 0;
}

// Returns 0 and leaves the MOVE, WAIT list unchanged when the second evaluation found no target.
// SlgAI_AIMain may then look for an object to strike.
int SlgAI_MakeAttackRecheckResult(SLG_AI_RESULT_WORK* work, int unit_index) {
    const SlgAIEvalHeader* best = SlgAI_GetAttackMaxMarks();
    if (!best) return 0;
    const int target = reinterpret_cast<const SlgAIEvalAttackWork*>(best)->target_index[0];
    AppendAttack(work, PosOf(target), FindSide(unit_index, work->move_gpos, target));
    return 1;
}

int SlgAI_MakeAttackObjResult(SLG_AI_RESULT_WORK* work, int unit_index) {
    // The attack area and the attack check are asked as if the unit already stood on its
    // destination, so it is put there for the search and put back before the result is written.
    const SLGGRID_POS saved = PosOf(unit_index);
    SlgUnit_SetPos(unit_index, &work->move_gpos);
    SLGGRID_AREAINFO* area = SlgGrid_MakeAttackArea(&work->move_gpos, SlgUnit_GetAttackArea(unit_index), 0,
                                                    !SlgUnit_IsThrowWeapon(unit_index), 0);
    int found = -1;
    // No marks are compared here: the first cell of the area that holds a fitting object ends the
    // search.
    for (int i = 0; area && i < area->pos_nums && found < 0; i++) {
        const int u = SlgUnit_GetUnitIndex(&area->pos[i]);
        // Empty cells, unit indices from 79 up, special stage objects and units that are not
        // objects are passed over.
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

// Answers whether the unit may move again after its action. It needs the skill parameter and must
// not be held or chanting, and a RUNE whose spell takes chant turns rules it out, as the caster
// has to stay for it.
int SlgAI_CheckReMove(SLG_AI_RESULT_WORK* work, int unit_index) {
    if (SlgUnit_CheckStatus(unit_index, STATUS_NO_MOVE) || !SlgUnit_GetSkillParam(unit_index, 25, 0)) return 0;
    const int wait_type = WaitType();
    if (wait_type == 1 || wait_type == 3) return 0;
    if ((work->action[0] == SLG_AI_ACTION_RUNE || work->action[1] == SLG_AI_ACTION_RUNE) &&
        SlgUnit_GetMagicChantTurn(unit_index, work->magic_id) != 0)
        return 0;
    // Something must be left to spend: a move power of 6 with a first move costing 4 leaves 2,
    // while a cost of 6 ends the turn.
    return SlgUnit_GetMoveCostReal(unit_index, &work->move_gpos) < SlgUnit_GetMovePower(unit_index);
}

int SlgAI_MakeReMoveArea(SLG_AI_RESULT_WORK* work, int unit_index) {
    SlgAIEval_SetWorkReMove(unit_index, &work->move_gpos);
    SLGGRID_POS after{};
    // A spell can leave its caster on another cell, so the second area starts from the position
    // after the cast and not from move_gpos.
    SlgRune_GetUseMagicAfterPos(unit_index, work->magic_id, &work->move_gpos, &work->attack_gpos, &after);
    // Power minus the cost of the first move. SlgAI_CheckReMove has already made sure that this is
    // above 0.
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
    // The directive's radius limits the second move only if the first one ended inside it. A unit
    // that is still outside may use its whole remaining area.
    if (HasAreaDirective(unit_index) && SlgGrid_GetDist(&work->move_gpos, &dest) <= SlgAIData_GetMoveArea(unit_index))
        area = LimitToDirective(unit_index, area);
    ai_work->move_area = area;
    return 1;
}

void SlgAI_SetReMoveResult(SLG_AI_RESULT_WORK* work, int) {
    const SlgAIEvalHeader* best = SlgAI_GetReMoveMaxMarks();
    work->re_move_gpos = best ? reinterpret_cast<const SlgAIEvalMoveWork*>(best)->pos : work->move_gpos;
}

// Gives the direction from the cell to the nearest enemy as seen from it, or -1 when no enemy is
// found.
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
        // Returning at once is allowed here because nothing has been set up yet that SlgAI_QuitAI
        // would have to undo.
        if (SlgUnit_CheckStatus(unit_index, STATUS_NO_ACTION)) return SlgAI_SetResultWait(work, unit_index);
        // Special objects never go through SlgAI_InitAI, so step 15 ends the turn by itself and
        // not through step 16. A refused pre-action turns into an ordinary wait.
        if (SlgAI_IsSpObj(unit_index)) {
            if (!SlgAI_PreActionSpObj(unit_index)) return SlgAI_SetResultWait(work, unit_index);
            w.ride_unit_index = -1;
            w.sp_step = 0;
            // When SlgAI_InitAI fails the step stays 0 and the whole start is repeated on the next
            // call.
            w.step = 15;
        } else if (SlgAI_InitAI(unit_index)) {
            w.step = 1;
        }
        return 0;
    case 1:
    case 11:
        // Steps 1 and 11 both wait for the evaluation work to be ready. After that the second move
        // goes on to 12, a unit of wait type 1 goes straight to its chant result in 14, and all
        // others start with the move candidates in 2.
        if (SlgAIEval_SetWorkWait()) w.step = w.step == 11 ? 12 : WaitType() == 1 ? 14 : 2;
        return 0;
    case 2:
        if (SlgAIMove_Main(unit_index, &w.mv_work, w.move_area, w.move_power)) {
            // Asked once, when the move evaluation is complete. A forced spell jumps to step 7;
            // the attack, magic, recover and grid change lists are then still zeroed and offer
            // nothing, so only a move or a wait can be chosen there.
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
            // The old attack candidates must go before the recheck, as they were scored for other
            // cells and SlgAI_GetAttackMaxMarks would mix them with the new ones.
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
            // An attack on a unit comes first. Objects are searched only when that fails and the
            // unit has flag 0x800.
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
        // Repeated on each call until the object's action reports its end. The post-action then
        // runs once, while ride_unit_index and ride_unit_after_pos are still valid.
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

// ---- Special stage objects ---------------------------------------------------

namespace {

// A starting place for a ship: the route (0 or 1) and the index of a point on that route.
struct PrePos {
    int ns;
    int gpos_no;
};

constexpr int SHIP_MAX = 4;
constexpr int SHIP_POINT_NUM = 5;
constexpr int SHIP_GET_OFF_NUM = 30;
constexpr int GRID_KIND_SHIP = 7;
constexpr int GRID_KIND_WATER = 5;
constexpr int GRID_KIND_ATR_FLOOR = 13;
constexpr int SP_RUNE_SPHERE = 56;
constexpr u_int RUNE_TASK_PRIORITY = 0x3000;
constexpr u_int FADE_TASK_PRIORITY = 0x500;
constexpr float FLOOR_FADE_TIME = 2.0f;
constexpr float SHIP_EXIT_TIME = 3.0f;

// Route 0 runs along v = 8 with rising h, route 1 along v = 9 with falling h. Route 1 has four
// points, and its {-1, -1} entry only fills the row. SlgAI_GetShipUnitPosNS tells the routes apart
// by v, so these values must not be mixed.
const SLGGRID_POS ship_move_gpos[2][SHIP_POINT_NUM] = {
    {{8, 0}, {8, 4}, {8, 10}, {8, 13}, {8, 17}},
    {{9, 17}, {9, 10}, {9, 4}, {9, 0}, {-1, -1}},
};
// The time of the leg that ends at the point with the same index; entry 0 is the trip from outside
// the map to the first point.
const float ship_move_time[2][SHIP_POINT_NUM] = {{3, 2, 2, 1, 2}, {3, 2, 2, 2, 1}};
// For each route, the world position where a ship appears and the one it sails to when it leaves.
const zuFVec ship_move_wpos[2][2] = {
    {{-950.0f, 7.499847f, 1750.0f, 1.0f}, {2650.0f, 7.499847f, 1750.0f, 1.0f}},
    {{2650.0f, 7.499847f, 1650.0f, 1.0f}, {-950.0f, 7.499847f, 1650.0f, 1.0f}},
};
// Cells where a rider may land at the end of each route, tried from the front. The order is
// therefore the order of preference.
const SLGGRID_POS ship_get_off_gpos[2][SHIP_GET_OFF_NUM] = {
    {{7, 17}, {6, 17}, {7, 16}, {7, 18}, {5, 17}, {6, 16}, {6, 18}, {7, 15}, {4, 17}, {5, 16},
     {6, 15}, {7, 14}, {5, 18}, {3, 17}, {4, 16}, {5, 15}, {6, 14}, {7, 13}, {4, 18}, {3, 19},
     {2, 17}, {3, 16}, {4, 15}, {5, 14}, {6, 13}, {7, 12}, {2, 18}, {3, 19}, {4, 20}, {2, 16}},
    {{10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0},
     {18, 1}, {20, 0}, {18, 2}, {21, 0}, {18, 3}, {22, 0}, {17, 3}, {18, 4}, {19, 3}, {23, 0},
     {16, 3}, {17, 4}, {18, 5}, {19, 4}, {20, 3}, {15, 3}, {16, 4}, {17, 5}, {18, 6}, {19, 5}},
};
// Recorded for a ship that has left the map. The v values stay 8 and 9, so the route can still be
// read from the record when the ship comes back.
const SLGGRID_POS ship_move_end_gpos[2] = {{8, 19}, {9, 19}};
// Indexed by the number of ships registered so far. The third ship, for example, gets route 0,
// point 4, which is cell (8, 17).
const PrePos ship_preset_gpos[SHIP_MAX] = {{0, 1}, {1, 1}, {0, 4}, {1, 3}};
const SLGGRID_POS _l_rod_gpos[9] = {{10, 4}, {7, 7}, {4, 10}, {13, 7}, {10, 10}, {7, 13}, {16, 10}, {13, 13}, {10, 16}};
// Indexed by the new floor attribute, 0 to 5. The ids are not in ascending order: attribute 5 uses
// 211.
const int atr_magic_id_list[6] = {209, 210, 212, 213, 214, 211};

// No ship slot holds a unit until a battle sets them up (and after it ends):
// a zeroed slot would read as unit 0 on cell (0, 0).
SlgAISpObjData sp_work = [] {
    SlgAISpObjData w{};
    for (SlgAIShipUnitWork& s : w.s_work.s_unit) s.unit_index = -1;
    return w;
}();
// The floor's fade tasks while its turn runs. The record keeps its 32-bit
// task fields at 0: handles are meaningless outside the turn and never saved.
SLGTASK* atr_fade_in_task;
SLGTASK* atr_fade_out_task;

bool SameCell(const SLGGRID_POS& a, const SLGGRID_POS& b) { return a.v == b.v && a.h == b.h; }

SLGGRID_POS ShipPoint(int ns, int no) {
    SLGGRID_POS p{};
    SlgAI_GetShipMovePos(no, ns, &p);
    return p;
}

// The unit carried on a ship's cell: none for an air unit or the ship itself.
int RiderOn(int ship, const SLGGRID_POS& cell) {
    const int u = SlgUnit_GetUnitIndex(&cell);
    return u >= 0 && u != ship && !SlgUnit_IsAirUnit(u) ? u : -1;
}

// Special objects carry out their own action, so the list handed back is just one WAIT with the
// given facing.
void WaitAlone(SLG_AI_RESULT_WORK* work, int unit, int dir) {
    SlgAI_SetResultWait(work, unit);
    work->action[0] = SLG_AI_ACTION_WAIT;
    work->action_num = 1;
    work->wait_dir = dir;
}

// A null area contains no cell, so a rider whose move area could not be made finds no place to
// land and the ship waits.
bool InArea(const SLGGRID_AREAINFO* area, const SLGGRID_POS& cell) {
    for (int i = 0; area && i < area->pos_nums; i++)
        if (SameCell(area->pos[i], cell)) return true;
    return false;
}

// Tests whether the ship can act at all this turn; 0 makes it wait. A hidden ship aims at point 0
// and a visible one at the next point, so from point 1 of route 0 the target is (8, 10). At the
// end of the route the question is whether the rider can land.
int _stage_pre_action_ship(int unit) {
    SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit);
    if (!s) return 0;
    AI_WORK& w = *ai_work;
    w.ride_unit_index = RiderOn(unit, s->gpos);
    const int ns = SlgAI_GetShipUnitPosNS(unit);
    const int present = s->disp_on ? s->gpos_no : 0;
    if (!SlgAI_IsShipMoveIndexMax(present, ns)) {
        const SLGGRID_POS target = ShipPoint(ns, s->disp_on ? present + 1 : present);
        const int other = SlgAI_GetShipUnitIndex(&target);
        // A visible ship on the target cell blocks the way. A hidden one does not, because its
        // record is only a parking place.
        if (other >= 0 && other != unit && SlgAI_IsShipUnitDispOn(other)) return 0;
        if (w.ride_unit_index >= 0 && SlgUnit_GetUnitIndex(&target) >= 0) return 0;
        // The target becomes ship ground before the ship sets off. The cell it leaves is turned
        // back to water in the post-action.
        SlgGrid_SetGridKind(&target, GRID_KIND_SHIP);
    } else if (w.ride_unit_index >= 0) {
        const int rider = w.ride_unit_index;
        SLGGRID_AREAINFO* area = SlgGrid_MakeMoveAreaUnit(rider, &s->gpos, SlgUnit_GetMovePower(rider));
        bool found = false;
        for (int i = 0; i < SHIP_GET_OFF_NUM && !found; i++) {
            const SLGGRID_POS& c = ship_get_off_gpos[ns][i];
            // The cell must be usable, empty, open to this rider and within its reach from the
            // ship. The first that fits is kept for the action and the post-action.
            if (SlgGrid_CheckUse(&c) && SlgUnit_GetUnitIndex(&c) < 0 &&
                SlgUnit_CheckEnableMove_NoCheckAreaHit(rider, &c) && InArea(area, c)) {
                w.ride_unit_after_pos = c;
                found = true;
            }
        }
        if (area) SlgGrid_ResetAreaInfo(area);
        // Without a landing cell the ship stays where it is with its rider and tries again next
        // turn.
        if (!found) return 0;
    }
    const SLGGRID_POS here = ShipPoint(ns, present);
    SlgCursor_SetPos(&here);
    return 1;
}

// The ship (and its rider) sail to point `no` of route `ns`.
int SailTo(int unit, int ns, int no) {
    AI_WORK& w = *ai_work;
    const SLGGRID_POS c = ShipPoint(ns, no);
    SlgCursor_SetPos(&c);
    zuFVec goal{};
    SlgGrid_GetCenterWorldPos(&goal, &c);
    const float time = ship_move_time[ns][no];
    SlgUnit_MoveSetWorldPosByTime(unit, &goal, time);
    if (w.ride_unit_index >= 0) SlgUnit_MoveSetWorldPosByTime(w.ride_unit_index, &goal, time);
    // The rider's new cell is only noted here, as both are still sailing; the post-action places
    // the rider on it. The return value of 0 lets the caller report that the action is still
    // running.
    w.ride_unit_after_pos = c;
    w.sp_step = 1;
    return 0;
}

int _stage_action_ship(SLG_AI_RESULT_WORK* work, int unit) {
    AI_WORK& w = *ai_work;
    SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit);
    if (!s) return 1;
    const int ns = SlgAI_GetShipUnitPosNS(unit);
    // Worked out anew on every call, yet stable during the action, since gpos_no and disp_on are
    // not changed until the post-action.
    const bool at_end = s->disp_on && SlgAI_IsShipMoveIndexMax(s->gpos_no, ns);
    switch (w.sp_step) {
    case 0:
        WaitAlone(work, unit, ns == 0 ? 3 : 2);
        if (!s->disp_on) {
            // Shows the model only. disp_on stays 0 on purpose, because the post-action reads it
            // to see that the ship has just entered.
            if (SubCharacter* sc = SlgUnit_GetSCP(unit, 0)) SCDisplaySwitch(sc, 1);
            SlgUnit_SetWorldPos(unit, 0, &ship_move_wpos[ns][0]);
            return SailTo(unit, ns, 0);
        }
        w.ride_unit_index = RiderOn(unit, s->gpos);
        if (!at_end) return SailTo(unit, ns, s->gpos_no + 1);
        // The rider walks off first and the ship sails out once it has landed. An empty ship
        // leaves at once and goes straight to sub-step 2.
        if (w.ride_unit_index >= 0) {
            SlgUnit_MoveSet(w.ride_unit_index, &w.ride_unit_after_pos);
            w.sp_step = 1;
        } else {
            SlgUnit_MoveSetWorldPosByTime(unit, &ship_move_wpos[ns][1], SHIP_EXIT_TIME);
            w.sp_step = 2;
        }
        SlgCursor_SetUnitPos(unit);
        return 0;
    case 1:
        // On an ordinary leg the turn ends when the ship arrives. The lines after this one apply
        // only at the end of the route.
        if (!at_end) return SlgUnit_MoveEnd(unit) ? 1 : 0;
        if (w.ride_unit_index >= 0 && !SlgUnit_MoveEnd(w.ride_unit_index)) return 0;
        SlgUnit_MoveSetWorldPosByTime(unit, &ship_move_wpos[ns][1], SHIP_EXIT_TIME);
        w.sp_step = 2;
        return 0;
    case 2: return SlgUnit_MoveEnd(unit) ? 1 : 0;
    default: return 1;
    }
}

void _stage_post_action_ship(int unit) {
    AI_WORK& w = *ai_work;
    SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit);
    if (!s) return;
    // Entering the map: the ship is now recorded as visible on point 0. Its stored cell is not
    // turned to water, since it came from outside the route.
    if (!s->disp_on) {
        SlgAI_SetShipUnitDisp(unit, 1);
        SlgAI_SetShipUnitPosIndex(unit, 0);
        return;
    }
    const int ns = SlgAI_GetShipUnitPosNS(unit);
    // Has to come before the index changes, because s->gpos is still the cell the ship is leaving.
    SlgGrid_SetGridKind(&s->gpos, GRID_KIND_WATER);
    const int rider = w.ride_unit_index;
    if (!SlgAI_IsShipMoveIndexMax(s->gpos_no, ns)) {
        if (rider >= 0) SlgUnit_SetPos(rider, &w.ride_unit_after_pos);
        SlgAI_SetShipUnitPosIndex(unit, s->gpos_no + 1);
        return;
    }
    // Out of the map: hidden on the route's last point, recorded on the side's end cell.
    SlgAI_SetShipUnitDisp(unit, 0);
    SlgAI_SetShipUnitPosIndex(unit, s->gpos_no);
    // Must follow the call above, which writes the route point into the record and would overwrite
    // the end cell. With disp_on at 0 the old index is ignored, and the ship enters again at point
    // 0 on its next turn.
    SlgAI_SetShipUnitDispOffPos(unit, ns);
    if (rider >= 0) SlgUnit_SetPos(rider, &w.ride_unit_after_pos);
}

bool TaskRuns(SLGTASK* task) { return task && SlgTask_IsRunning(task); }

// If no start info is available the task stays null. TaskRuns then gives false, so the object's
// turn ends and does not hang.
int StartSpRune(int unit, int magic, SLGGRID_POS cell) {
    AI_WORK& w = *ai_work;
    SLG_RUNE_WORK* info = SlgRune_SetStartInfo(SP_RUNE_SPHERE, magic, unit, &cell, -1);
    w.rune_info = info;
    w.rune_task = info ? SlgTask_AddTaskMain(RUNE_TASK_PRIORITY, SlgRune_TaskStart, info, nullptr) : nullptr;
    return 0;
}

int _stage_action_l_rod(SLG_AI_RESULT_WORK* work, int unit) {
    AI_WORK& w = *ai_work;
    if (w.sp_step == 0) {
        WaitAlone(work, unit, SlgUnit_GetDir(unit));
        // The index must stay below the table size, so the 9 and the number of cells have to
        // change together.
        const SLGGRID_POS cell = _l_rod_gpos[Rand(9)];
        StartSpRune(unit, 193, cell);
        SlgCursor_SetPos(&cell);
        w.sp_step = 1;
        return 0;
    }
    // The turn lasts as long as the rune task that was started in sub-step 0.
    return TaskRuns(w.rune_task) ? 0 : 1;
}

// Fades the floor model of one attribute out (or in) once the rune's effect
// signals it, over two seconds.
int FloorFade(int attribute, bool out, int* step, float* time) {
    // Attributes 1 to 5 belong to the map's sub characters 14 to 18, so attribute 3 is number 16.
    // Attribute 0 has no floor model, and its fade is finished at once, as it is when the model is
    // missing.
    SubCharacter* sc = attribute >= 1 && attribute <= 5 ? gMapSceneGetSubCharacter(13 + attribute) : nullptr;
    if (!sc) return 1;
    const float dt = gGetDT();
    switch (*step) {
    case 0:
        // Without a rune effect there is no signal to wait for.
        if (ai_work && ai_work->rune_info && !SlgRune_CheckMagicEfctFlg(ai_work->rune_info, 0x2000000)) break;
        *time = 0.0f;
        *step = 1;
        break;
    case 1:
        SCSetGroupDrawFlag(sc, 0, 1);
        SCSetAlpha(sc, out ? 1.0f : 0.0f);
        *step = 2;
        break;
    case 2:
        SCSetAlphaSmooth(sc, out ? 0.0f : 1.0f, FLOOR_FADE_TIME);
        *time = 0.0f;
        *step = 3;
        break;
    default:
        *time += dt;
        if (*time > FLOOR_FADE_TIME) {
            // A floor that has faded out is no longer drawn. One that has faded in keeps its draw
            // flag.
            if (out) SCSetGroupDrawFlag(sc, 0, 0);
            return 1;
        }
        break;
    }
    SCUpdateAlpha(sc, dt);
    return 0;
}

int _atr_floor_fade_out(void* data) {
    SlgAIAtrWork& a = sp_work.a_work;
    return FloorFade(*static_cast<int*>(data), true, &a.fade_out_step, &a.fade_out_time);
}
int _atr_floor_fade_in(void* data) {
    SlgAIAtrWork& a = sp_work.a_work;
    return FloorFade(*static_cast<int*>(data), false, &a.fade_in_step, &a.fade_in_time);
}

int _stage_action_atr_floor(SLG_AI_RESULT_WORK* work, int unit) {
    AI_WORK& w = *ai_work;
    SlgAIAtrWork& a = sp_work.a_work;
    switch (w.sp_step) {
    case 0: {
        // Adds 1 to 5 modulo 6, so the new attribute always differs from the present one: from 4
        // with Rand(5) giving 3, (4 + 3 + 1) % 6 is 2.
        a.next_atr = (a.now_atr + Rand(5) + 1) % 6;
        WaitAlone(work, unit, SlgUnit_GetDir(unit));
        SlgCursor_SetUnitPos(unit);
        // The area is kept in a_work over several frames. Sub-step 2 gives it back, or
        // SlgAI_QuitAtrFloorWork if the battle ends earlier.
        SLGGRID_AREAINFO* area = SlgGrid_MakeGridKindArea(GRID_KIND_ATR_FLOOR);
        if (area) a.atr_area.set(area);
        else a.atr_area.addr = 0;
        w.sp_step = 1;
        return 0;
    }
    case 1: {
        SLGGRID_POS cell{};
        SlgUnit_GetPos(unit, &cell);
        StartSpRune(unit, atr_magic_id_list[a.next_atr], cell);
        // Both tasks get pointers into a_work and read the attribute anew on each run, so now_atr
        // and next_atr must not change before both fades have ended.
        atr_fade_out_task = SlgTask_AddTaskMain(FADE_TASK_PRIORITY, _atr_floor_fade_out, &a.now_atr, nullptr);
        atr_fade_in_task = SlgTask_AddTaskMain(FADE_TASK_PRIORITY, _atr_floor_fade_in, &a.next_atr, nullptr);
        w.sp_step = 2;
        return 0;
    }
    case 2:
        // The cells change their attribute only after both floor models have finished fading.
        if (TaskRuns(atr_fade_out_task) || TaskRuns(atr_fade_in_task)) return 0;
        atr_fade_out_task = atr_fade_in_task = nullptr;
        if (SLGGRID_AREAINFO* area = a.atr_area.get()) {
            for (int i = 0; i < area->pos_nums; i++) SlgGrid_ChangeGridAttribute(&area->pos[i], a.next_atr, -1);
            SlgGrid_ResetAreaInfo(area);
        }
        a.atr_area.addr = 0;
        // Allowed only now that the fade-out task, which reads now_atr, has stopped.
        a.now_atr = a.next_atr;
        w.sp_step = 3;
        return 0;
    case 3:
        // The rune may outlast the fades, so the turn waits for it before the change flags of the
        // grid are reset.
        if (TaskRuns(w.rune_task)) return 0;
        SlgGrid_ResetGridAttributeChangeFlag();
        return 1;
    default: return 1;
    }
}

// Checks loaded values before they are used as indices: gpos_no for the route tables, ship_num for
// the preset places and now_atr for the attributes. A unit_index of -1 is valid and marks an empty
// slot.
bool SaneSpObjData(const SlgAISpObjData& d) {
    if (d.s_work.ship_num < 0 || d.s_work.ship_num > SHIP_MAX) return false;
    for (const SlgAIShipUnitWork& s : d.s_work.s_unit)
        if (s.unit_index < -1 || s.unit_index >= SLGUNIT_MAX || s.gpos_no < 0 || s.gpos_no >= SHIP_POINT_NUM)
            return false;
    return d.a_work.now_atr >= 0 && d.a_work.now_atr <= 5;
}

}  // namespace

// 0 means an ordinary unit. Ships count on every map, the other three types only on their own map;
// elsewhere such a unit goes through the normal evaluation.
int SlgAI_GetTypeSpObj(int unit_index) {
    if (SlgUnit_IsShipUnit(unit_index)) return 1;
    const int map = SlgGameWork_GetMapID();
    if (SlgUnit_IsLRodUnit(unit_index) && map == 360) return 2;
    if (SlgUnit_IsAtrFloorUnit(unit_index) && map == 345) return 3;
    if (SlgUnit_IsMSHAUnit(unit_index) && map == 333) return 4;
    return 0;
}

int SlgAI_IsSpObj(int unit_index) { return SlgAI_GetTypeSpObj(unit_index) != 0; }

int SlgAI_PreActionSpObj(int unit_index) {
    if (!ai_work) return 0;
    switch (SlgAI_GetTypeSpObj(unit_index)) {
    case 1: return _stage_pre_action_ship(unit_index);
    case 2: return 1;
    case 3: {
        SlgAIAtrWork& a = sp_work.a_work;
        // The fade tasks continue from these counters, so they must be back at 0 before each turn
        // or a fade would start in its final step.
        a.fade_in_step = a.fade_out_step = 0;
        a.fade_in_time = a.fade_out_time = 0.0f;
        a.fade_in_task.addr = a.fade_out_task.addr = 0;
        atr_fade_in_task = atr_fade_out_task = nullptr;
        SlgCursor_DispSwitch(0);
        return 1;
    }
    case 4: return 1;
    default: return 0;
    }
}

// Returns 1 when the action is over, also when there is no work block, so that a caller never
// waits for something that cannot run.
int SlgAI_ActionSpObj(SLG_AI_RESULT_WORK* work, int unit_index) {
    if (!ai_work) return 1;
    switch (SlgAI_GetTypeSpObj(unit_index)) {
    case 1: return _stage_action_ship(work, unit_index);
    case 2: return _stage_action_l_rod(work, unit_index);
    case 3: return _stage_action_atr_floor(work, unit_index);
    default:
        // An object without an action of its own ends its turn waiting.
        WaitAlone(work, unit_index, SlgUnit_GetDir(unit_index));
        return 1;
    }
}

// Only ships have something to settle afterwards; the attribute floor makes its changes during its
// own action.
void SlgAI_PostActionSpObj(int unit_index) {
    if (ai_work && SlgAI_GetTypeSpObj(unit_index) == 1) _stage_post_action_ship(unit_index);
}

void SlgAI_InitShipUnitWork() {
    std::memset(&sp_work.s_work, 0, sizeof sp_work.s_work);
    for (SlgAIShipUnitWork& s : sp_work.s_work.s_unit) s.unit_index = -1;
}

SlgAIShipUnitWork* SlgAI_GetShipUnitWork(int unit_index) {
    // Empty slots hold -1, so without this test a lookup of -1 would return a free slot as if it
    // were a ship.
    if (unit_index < 0) return nullptr;
    for (SlgAIShipUnitWork& s : sp_work.s_work.s_unit)
        if (s.unit_index == unit_index) return &s;
    return nullptr;
}

// Gives the ship's cell and returns its facing, 3 for route 0 and 2 for route 1, or -1 once four
// ships are registered. Ask before SlgAI_SetShipUnitWork, which raises ship_num: the first ship
// gets cell (8, 4) and facing 3.
int SlgAI_GetShipPresetPos(int unit_index, SLGGRID_POS* gpos) {
    if (sp_work.s_work.ship_num >= SHIP_MAX) return -1;
    int ns;
    if (const SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index)) {
        ns = SlgAI_GetShipUnitPosNS(unit_index);
        if (gpos) *gpos = s->gpos;
    } else {
        const PrePos& pre = ship_preset_gpos[sp_work.s_work.ship_num];
        ns = pre.ns;
        if (gpos) SlgAI_GetShipMovePos(pre.gpos_no, ns, gpos);
    }
    return ns == 0 ? 3 : 2;
}

void SlgAI_SetShipUnitWork(int unit_index, const SLGGRID_POS* gpos) {
    SlgAIShipWork& sw = sp_work.s_work;
    // A full count, an index out of range, a null position or a ship that is already registered
    // leaves everything unchanged.
    if (sw.ship_num >= SHIP_MAX || unit_index < 0 || unit_index >= SLGUNIT_MAX || !gpos ||
        SlgAI_GetShipUnitWork(unit_index))
        return;
    for (SlgAIShipUnitWork& s : sw.s_unit) {
        if (s.unit_index != -1) continue;
        s.unit_index = unit_index;
        s.gpos = *gpos;
        s.disp_on = 1;
        // The route follows from v, and the index is that of the route point equal to the given
        // cell.
        const int ns = gpos->v == 9 ? 1 : 0;
        for (int i = 0; i < SHIP_POINT_NUM; i++)
            if (SameCell(ship_move_gpos[ns][i], *gpos)) s.gpos_no = i;
        sw.ship_num++;
        return;
    }
}

// Frees the slot but leaves ship_num alone, so that count means registrations so far and a preset
// place is not handed out twice.
void SlgAI_DeleteShipUnitWork(int unit_index) {
    if (SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index)) {
        s->unit_index = -1;
        s->disp_on = 0;
    }
}

int SlgAI_GetShipMovePos(int gpos_no, int ns, SLGGRID_POS* gpos) {
    if (ns < 0 || ns >= 2 || gpos_no < 0 || gpos_no >= SHIP_POINT_NUM || !gpos) return 0;
    *gpos = ship_move_gpos[ns][gpos_no];
    return 1;
}

// The last index is 4 on route 0 and 3 on route 1, whose fifth entry is no real cell. Callers test
// this before they ask for the next point.
int SlgAI_IsShipMoveIndexMax(int gpos_no, int ns) { return gpos_no >= (ns == 0 ? 4 : 3); }

// Finds hidden ships too, by their recorded cell, so a caller that wants ships on the map must
// also test SlgAI_IsShipUnitDispOn.
int SlgAI_GetShipUnitIndex(const SLGGRID_POS* gpos) {
    if (!gpos) return -1;
    for (const SlgAIShipUnitWork& s : sp_work.s_work.s_unit)
        if (s.unit_index >= 0 && SameCell(s.gpos, *gpos)) return s.unit_index;
    return -1;
}

void SlgAI_GetShipUnitPos(int unit_index, SLGGRID_POS* gpos) {
    if (const SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index); s && gpos) *gpos = s->gpos;
}

int SlgAI_GetShipUnitPosIndex(int unit_index) {
    const SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index);
    return s ? s->gpos_no : -1;
}

// Route 1 for v = 9, otherwise 0. A unit that is not registered is judged by its position on the
// grid.
int SlgAI_GetShipUnitPosNS(int unit_index) {
    SLGGRID_POS p{};
    if (const SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index)) p = s->gpos;
    else SlgUnit_GetPos(unit_index, &p);
    return p.v == 9 ? 1 : 0;
}

// Moves the record and the unit together. SlgAI_SetShipUnitDispOffPos changes just the record, so
// the two differ while a ship is away.
void SlgAI_SetShipUnitPos(int unit_index, const SLGGRID_POS* gpos) {
    SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index);
    if (!s || !gpos) return;
    s->gpos = *gpos;
    SlgUnit_SetPos(unit_index, gpos);
}

void SlgAI_SetShipUnitPosIndex(int unit_index, int gpos_no) {
    SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index);
    SLGGRID_POS p{};
    // The route is read from the present record, so a hidden ship parked on (8, 19) and set to
    // index 0 appears on (8, 0). An index out of range changes nothing.
    if (!s || !SlgAI_GetShipMovePos(gpos_no, SlgAI_GetShipUnitPosNS(unit_index), &p)) return;
    SlgAI_SetShipUnitPos(unit_index, &p);
    s->gpos_no = gpos_no;
}

void SlgAI_SetShipUnitDisp(int unit_index, int on) {
    SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index);
    if (!s) return;
    s->disp_on = on;
    SlgUnit_DispSwitch(unit_index, 0, on);
}

int SlgAI_IsShipUnitDispOn(int unit_index) {
    const SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index);
    return s && s->disp_on ? 1 : 0;
}

void SlgAI_SetShipUnitDispOffPos(int unit_index, int ns) {
    SlgAIShipUnitWork* s = SlgAI_GetShipUnitWork(unit_index);
    if (s && ns >= 0 && ns < 2) s->gpos = ship_move_end_gpos[ns];
}

// Only zeroes the work and does not give back a floor area. SlgAI_QuitAtrFloorWork does that first
// and then calls this.
void SlgAI_InitAtrFloorWork() {
    std::memset(&sp_work.a_work, 0, sizeof sp_work.a_work);
    atr_fade_in_task = atr_fade_out_task = nullptr;
}

void SlgAI_QuitAtrFloorWork() {
    if (SLGGRID_AREAINFO* area = sp_work.a_work.atr_area.get()) SlgGrid_ResetAreaInfo(area);
    SlgAI_InitAtrFloorWork();
}

void SlgAI_InitSpObjWork() {
    SlgAI_InitShipUnitWork();
    SlgAI_InitAtrFloorWork();
}

void SlgAI_QuitSpObjWork() {
    SlgAI_QuitAtrFloorWork();
    SlgAI_InitShipUnitWork();
}

void SlgAI_MakeSuspendData() {
    SlgAISpObjData* out = SlgSavedataGetAISpObjData();
    if (!out) return;
    *out = sp_work;
    // Task handles and the floor area live only during the floor's turn.
    out->a_work.fade_in_task.addr = out->a_work.fade_out_task.addr = 0;
    out->a_work.atr_area.addr = 0;
}

// Starts from empty state, so missing or refused data leaves no ships and attribute 0. Only the
// ship slots and now_atr are taken over, as the fade values have no meaning outside a turn.
void SlgAI_ResumeData() {
    const SlgAISpObjData* saved = SlgSavedataGetAISpObjData();
    SlgAI_InitSpObjWork();
    if (!saved) return;
    if (!SaneSpObjData(*saved)) {
        std::fprintf(stderr, "SlgAI: saved special object data refused\n");
        return;
    }
    sp_work.s_work = saved->s_work;
    sp_work.a_work.now_atr = saved->a_work.now_atr;
    for (int u = 0; u < SLG_AI_DATA_UNIT_NUM; u++) {
        const SlgAIShipUnitWork* s = SlgUnit_IsShipUnit(u) ? SlgAI_GetShipUnitWork(u) : nullptr;
        if (!s) continue;
        // The ship ground under a visible ship is set again from its record, and a ship that was
        // away is hidden again.
        if (s->disp_on) SlgGrid_SetGridKind(&s->gpos, GRID_KIND_SHIP);
        else SlgAI_SetShipUnitDisp(u, 0);
    }
}
