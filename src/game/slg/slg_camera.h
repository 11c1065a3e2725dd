// The battle camera.
#pragma once

struct SLGGRID_POS;

void SlgCamera_SetMessageCamera(int chara_id);
// Prepares the camera's stage introduction (nothing to prepare yet).
void SlgCamera_StageIntroductionInit();
// The camera turns to a cell, at once or over `time` seconds (nothing yet).
void SlgCamera_SetViewGrid(const SLGGRID_POS* view_gpos);
void SlgCamera_SetViewGridByTime(const SLGGRID_POS* view_gpos, float time);
// The camera follows the grid cursor while on (nothing yet).
void SlgCamera_SetViewCursorMode(int onoff);
// The battle camera's distance mode, 0..2 (no battle camera yet: 0).
int SlgCamera_GetDistMode();
// Turns the camera to a cell at once (no camera yet: nothing).
void SlgCamera_SetViewGridForce(const SLGGRID_POS* gpos);
// The distance mode 0..2 and its continuous value while it changes (no
// camera yet: 0).
int SlgCamera_GetCameraMode();
float SlgCamera_GetCameraModeRate();

void SlgCamera_Init();
void SlgCamera_Quit();
void SlgCamera_SetUp();
void SlgCamera_ResumeData();
void SlgCamera_MakeSuspendData();
void SlgCamera_SetUserMode(int mode);
