// Battle game work. Only what the game framework asks of it is here so far.
#pragma once

void SlgGameWork_Init();
void SlgGameWork_DataInit();
// The current battle map id (none yet: 0).
int SlgGameWork_GetMapID();
void SlgGameWork_SetMapID(int map_id);
// Sets (onoff not 0) or clears status bits of the battle game work.
void SlgGameWork_SetStatus(int status_type, int onoff);
int SlgGameWork_GetStatus(int status_type);
struct SLGGRID_POS;
// The stage of the next battle (none yet: 0).
void SlgGameWork_SetStageID(int stage_id);
int SlgGameWork_GetStageID();
// Character id of party entry `index` (0..11): type 0 the character, 1 its
// mount; 0 none (no party yet).
int SlgGameWork_GetUnitCharaID(int index, int type);
void SlgGameWork_GetUnitPos(int index, SLGGRID_POS* dest_gpos);
int SlgGameWork_GetUnitDir(int index);
// Adds money (signed), clamped to 0 to 99,999,999; the new amount.
int SlgGameWork_AddPotch(int potch);
// Stage statistics (nothing kept yet).
void SlgGameWork_SetGroupCreateFlag(int group_id);
void SlgGameWork_AddTotalEnemyNum(int num);
void SlgGameWork_AddTotalFriendNum(int num);
void SlgGameWork_AddTotalEnemyLevel(int level);
