#include "src/game/slg/slg_ai.h"

// Filled in with the battle AI.
int SlgAI_AIMain(SLG_AI_RESULT_WORK* work, int) {
    work->action[0] = SLG_AI_ACTION_WAIT;
    work->action_num = 1;
    return 1;
}
int SlgAI_GetDir(int, SLGGRID_POS*) { return -1; }
int SlgAI_IsSpObj(int) { return 0; }
int SlgAI_GetShipUnitIndex(const SLGGRID_POS*) { return -1; }
int SlgAI_IsShipUnitDispOn(int) { return 1; }
int SlgAI_GetShipPresetPos(int, SLGGRID_POS*) { return -1; }
void SlgAI_SetShipUnitWork(int, const SLGGRID_POS*) {}

// Filled in with the battle AI.
void SlgAI_Init() {}
void SlgAI_Quit() {}
void SlgAI_InitSpObjWork() {}
void SlgAI_QuitSpObjWork() {}
void SlgAI_ResumeData() {}
void SlgAI_MakeSuspendData() {}
