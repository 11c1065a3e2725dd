#include "src/game/slg/slg_grid.h"

void SlgGrid_Init() {}
void SlgGrid_Quit() {}
