// Battle formulas. Only what the battle field asks of it is here so far.
#pragma once

// The average total damage of a normal attack from side `catch_dir` (no
// formulas yet: 0).
int SlgCalc_GetNormalAttackTotalDamageAverage(int source_index, int target_index, int catch_dir);
