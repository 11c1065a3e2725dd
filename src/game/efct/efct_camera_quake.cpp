#include "src/game/efct/efct_camera_quake.h"

// Filled in with the effect types.
void EfctCameraQuakeSetVerticalQuakeAmp(float, float) {}
void EfctCameraQuakeSetHorizontalQuakeAmp(float, float) {}
