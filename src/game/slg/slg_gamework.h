// Battle game work. Only what the game framework asks of it is here so far.
#pragma once

void SlgGameWork_Init();
void SlgGameWork_DataInit();
// The current battle map id (none yet: 0).
int SlgGameWork_GetMapID();
// The current stage id (none yet: 0).
int SlgGameWork_GetStageID();
// Adds money (signed), clamped to 0 to 99,999,999; the new amount.
int SlgGameWork_AddPotch(int potch);
