/*
 * Answers the battle calls declared in its header with fixed results: the setters do nothing, the
 * counts and checks give 0, and adding a unit gives -1.
 */
#include "src/game/slg/slg_spine_pending.h"

// Filled in with the battle spine.
void SlgGameWork_SetupDataStageInit() {}
// With -1 the stage module's party placement skips the forced member, since it accepts slots 0 to
// 11 only.
int SlgGameWork_AddUnitCharaID(int, int) { return -1; }
void SlgGameWork_SetUnitCharaID(int, int, int) {}
void SlgGameWork_SetUnitPos(int, const SLGGRID_POS*) {}
void SlgGameWork_SetUnitDir(int, int) {}
void SlgSetUp_SetCharaFlag(int, int, int) {}
int SlgGameWork_CheckGroupCreateFlag(int) { return 0; }
int SlgGameWork_GetStageItemStackNums() { return 0; }
int SlgGameWork_GetStageItemID(int) { return 0; }
int SlgGameWork_GetStageItemNums(int) { return 0; }
int SlgGameWork_GetTotalFriendDamage() { return 0; }
int SlgGameWork_GetTotalEnemyDamage() { return 0; }
int SlgGameWork_GetTotalExp() { return 0; }
int SlgGameWork_GetGoodAtrTurn() { return 0; }
int SlgGameWork_GetTotalFriendNum() { return 0; }
int SlgGameWork_GetTotalEnemyNum() { return 0; }
int SlgGameWork_GetTotalAttackNum() { return 0; }
int SlgGameWork_GetClearRankNum(int) { return 0; }
int SlgTurn_GetTotalTurn() { return 0; }
int SlgTurn_GetUnitTurnNum(int) { return 0; }
