#include "src/game/slg/slg_ai.h"

// Filled in with the battle AI.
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
