#include "src/game/slg/slg_attack.h"

// Filled in with the normal attacks.
void SlgAttack_Init() {}
void SlgAttack_Quit() {}

// Filled in with the normal attack.
SLGTASK* SlgAttack_Start(int, int) { return nullptr; }
SLGTASK* SlgAttack_StartByDir(int, int) { return nullptr; }
