#include "src/game/efct/efct_basic_camera.h"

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
