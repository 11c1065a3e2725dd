#include "src/game/slg/slg_menu_turninfo.h"

// Filled in with the battle's windows.
void SlgTrunInfo_SetWindowSwitch(int) {}
