#include "src/game/slg/slg_ai_data.h"

// Filled in with the battle AI.
void SlgAIData_UnitCreate(int, int) {}
void SlgAIData_UnitDelete(int) {}
void SlgAIData_SetWeightData(int, int) {}
void SlgAIData_SetWeightDataNo(int, int) {}
void SlgAIData_SetWeightDataNoSub(int, int, int) {}
void SlgAIData_SetWeightDataChangeType(int, int, int) {}
void SlgAIData_SetWeightDataChangeParam(int, int, int, int) {}
void SlgAIData_SetGroupId(int, int) {}

// Filled in with the battle AI.
void SlgAIData_Init() {}
void SlgAIData_Quit() {}
void SlgAIData_ResumeData() {}
void SlgAIData_MakeSuspendData() {}
