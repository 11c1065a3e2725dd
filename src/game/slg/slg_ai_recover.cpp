#include "src/game/slg/slg_ai_recover.h"

// Filled in with the AI recover agent.
int SlgAIRecover_Main(int, SlgAIRecoverWork*, SlgAIMoveWork*, SLGGRID_AREAINFO*) { return 1; }
