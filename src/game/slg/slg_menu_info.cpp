#include "src/game/slg/slg_menu_info.h"

// Filled in with the battle interface windows.
void SlgMenu_SetUnitInfoDisp(int) {}
void SlgMenu_UnitInfoMain() {}
void SlgMenu_TurnInfoDispInit() {}
