#include "src/game/slg/slg_task.h"

// Filled in with the battle tasks.
SLGTASK* SlgTask_AddTaskMain(int, SlgTaskFunc, void*, const char*) { return nullptr; }
SLGTASK* SlgTask_AddTurnEndTaskMain(int, SlgTaskFunc, void*, const char*) { return nullptr; }
int SlgTask_IsRunning(SLGTASK*) { return 0; }
void SlgTask_SetDestructor(SLGTASK*, SlgTaskFunc) {}
SLGTASK* SlgTask_AddTaskMain_WaitTime(int, SlgTaskFunc, void*, const char*, float) { return nullptr; }
void SlgTask_KillTask(SLGTASK*) {}
void SlgTask_SetSignal(SLGTASK*, int) {}
void SlgTask_SetLoopFlag(SLGTASK*, int) {}
void SlgTask_SetPause(SLGTASK*, int) {}
void SlgTask_SetData(SLGTASK*, void*) {}
void SlgTask_SetUnitIndex(SLGTASK*, int) {}
int SlgTask_GetUnitIndex() { return -1; }
void SlgTask_SetWaitTime(float) {}
int SlgTask_ChangeFuncMain(SlgTaskFunc, const char*) { return 0; }
