// Move-cost maps and path search. Only what the unit update calls is here
// so far: no unit has a move-cost work.
#pragma once
#include "src/game/slg/slg_task.h"

void* SlgUnit_GetMoveCostWork(int unit_index);
int SlgUnit_GetMoveCostWorkFlag(int unit_index);
int SlgUnit_GetMoveCostAutoUpdateFlag(int unit_index);
SLGTASK* SlgUnit_MakeMoveCostMap(int unit_index, int one_cost);
void SlgUnit_MoveCostWorkDestroy(void* data);
void SlgUnit_SetMoveCostWorkFlag(int unit_index, int onoff);
void SlgUnit_SetMoveCostAutoUpdateFlag(int unit_index, int onoff);
