// Level growth and parameter totals. Only the entry points the character
// records call are here so far, changing nothing.
#pragma once

// Applies the growth of reaching `level` (1 to 50); -1 for 51 or more.
int SlgParam_SetLevelUp(int chara_id, int level);
// Rebuilds the base parameters for a level.
int SlgParam_SetLevelInit(int chara_id, int level);
// Recomputes the nine totals and the equipment defence.
int SlgParam_SetEquipAddParamAll(int chara_id);
