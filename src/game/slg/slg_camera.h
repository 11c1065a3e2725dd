// The battle camera.
#pragma once

struct SLGGRID_POS;

void SlgCamera_SetMessageCamera(int chara_id);
// Prepares the camera's stage introduction (nothing to prepare yet).
void SlgCamera_StageIntroductionInit();
// Turns the camera to a cell at once (no camera yet: nothing).
void SlgCamera_SetViewGridForce(const SLGGRID_POS* gpos);
// The distance mode 0..2 and its continuous value while it changes (no
// camera yet: 0).
int SlgCamera_GetCameraMode();
float SlgCamera_GetCameraModeRate();
