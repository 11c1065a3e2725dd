// Game flags: bit flags and byte flags kept in the game-state block.
#pragma once
#include "zu/zu_types.h"

void gFlagSetValue(u32 flag_id, u8 value);
u8 gFlagGetValue(u32 flag_id);
void gFlagIncValue(u32 flag_id, int value);
