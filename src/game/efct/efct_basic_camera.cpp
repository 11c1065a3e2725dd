#include "src/game/efct/efct_basic_camera.h"

// Filled in with the effect types.
void EfctBasicCameraTransitionSystemCamera(float) {}
void EfctBasicCameraTransitionSystemLookAt(float) {}
void EfctBasicCameraTransitionSystemAngle(float) {}
void EfctBasicCameraTransitionSystemRoll(float) {}
