#include "src/game/slg/slg_chant.h"

// Filled in with the chants.
void SlgChant_StartResume(int, int, int) {}

// Filled in with the chants.
void SlgChant_Init() {}
void SlgChant_Quit() {}
