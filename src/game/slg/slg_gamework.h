// Battle game work. Only what the game framework asks of it is here so far.
#pragma once

void SlgGameWork_Init();
void SlgGameWork_DataInit();
// The current battle map id (none yet: 0).
int SlgGameWork_GetMapID();
// The stage of the next battle.
void SlgGameWork_SetStageID(int stage_id);
int SlgGameWork_GetStageID();
