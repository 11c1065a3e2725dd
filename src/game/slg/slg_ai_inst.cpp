#include "src/game/slg/slg_ai_inst.h"

// Filled in with the battle AI.
void SlgAIInst_SetInst(int, int, int, int, int, int, int) {}
void SlgAIInst_SetInstStartFunc(int, int, int, int, int) {}
void SlgAIInst_SetInstResetFunc(int, int, int, int, int) {}
void SlgAIInst_AssignID(int) {}
