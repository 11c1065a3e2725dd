// Battle formulas. Only what the battle field asks of it is here so far.
#pragma once
#include "zu/zu_types.h"

// The average total damage of a normal attack from side `catch_dir` (no
// formulas yet: 0).
int SlgCalc_GetNormalAttackTotalDamageAverage(int source_index, int target_index, int catch_dir);

struct SLGGRID_POS;
// Chances in per cent (0-100) of a hit and of a counter attack.
int SlgCalc_GetAttackHitProbability(int source_index, int target_index, int catch_dir);
int SlgCalc_GetAttackCounterProbability(int source_index, int target_index, int catch_dir, int type,
                                        SLGGRID_POS* source_pos, SLGGRID_POS* target_pos);
// The whole damage of a normal attack, extra damage included.
int SlgCalc_GetNormalAttackTotalDamage(int source_index, int target_index, int attack_result, int catch_dir,
                                       int is_counter);
// The average total damage with the source standing on `source_gpos`.
int SlgCalc_GetNormalAttackTotalDamageAverageWithPos(int source_index, int target_index, SLGGRID_POS* source_gpos);
// The statuses a magic cures, and those it would add to the target.
u_long SlgCalc_GetRecoverStatus(int magic_id);
u_long SlgCalc_GetChangeStatus(int source_index, int target_index, int magic_id, int is_origin);
int SlgCalc_GetMagicTotalDamageAverage(int source_index, int target_index, int magic_id);
