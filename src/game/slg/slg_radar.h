// Battle radar. Only what the battle field asks of it is here so far.
#pragma once

// 1 while the radar is shown (never yet).
int SlgRadar_GetDisplayFlag();

void SlgRadar_Init();
void SlgRadar_Quit();
