#include "src/game/slg/slg_access.h"

// Filled in with the battle callbacks for effects.
void SlgAccess_SetMotion(SubCharacter*, int, int, int, int) {}
