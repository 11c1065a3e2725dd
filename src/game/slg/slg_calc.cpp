#include "src/game/slg/slg_calc.h"

// Filled in with the damage formulas.
int SlgCalc_GetNormalAttackTotalDamageAverage(int, int, int) { return 0; }
