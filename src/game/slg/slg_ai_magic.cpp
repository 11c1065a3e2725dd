#include "src/game/slg/slg_ai_magic.h"

// Filled in with the AI magic agent.
int SlgAIMagic_Main(int, SlgAIMagicWork*, SlgAIMoveWork*, SLGGRID_AREAINFO*) { return 1; }
