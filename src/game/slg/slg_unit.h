// Battle units. Only what the game framework asks of it is here so far.
#pragma once

void SlgUnit_Init();
void SlgUnit_Quit();
// Loads (and locks) the models of every player unit; nothing to load yet.
void SlgUnit_ModelLoadAllPlayerUnit();
// Releases the locks taken by the load above.
void SlgUnit_ModelUnlockAllUnit();
