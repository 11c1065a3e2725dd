#include "src/game/efct/efct_inst_battle_chara.h"

#include "src/game/efct/efct_basic.h"

int EfctBasicInstSetSlgMotion(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstWaitMotionEnd(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCharaDispOff(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCharaDispReset(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetSlgMotionLoop(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetSlgRideOnMotion(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetSlgRideOnMotionLoop(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstTargetLastDamage(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSourceLastDamage(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstStartSwordImage(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstEndSwordImage(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetMotionSpeed(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstLookCenterGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSlgCameraQuake(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetSlgCameraMode(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstResetSlgCameraMode(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetSlgCameraModeByTime(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstResetSlgCameraModeByTime(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetSlgCameraMarginMode(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstResetSlgCameraMarginMode(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstWaitRideOnMotionEnd(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCharaAttachRideOnChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCallSourceCharaCommonVoice(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetMyMatToSlgChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetSlgRideOnPosAdjustSwitch(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstLookCharaByTime(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstLookCenterGridByTime(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
