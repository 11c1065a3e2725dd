// Battle radar. Only what the battle field asks of it is here so far.
#pragma once

// 1 while the radar is shown (never yet).
int SlgRadar_GetDisplayFlag();

void SlgRadar_Init();
void SlgRadar_Quit();
// Opens or closes the radar; the forced form also cuts a transition short (no radar yet).
void SlgRadar_SetDisplayFlag(int true_or_false);
void SlgRadar_ForceDisplayFlag(int true_or_false);
