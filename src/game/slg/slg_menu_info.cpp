#include "src/game/slg/slg_menu_info.h"

// Filled in with the battle interface windows.
void SlgMenu_SetUnitInfoDisp(int) {}
void SlgMenu_UnitInfoMain() {}
void SlgMenu_TurnInfoDispInit() {}
void SlgMenu_TurnInfoInit(SLGMENU_WORK*) {}
int SlgMenu_TurnInfo(int) { return 0; }
void SlgMenu_TurnInfoQuit() {}
void SlgMenu_UnitInfoInit() {}
void SlgMenu_UnitInfoQuit() {}
void SlgMenu_GridInit() {}
void SlgMenu_GridMain() {}
void SlgMenu_GridQuit() {}

void SlgTurnInfo_SetMoveFlag(int, int, int, float) {}
void SlgTrunInfo_SetWinCursor(int) {}
