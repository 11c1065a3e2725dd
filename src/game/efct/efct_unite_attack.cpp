#include "src/game/efct/efct_unite_attack.h"

// Filled in with the unite attack.
void EfctUniteAttack2ndInit(EfctHeader*) {}

float EfctUniteGetAtariRadius(EfctHeader*, int, int) { return 0.0f; }
