#include "src/game/slg/slg_unit.h"

// Filled in with the battle units.
void SlgUnit_UnitCreateStageGroup(int, int) {}
int SlgUnit_GetCharaID(int, int) { return -1; }
