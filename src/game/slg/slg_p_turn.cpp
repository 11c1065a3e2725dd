#include "src/game/slg/slg_p_turn.h"

#include "src/game/slg/slg_turn.h"

// Filled in with the player turn.
int SlgPTurn_GetStep() { return 0; }
int SlgPTurn_GetActiveUnit() { return -1; }
int SlgPTurn_IsAITurn() { return 0; }
int SlgPTurn_CheckUnitAction(int) { return 0; }

// Filled in with the player turn.
void SlgPTurn_Init() {}
void SlgPTurn_InitResume() {}
void SlgPTurn_ResumeReserve() {}
// Until the unit turn exists every unit waits: the turn is booked at once.
int SlgPTurn_Exec(int unit_index) {
    SlgTurn_SetCurrentTurnEnd(unit_index, -1);
    return 1;
}
