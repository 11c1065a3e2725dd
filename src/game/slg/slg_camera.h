// The battle camera.
#pragma once

void SlgCamera_SetMessageCamera(int chara_id);
// Prepares the camera's stage introduction (nothing to prepare yet).
void SlgCamera_StageIntroductionInit();
