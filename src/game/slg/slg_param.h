// Level growth and parameter totals of any battle character: random growth
// per level by growth type, magic uses per battle, the replay of level-ups
// from experience and the totals with equipment and rune spheres.
#pragma once

constexpr int SLG_PARAM_NUM = 9;
constexpr int SLG_PARAM_LEVEL_MAX = 50;

// Applies the growth of reaching `level` (1 to 50); -1 for 51 or more.
int SlgParam_SetLevelUp(int chara_id, int level);
// Growth per level of a parameter / of HP for a growth type.
float get_base_paramup(int level, int type);
float get_base_hpup(int level, int type);
// Rebuilds the base parameters by replaying levels 1 to `level`.
int SlgParam_SetLevelInit(int chara_id, int level);
// Recomputes the nine totals and the equipment defence.
int SlgParam_SetEquipAddParamAll(int chara_id);
// The change of one parameter addition when `after_item` replaces
// `before_item` (param 9: attack, 10: defence).
int SlgParam_GetCheckEquipItem(int gchara_id, int before_item, int after_item, int param);
float SlgParam_GetRuneAdvantagePer(int rank);
float SlgParam_GetMagicPow(int chara_id_, int magic_id);
