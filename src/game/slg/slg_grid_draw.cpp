#include "src/game/slg/slg_grid_draw.h"

int SlgGrid_Exec(void*) { return 0; }
void SlgGrid_SetAttributeDisplayFlag(int) {}
void SlgGrid_ResetAttributeDisplayList() {}
void SlgGrid_SetAreaFilterColor(u32) {}
