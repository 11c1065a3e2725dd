// Player turn. Only what the battle field asks of it is here so far.
#pragma once

// The player turn's current step (none yet: 0).
int SlgPTurn_GetStep();
// The unit whose turn is being played (none yet: -1).
int SlgPTurn_GetActiveUnit();
// 1 while the AI plays the turn (no AI turn yet: 0).
int SlgPTurn_IsAITurn();
