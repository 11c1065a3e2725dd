// The battle camera.
#pragma once

void SlgCamera_SetMessageCamera(int chara_id);
// Prepares the camera's stage introduction (nothing to prepare yet).
void SlgCamera_StageIntroductionInit();
struct SLGGRID_POS;
// The camera turns to a cell, at once or over `time` seconds (nothing yet).
void SlgCamera_SetViewGrid(const SLGGRID_POS* view_gpos);
void SlgCamera_SetViewGridByTime(const SLGGRID_POS* view_gpos, float time);
// The camera follows the grid cursor while on (nothing yet).
void SlgCamera_SetViewCursorMode(int onoff);
// The battle camera's distance mode, 0..2 (no battle camera yet: 0).
int SlgCamera_GetDistMode();
