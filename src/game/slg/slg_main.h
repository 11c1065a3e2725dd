// Battle main: the battle layer's start-up, resident data and new-game
// defaults. Only what the game framework asks of it is here so far.
#pragma once

// Queues the battle's resident data (nothing to queue yet).
void SlgMain_DataLoad();
void SlgMain_DataFree();
// New-game defaults of the battle side.
void SlgMain_NewGameInit();
// Non-zero while the battle's main work is active (no battle yet: 0).
int SlgMain_IsActive();
