#include "src/game/efct/efct_camera_quake.h"

// Filled in with the effect types.
void EfctCameraQuakeSetVerticalQuakeAmp(float, float) {}
void EfctCameraQuakeSetHorizontalQuakeAmp(float, float) {}

// Filled in with the effect types.
void EfctCameraQuakeSetVerticalQuake(float, float, float) {}
void EfctCameraQuakeSetHorizontalQuake(float, float, float) {}
void EfctCameraQuakeSetVerticalRate(float) {}
void EfctCameraQuakeSetHorizontalRate(float) {}
