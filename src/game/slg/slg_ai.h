// Battle AI. Only what the battle field asks of it is here so far.
#pragma once
#include "src/game/slg/slg_grid.h"

// AI action values.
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

// A computer unit's action list, owned by the unit turn and filled by the AI.
struct SLG_AI_RESULT_WORK {
    int action[4];            // the actions in the order they are carried out
    int action_num;           // valid entries of `action`
    int magic_id;
    int sphere_id;
    int item_id;
    int magic_dir;
    int attack_dir;           // side 0..3 the attack is made from, -1 none
    SLGGRID_POS move_gpos;
    SLGGRID_POS attack_gpos;
    SLGGRID_POS re_move_gpos; // cell of the move after the action
    int wait_dir;             // facing of a waiting special object
};

// One frame of the AI for the unit; 1 once `work` holds the action list
// (no AI yet: one WAIT at once).
int SlgAI_AIMain(SLG_AI_RESULT_WORK* work, int unit_index);
// Direction from `pos` towards the unit's nearest enemy, -1 when none (no AI yet: -1).
int SlgAI_GetDir(int source_index, SLGGRID_POS* pos);

// 1 for a unit the AI treats as a special object (none yet).
int SlgAI_IsSpObj(int unit_index);
// The ship unit whose hull covers the cell, -1 when none (no ships yet).
int SlgAI_GetShipUnitIndex(const SLGGRID_POS* gpos);
// 1 while the ship unit is shown (no ships yet: 1).
int SlgAI_IsShipUnitDispOn(int unit_index);
// The ship's preset facing; writes its preset cell (no ships yet: -1, nothing written).
int SlgAI_GetShipPresetPos(int unit_index, SLGGRID_POS* gpos);
// Registers a ship unit at a cell (no ships yet: nothing).
void SlgAI_SetShipUnitWork(int unit_index, const SLGGRID_POS* gpos);

void SlgAI_Init();
void SlgAI_Quit();
void SlgAI_InitSpObjWork();
void SlgAI_QuitSpObjWork();
void SlgAI_ResumeData();
void SlgAI_MakeSuspendData();
