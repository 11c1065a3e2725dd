#include "src/game/slg/slg_unit.h"

void SlgUnit_Init() {}
void SlgUnit_Quit() {}
void SlgUnit_ModelLoadAllPlayerUnit() {}
void SlgUnit_ModelUnlockAllUnit() {}
