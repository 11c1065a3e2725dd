#include "src/game/slg/slg_attack.h"

// Filled in with the normal attacks.
void SlgAttack_Init() {}
void SlgAttack_Quit() {}
