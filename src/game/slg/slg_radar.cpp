#include "src/game/slg/slg_radar.h"

// Filled in with the battle radar.
int SlgRadar_GetDisplayFlag() { return 0; }

// Filled in with the battle radar.
void SlgRadar_Init() {}
void SlgRadar_Quit() {}

// Filled in with the radar.
void SlgRadar_SetDisplayFlag(int) {}
void SlgRadar_ForceDisplayFlag(int) {}
