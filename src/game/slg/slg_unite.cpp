#include "src/game/slg/slg_unite.h"

// Filled in with the unite attacks.
void SlgUnite_SetUnitePointMax(int) {}
