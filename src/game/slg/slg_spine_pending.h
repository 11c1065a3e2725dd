// What the stage, condition and clear-rank modules read from the battle's
// spine (game work, turn queue, set-up flags) that the spine does not offer
// yet. The pair goes once the spine's own headers declare these.
#pragma once
#include "src/game/slg/slg_grid.h"

// Prepared party and set-up flags.
void SlgGameWork_SetupDataStageInit();
int SlgGameWork_AddUnitCharaID(int chara_id, int is_force_member);
void SlgGameWork_SetUnitCharaID(int index, int type, int chara_id);
void SlgGameWork_SetUnitPos(int index, const SLGGRID_POS* gpos);
void SlgGameWork_SetUnitDir(int index, int dir);
void SlgSetUp_SetCharaFlag(int index, int flag, int onoff);

// Unit groups and found items of the running stage.
int SlgGameWork_CheckGroupCreateFlag(int group_id);
int SlgGameWork_GetStageItemStackNums();
int SlgGameWork_GetStageItemID(int no);
int SlgGameWork_GetStageItemNums(int no);

// Statistics of the running stage and the campaign's clear ranks.
int SlgGameWork_GetTotalFriendDamage();
int SlgGameWork_GetTotalEnemyDamage();
int SlgGameWork_GetTotalExp();
int SlgGameWork_GetGoodAtrTurn();
int SlgGameWork_GetTotalFriendNum();
int SlgGameWork_GetTotalEnemyNum();
int SlgGameWork_GetTotalAttackNum();
int SlgGameWork_GetClearRankNum(int rank);

// Turn counts.
int SlgTurn_GetTotalTurn();
int SlgTurn_GetUnitTurnNum(int unit_index);
