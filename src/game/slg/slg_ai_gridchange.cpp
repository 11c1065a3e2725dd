#include "src/game/slg/slg_ai_gridchange.h"

// Filled in with the AI grid-change agent.
int SlgAIGridChange_Main(int, SlgAIGridChangeWork*, SlgAIMoveWork*, SLGGRID_AREAINFO*) { return 1; }
