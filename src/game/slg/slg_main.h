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
// Start and end of the battle layer around play, the second group of battle
// data, and one battle frame (nonzero once the battle has requested the next
// game mode). Not built yet: nothing to set up, and a battle ends at once
// with a return to the title.
void SlgMain_Init();
void SlgMain_Quit();
void SlgMain_DataLoad2();
void SlgMain_DataFree2();
void SlgMain_Init2();
void SlgMain_Quit2();
int SlgMain_Exec();
