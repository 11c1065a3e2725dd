// Battle grid. Only what the game framework asks of it is here so far.
#pragma once

void SlgGrid_Init();
void SlgGrid_Quit();
