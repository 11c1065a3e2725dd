#include "src/game/slg/slg_calc.h"

int SlgCalc_GetNormalAttackTotalDamageAverage(int, int, int) { return 0; }
