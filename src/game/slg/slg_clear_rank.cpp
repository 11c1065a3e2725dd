#include "src/game/slg/slg_clear_rank.h"

// Filled in with the clear rank.
int SlgClearRank_CalcRank() { return 0; }
float SlgClearRank_GetBonusPointRate(int) { return 0.0f; }
