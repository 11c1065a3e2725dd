#include "src/game/slg/slg_p_turn.h"

// Filled in with the player turn.
int SlgPTurn_GetStep() { return 0; }
int SlgPTurn_GetActiveUnit() { return -1; }
int SlgPTurn_IsAITurn() { return 0; }
