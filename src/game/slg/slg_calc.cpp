/*
 * Answers the battle field's questions with constants: each formula here ignores its arguments and
 * returns 0, so a caller reads no damage, no chance to hit or counter, and an empty status mask.
 */
#include "src/game/slg/slg_calc.h"

// Filled in with the damage formulas.
int SlgCalc_GetNormalAttackTotalDamageAverage(int, int, int) { return 0; }
int SlgCalc_GetAttackHitProbability(int, int, int) { return 0; }
int SlgCalc_GetAttackCounterProbability(int, int, int, int, SLGGRID_POS*, SLGGRID_POS*) { return 0; }
int SlgCalc_GetNormalAttackTotalDamage(int, int, int, int, int) { return 0; }
int SlgCalc_GetNormalAttackTotalDamageAverageWithPos(int, int, SLGGRID_POS*) { return 0; }
u_long SlgCalc_GetRecoverStatus(int) { return 0; }
u_long SlgCalc_GetChangeStatus(int, int, int, int) { return 0; }
int SlgCalc_GetMagicTotalDamageAverage(int, int, int) { return 0; }
