#include "src/game/slg/slg_camera.h"

// Filled in with the battle camera.

void SlgCamera_SetMessageCamera(int) {}
void SlgCamera_StageIntroductionInit() {}
void SlgCamera_SetViewGrid(const SLGGRID_POS*) {}
void SlgCamera_SetViewGridByTime(const SLGGRID_POS*, float) {}
void SlgCamera_SetViewCursorMode(int) {}
int SlgCamera_GetDistMode() { return 0; }
