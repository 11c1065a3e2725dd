#include "src/game/slg/slg_camera.h"

// Filled in with the battle camera.

void SlgCamera_SetMessageCamera(int) {}
void SlgCamera_StageIntroductionInit() {}
void SlgCamera_SetViewGrid(const SLGGRID_POS*) {}
void SlgCamera_SetViewGridByTime(const SLGGRID_POS*, float) {}
void SlgCamera_SetViewCursorMode(int) {}
int SlgCamera_GetDistMode() { return 0; }
void SlgCamera_SetViewGridForce(const SLGGRID_POS*) {}
int SlgCamera_GetCameraMode() { return 0; }
float SlgCamera_GetCameraModeRate() { return 0.0f; }

// Filled in with the battle camera.
void SlgCamera_Init() {}
void SlgCamera_Quit() {}
void SlgCamera_SetUp() {}
void SlgCamera_ResumeData() {}
void SlgCamera_MakeSuspendData() {}
void SlgCamera_SetUserMode(int) {}
