#include "src/game/slg/slg_number.h"

// Filled in with the damage numbers.
void SlgNumber_Start(int, int, int, int) {}

// Filled in with the damage numbers.
void SlgNumber_Init() {}
void SlgNumber_Quit() {}
