#include "src/game/efct/efct_basic_camera.h"

// Filled in with the effect types.
void EfctBasicCameraPrepare() {}
void EfctBasicCameraInit() {}
void EfctBasicCameraClear() {}
void EfctBasicCameraUpdateAll(float) {}
void EfctBasicCameraUpdateCameraFrameAll() {}

// Filled in with the effect types.
void EfctBasicCameraTransitionSystemCamera(float) {}
void EfctBasicCameraTransitionSystemLookAt(float) {}
void EfctBasicCameraTransitionSystemAngle(float) {}
void EfctBasicCameraTransitionSystemRoll(float) {}

// Filled in with the effect types.
void EfctBasicCameraMoveCamera(zuFVec*, float) {}
void EfctBasicCameraMoveLookAt(zuFVec*, float) {}
void EfctBasicCameraAttachCameraFrame(EfctFrame*, zuFVec*, float) {}
void EfctBasicCameraAttachLookFrame(EfctFrame*, zuFVec*, float) {}
void EfctBasicCameraAttachCameraCharaSkelton(SubCharacter*, int, zuFVec*, float) {}
void EfctBasicCameraAttachLookCharaSkelton(SubCharacter*, int, zuFVec*, float) {}
void EfctBasicCameraStopMove() {}

// Filled in with the effect types.
void EfctBasicCameraSetAngle(float, float) {}
void EfctBasicCameraResetAngle(float) {}
void EfctBasicCameraSetAngleByRate(float, float) {}
void EfctBasicCameraSetRoll(float, float) {}
void EfctBasicCameraResetRoll(float) {}
void EfctBasicLiveCameraInit() {}
void EfctBasicLiveCameraPrepare() {}
void EfctBasicLiveCameraClear() {}
void EfctBasicLiveCameraUpdate(float) {}
void EfctBasicLiveCameraSetMode(int) {}
void EfctBasicLiveCameraSetCamera(int, int) {}
int EfctBasicCameraSetContext(int) { return 0; }
void EfctBasicLiveCameraSetPos(int, int, int, float, int) {}
void EfctBasicLiveCameraSetSize(int, int, int, float) {}
void EfctBasicLiveCameraSetAlpha(int, int, float) {}
