// Battle main: the battle layer's entry points for the game flow. Each init
// and data load registers its counterpart as a reset hook, so a soft reset
// tears the battle layer down from any step.
#pragma once

// Queue the battle's resident data (file 215; files 213 and 214); the sync code.
int SlgMain_DataLoad();
int SlgMain_DataLoad2();
void SlgMain_DataFree();
void SlgMain_DataFree2();
// Start and end of the battle layer around play.
void SlgMain_Init();
void SlgMain_Init2();
void SlgMain_Quit();
void SlgMain_Quit2();
// New-game defaults of the battle side.
void SlgMain_NewGameInit();
// One battle frame: loads the stage, then runs the battle step machine; 1 in
// the frame the battle has ended and everything is torn down.
int SlgMain_Exec();
// 1 from the frame the stage load is queued until the battle has ended.
int SlgMain_IsActive();
void SlgMain_CommonDataReload();
