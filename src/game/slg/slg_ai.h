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
#include "src/game/slg/sys/slg_savedata.h"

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

// Special stage objects: ships that sail a fixed route carrying a unit, a
// rod that calls down a rune, an attribute floor that changes its cells'
// element each turn. Kinds: 1 ship, 2 rod, 3 attribute floor, 4 an object
// without an action; 0 none.
int SlgAI_GetTypeSpObj(int unit_index);
int SlgAI_IsSpObj(int unit_index);
// 1 when the object acts this turn, 0 when it only waits.
int SlgAI_PreActionSpObj(int unit_index);
// One frame of the object's action; 1 when finished.
int SlgAI_ActionSpObj(SLG_AI_RESULT_WORK* work, int unit_index);
void SlgAI_PostActionSpObj(int unit_index);

// The ship table (four slots; `ship_num` counts registrations and is never lowered).
void SlgAI_InitShipUnitWork();
SlgAIShipUnitWork* SlgAI_GetShipUnitWork(int unit_index);
// The ship's start cell and facing (3 on route 0, 2 on route 1); -1 with four ships registered.
int SlgAI_GetShipPresetPos(int unit_index, SLGGRID_POS* gpos);
void SlgAI_SetShipUnitWork(int unit_index, const SLGGRID_POS* gpos);
void SlgAI_DeleteShipUnitWork(int unit_index);
int SlgAI_GetShipMovePos(int gpos_no, int ns, SLGGRID_POS* gpos);
int SlgAI_IsShipMoveIndexMax(int gpos_no, int ns);
// The ship registered on the cell, -1 when none.
int SlgAI_GetShipUnitIndex(const SLGGRID_POS* gpos);
void SlgAI_GetShipUnitPos(int unit_index, SLGGRID_POS* gpos);
int SlgAI_GetShipUnitPosIndex(int unit_index);
// The ship's route: 1 when its cell lies on row 9, else 0.
int SlgAI_GetShipUnitPosNS(int unit_index);
void SlgAI_SetShipUnitPos(int unit_index, const SLGGRID_POS* gpos);
void SlgAI_SetShipUnitPosIndex(int unit_index, int gpos_no);
void SlgAI_SetShipUnitDisp(int unit_index, int on);
// 1 while the ship has a slot and is shown.
int SlgAI_IsShipUnitDispOn(int unit_index);
void SlgAI_SetShipUnitDispOffPos(int unit_index, int ns);

void SlgAI_InitAtrFloorWork();
void SlgAI_QuitAtrFloorWork();
void SlgAI_InitSpObjWork();
void SlgAI_QuitSpObjWork();
// The ship table and floor state into and out of the suspend save; a saved
// record out of range is refused and the objects start afresh.
void SlgAI_MakeSuspendData();
void SlgAI_ResumeData();
