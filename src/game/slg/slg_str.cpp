#include "src/game/slg/slg_str.h"

// Filled in with the battle interface windows.
void SlgStr_StatusStart(int, int, int, int) {}
void SlgMenu_StrLevelUpStart(int, int) {}
int SlgMenu_StrLevelUpEndCheck(int) { return 1; }
