#include "src/game/slg/slg_unit_movecost.h"

void* SlgUnit_GetMoveCostWork(int) { return nullptr; }
int SlgUnit_GetMoveCostWorkFlag(int) { return 0; }
int SlgUnit_GetMoveCostAutoUpdateFlag(int) { return 0; }
SLGTASK* SlgUnit_MakeMoveCostMap(int, int) { return nullptr; }
void SlgUnit_MoveCostWorkDestroy(void*) {}
void SlgUnit_SetMoveCostWorkFlag(int, int) {}
void SlgUnit_SetMoveCostAutoUpdateFlag(int, int) {}
