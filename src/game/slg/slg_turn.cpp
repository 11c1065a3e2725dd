#include "src/game/slg/slg_turn.h"

// Filled in with the turn queue.
int SlgTurn_GetCurrentUnitIndex() { return -1; }
void SlgTurn_DeleteUnit(int) {}
void SlgTurn_CancelChantTurn(int) {}
void SlgTurn_AddUnit(int) {}
int SlgTurn_Update(void*) { return 0; }
int SlgTurn_GetSortTurnPrimNum() { return 0; }
int SlgTurn_GetUnitIndex(int) { return -1; }
