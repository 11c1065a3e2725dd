#include "src/game/slg/slg_ai_inst.h"

#include "src/game/slg/slg_ai_data.h"

// Filled in with the battle AI.
void SlgAIInst_SetInst(int, int, int, int, int, int, int) {}
void SlgAIInst_SetInstStartFunc(int, int, int, int, int) {}
void SlgAIInst_SetInstResetFunc(int, int, int, int, int) {}
void SlgAIInst_AssignID(int) {}

// Filled in with the AI instructions.
int SlgAIEval_InstResetCheck(int) { return 0; }
int SlgAIEval_InstStartCheck(int) { return 0; }
void SlgAIEval_SetAutoInst(int) {}
int SlgAIEval_HaveAttackMeans(int) { return 0; }
int SlgAIEval_HaveRecoverMeans(int) { return 0; }
int SlgAIEval_GetRecoverMeansMaxRange(int) { return 0; }

void SlgAIEval_RemoveAutoInst(int unit_index) {
    if (!SlgAIData_CheckFlag(unit_index, 0x4) && SlgAIData_CheckFlag(unit_index, 0x2))
        SlgAIData_SetFlag(unit_index, 0x1 | 0x2 | 0x40 | 0x80, 0);
}
