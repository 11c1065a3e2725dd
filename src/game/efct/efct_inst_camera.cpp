#include "src/game/efct/efct_inst_camera.h"

#include "src/game/efct/efct_basic.h"

// Filled in with the effect instructions.
int EfctBasicInstCameraSetAngle(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraResetAngle(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraMoveCharaCenterPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraVerticalQuake(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraHorizontalQuake(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveCameraCharaMagicDamagePos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstAttachCameraRot(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraSetAngleByRate(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstTransitSystemCamera(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraSetRoll(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraResetRoll(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstPadQuake(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstLiveCameraInit(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstLiveCameraStart(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstLiveCameraEnd(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstLiveCameraOnOff(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstLiveCameraChange(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstLiveCameraSetPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstLiveCameraSetSize(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraHorizontalQuakeRate(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCameraVerticalQuakeRate(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstLiveCameraSetAlpha(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
