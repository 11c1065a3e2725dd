// Battle AI: plays the turn of a computer unit frame by frame. The move,
// attack, magic, recover and grid-change agents propose scored candidates;
// the best becomes an action list the unit turn carries out, with an attack
// re-check after a pure move and a move after the action for units with
// the re-move skill. Special stage objects act by their own rules.
#pragma once
#include "src/game/slg/slg_ai_attack.h"
#include "src/game/slg/slg_ai_gridchange.h"
#include "src/game/slg/slg_ai_magic.h"
#include "src/game/slg/slg_ai_move.h"
#include "src/game/slg/slg_ai_recover.h"
#include "src/game/slg/slg_grid.h"

struct SLGTASK;

enum {
    SLG_AI_ACTION_WAIT = 0,
    SLG_AI_ACTION_MOVE = 1,
    SLG_AI_ACTION_RE_MOVE = 2,
    SLG_AI_ACTION_ATTACK = 3,
    SLG_AI_ACTION_RUNE = 4,
    SLG_AI_ACTION_ITEM = 5,
    SLG_AI_ACTION_CHANT_CONTINUE = 6,
    SLG_AI_ACTION_CHANT_CANCEL = 7,
    SLG_AI_ACTION_MAX = 8,
};

// A computer unit's action list, performed in order by the unit turn.
struct SLG_AI_RESULT_WORK {
    int action[4];
    int action_num;            // valid entries of `action` (1 to 3)
    int magic_id;              // magic of a RUNE or CHANT_CONTINUE action
    int sphere_id;             // rune carrying the magic; 56 for a forced rune
    int item_id;               // item of an ITEM action
    int magic_dir;
    int attack_dir;            // side 0-3 the attack is made from, -1 not set
    SLGGRID_POS move_gpos;     // cell the unit moves to (its own cell when it stays)
    SLGGRID_POS attack_gpos;   // cell aimed at by the attack, rune or item
    SLGGRID_POS re_move_gpos;  // cell of the move after the action (move_gpos when none)
    int wait_dir;              // facing of a WAIT
};

struct AI_WORK {
    u_int step;
    u_int sp_step;                    // sub-step of a special object's action
    int ride_unit_index;              // unit carried by a ship, -1 none
    SLGGRID_POS ride_unit_after_pos;
    void* rune_info;                  // rune start record of a special object's rune
    SLGTASK* rune_task;
    int move_power;                   // power the move area was built with
    int magic_id;                     // magic the unit must cast this turn, 0 none
    SLGGRID_AREAINFO* move_area;      // cells the agents may stand the unit on
    SlgAIAttackWork at_work;
    SlgAIMagicWork mg_work;
    SlgAIRecoverWork re_work;
    SlgAIMoveWork mv_work;
    SlgAIGridChangeWork gc_work;
    SlgAIMoveWork re_mv_work;         // the move after the action
};

void SlgAI_Init();
void SlgAI_Quit();
int SlgAI_AIMain(SLG_AI_RESULT_WORK* work, int unit_index);
int SlgAI_GetDir(int source_index, SLGGRID_POS* pos);
// The machine's work; null outside a battle.
AI_WORK* SlgAI_GetWork();

int SlgAI_InitAI(int unit_index);
int SlgAI_QuitAI(int unit_index);
void SlgAI_SetWeight(int unit_index);
int SlgAI_SetResult(SLG_AI_RESULT_WORK* work, int source_index);
SlgAIEvalHeader* SlgAI_GetAttackMaxMarks();
SlgAIEvalHeader* SlgAI_GetMagicMaxMarks();
SlgAIEvalHeader* SlgAI_GetRecoverMaxMarks();
SlgAIEvalHeader* SlgAI_GetMoveMaxMarks();
SlgAIEvalHeader* SlgAI_GetGridChangeMaxMarks();
SlgAIEvalHeader* SlgAI_GetReMoveMaxMarks();
int SlgAI_SetResultAttack(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index);
int SlgAI_SetResultMagic(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index);
int SlgAI_SetResultRecover(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index);
int SlgAI_SetResultMove(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index);
int SlgAI_SetResultGridChange(SlgAIEvalHeader* head, SLG_AI_RESULT_WORK* work, int source_index);
int SlgAI_SetResultWait(SLG_AI_RESULT_WORK* work, int source_index);
int SlgAI_CheckCancel(SLG_AI_RESULT_WORK* work, int source_index);
int SlgAI_IsMoveAIResult(SLG_AI_RESULT_WORK* work, int unit_index);
void SlgAI_MakeAttackRecheckMoveArea(SLG_AI_RESULT_WORK* work, int unit_index);
int SlgAI_MakeAttackRecheckResult(SLG_AI_RESULT_WORK* work, int unit_index);
int SlgAI_MakeAttackObjResult(SLG_AI_RESULT_WORK* work, int unit_index);
int SlgAI_CheckReMove(SLG_AI_RESULT_WORK* work, int unit_index);
int SlgAI_MakeReMoveArea(SLG_AI_RESULT_WORK* work, int unit_index);
void SlgAI_SetReMoveResult(SLG_AI_RESULT_WORK* work, int unit_index);

// Special stage objects.
// 1 for a unit the AI treats as a special object (none yet).
int SlgAI_IsSpObj(int unit_index);
int SlgAI_PreActionSpObj(int unit_index);
int SlgAI_ActionSpObj(SLG_AI_RESULT_WORK* work, int unit_index);
void SlgAI_PostActionSpObj(int unit_index);
// The ship unit whose hull covers the cell, -1 when none (no ships yet).
int SlgAI_GetShipUnitIndex(const SLGGRID_POS* gpos);
// 1 while the ship unit is shown (no ships yet: 1).
int SlgAI_IsShipUnitDispOn(int unit_index);
// The ship's preset facing; writes its preset cell (no ships yet: -1, nothing written).
int SlgAI_GetShipPresetPos(int unit_index, SLGGRID_POS* gpos);
// Registers a ship unit at a cell (no ships yet: nothing).
void SlgAI_SetShipUnitWork(int unit_index, const SLGGRID_POS* gpos);
void SlgAI_InitSpObjWork();
void SlgAI_QuitSpObjWork();
void SlgAI_MakeSuspendData();
void SlgAI_ResumeData();
