// Player turn. Only what the battle field asks of it is here so far.
#pragma once

// The player turn's current step (none yet: 0).
int SlgPTurn_GetStep();
// The unit whose turn is being played (none yet: -1).
int SlgPTurn_GetActiveUnit();
// 1 while the AI plays the turn (no AI turn yet: 0).
int SlgPTurn_IsAITurn();
// Nonzero when the acting unit has done any of the action bits this turn.
int SlgPTurn_CheckUnitAction(int action_bits);

void SlgPTurn_Init();
void SlgPTurn_InitResume();
void SlgPTurn_ResumeReserve();
// One frame of a unit's turn; 1 when the turn is over.
int SlgPTurn_Exec(int unit_index);
