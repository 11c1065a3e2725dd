#include "src/game/g_map_camera.h"

// Camera blocks are not read yet: only the active index is kept.
namespace {
int s_active = -1;
}

void gMapCameraInit() { s_active = -1; }
void gMapCameraRelease() { s_active = -1; }
void gMapCameraBindBinary(void*) {}
void gMapCameraEnableUpdate(int) {}
void gMapCameraEvaluateAlgorithm() {}
void gMapCameraUpdateMatrix() {}
int gMapCameraGetActive() { return s_active; }
void gMapCameraSetActive(int index) { s_active = index; }
