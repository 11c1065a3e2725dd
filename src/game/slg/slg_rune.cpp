#include "src/game/slg/slg_rune.h"

// Filled in with the rune execution.
void SlgRune_Init() {}
void SlgRune_Quit() {}

// Filled in with the rune execution.
SLG_RUNE_WORK* SlgRune_SetStartInfo(int, int, int, SLGGRID_POS*, int) { return nullptr; }
int SlgRune_TaskStart(void*) { return 1; }
