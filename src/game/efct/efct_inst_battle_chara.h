// Basic script instructions for battle characters, the battle-map camera and looks.
#pragma once

// Declares the script instruction handlers for battle characters and the battle-map camera. They
// share one signature, taking the running instance and returning a script status, and read their
// operands from that instance. Only pointers are passed, so the forward declaration is enough and
// includers need not see the full type.
struct EfctHeader;

int EfctBasicInstSetSlgMotion(EfctHeader* thisEfct);  // 198
// May return EFCT_RET_CONT over many calls; the script moves on once no selected character is
// busy.
int EfctBasicInstWaitMotionEnd(EfctHeader* thisEfct);  // 199
int EfctBasicInstCharaDispOff(EfctHeader* thisEfct);  // 201
int EfctBasicInstCharaDispReset(EfctHeader* thisEfct);  // 202
int EfctBasicInstSetSlgMotionLoop(EfctHeader* thisEfct);  // 206
int EfctBasicInstSetSlgRideOnMotion(EfctHeader* thisEfct);  // 207
int EfctBasicInstSetSlgRideOnMotionLoop(EfctHeader* thisEfct);  // 208
int EfctBasicInstTargetLastDamage(EfctHeader* thisEfct);  // 209
int EfctBasicInstSourceLastDamage(EfctHeader* thisEfct);  // 210
int EfctBasicInstStartSwordImage(EfctHeader* thisEfct);  // 211
int EfctBasicInstEndSwordImage(EfctHeader* thisEfct);  // 212
int EfctBasicInstSetMotionSpeed(EfctHeader* thisEfct);  // 217
int EfctBasicInstLookCenterGrid(EfctHeader* thisEfct);  // 221
int EfctBasicInstSlgCameraQuake(EfctHeader* thisEfct);  // 222
int EfctBasicInstSetSlgCameraMode(EfctHeader* thisEfct);  // 223
int EfctBasicInstResetSlgCameraMode(EfctHeader* thisEfct);  // 224
int EfctBasicInstSetSlgCameraModeByTime(EfctHeader* thisEfct);  // 225
int EfctBasicInstResetSlgCameraModeByTime(EfctHeader* thisEfct);  // 226
int EfctBasicInstSetSlgCameraMarginMode(EfctHeader* thisEfct);  // 227
int EfctBasicInstResetSlgCameraMarginMode(EfctHeader* thisEfct);  // 228
int EfctBasicInstWaitRideOnMotionEnd(EfctHeader* thisEfct);  // 245
// Does nothing unless the instance's magic control passes the type check.
int EfctBasicInstCharaAttachRideOnChara(EfctHeader* thisEfct);  // 246
int EfctBasicInstCallSourceCharaCommonVoice(EfctHeader* thisEfct);  // 254
// Needs both a magic control and a frame on the instance.
int EfctBasicInstSetMyMatToSlgChara(EfctHeader* thisEfct);  // 255
int EfctBasicInstSetSlgRideOnPosAdjustSwitch(EfctHeader* thisEfct);  // 257
int EfctBasicInstLookCharaByTime(EfctHeader* thisEfct);  // 258
int EfctBasicInstLookCenterGridByTime(EfctHeader* thisEfct);  // 259
