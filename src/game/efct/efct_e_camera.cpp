#include "src/game/efct/efct_e_camera.h"

// Filled in with the camera-space emitters.
int EfctBgGroundEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctCameraEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
void* EfctRainEmitterInit(EfctEmitterWork*) { return nullptr; }
void EfctRainEmitterDestroy(EfctEmitterWork*) {}
int EfctRainEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
int EfctFogEmitterFunc(EfctEmitterFuncParam*, zuFVec*, zuFVec*) { return 0; }
