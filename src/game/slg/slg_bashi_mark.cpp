#include "src/game/slg/slg_bashi_mark.h"

// Filled in with the hit marks.
void SlgBashi_Init() {}
void SlgBashi_Quit() {}
