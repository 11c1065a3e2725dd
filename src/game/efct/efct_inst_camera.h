// Basic script instructions for the effect camera, quakes, picture-in-picture cameras and vibration.
#pragma once

// Declares the script instruction handlers for the effect camera, quakes, live cameras and pad
// vibration. Each takes the running instance, from which any operands are read, and returns the
// script status. The shared signature lets them be called alike, and the forward declaration is
// enough because only pointers are passed.
struct EfctHeader;

int EfctBasicInstCameraSetAngle(EfctHeader* thisEfct);  // 112
int EfctBasicInstCameraResetAngle(EfctHeader* thisEfct);  // 113
int EfctBasicInstCameraMoveCharaCenterPos(EfctHeader* thisEfct);  // 114
// Takes effect only while the instance's tree holds the camera quake.
int EfctBasicInstCameraVerticalQuake(EfctHeader* thisEfct);  // 115
int EfctBasicInstCameraHorizontalQuake(EfctHeader* thisEfct);  // 116
// Turns its offset with the damage character, unlike the move to the character's centre.
int EfctBasicInstMoveCameraCharaMagicDamagePos(EfctHeader* thisEfct);  // 117
int EfctBasicInstAttachCameraRot(EfctHeader* thisEfct);  // 118
int EfctBasicInstCameraSetAngleByRate(EfctHeader* thisEfct);  // 128
int EfctBasicInstTransitSystemCamera(EfctHeader* thisEfct);  // 131
int EfctBasicInstCameraSetRoll(EfctHeader* thisEfct);  // 132
int EfctBasicInstCameraResetRoll(EfctHeader* thisEfct);  // 133
int EfctBasicInstPadQuake(EfctHeader* thisEfct);  // 148
int EfctBasicInstLiveCameraInit(EfctHeader* thisEfct);  // 164
int EfctBasicInstLiveCameraStart(EfctHeader* thisEfct);  // 165
int EfctBasicInstLiveCameraEnd(EfctHeader* thisEfct);  // 166
int EfctBasicInstLiveCameraOnOff(EfctHeader* thisEfct);  // 167
int EfctBasicInstLiveCameraChange(EfctHeader* thisEfct);  // 168
int EfctBasicInstLiveCameraSetPos(EfctHeader* thisEfct);  // 169
int EfctBasicInstLiveCameraSetSize(EfctHeader* thisEfct);  // 170
int EfctBasicInstCameraHorizontalQuakeRate(EfctHeader* thisEfct);  // 171
int EfctBasicInstCameraVerticalQuakeRate(EfctHeader* thisEfct);  // 172
int EfctBasicInstLiveCameraSetAlpha(EfctHeader* thisEfct);  // 173
