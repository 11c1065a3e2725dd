// Map cameras: the camera blocks of the current map and the active camera.
#pragma once

void gMapCameraInit();
void gMapCameraRelease();
void gMapCameraBindBinary(void* data);
void gMapCameraEnableUpdate(int on);
void gMapCameraEvaluateAlgorithm();
void gMapCameraUpdateMatrix();
// -1 none, -2 free camera.
int gMapCameraGetActive();
void gMapCameraSetActive(int index);
