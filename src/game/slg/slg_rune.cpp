#include "src/game/slg/slg_rune.h"

// Filled in with the rune execution.
void SlgRune_Init() {}
void SlgRune_Quit() {}

// Filled in with the rune execution.
int SlgRune_IsTaskRunning() { return 0; }
