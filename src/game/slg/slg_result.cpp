#include "src/game/slg/slg_result.h"

// Filled in with the battle interface windows.
void SlgResultInit() {}
int SlgResultMain() { return 1; }
void SlgResultQuit() {}
