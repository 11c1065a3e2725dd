// Basic script instructions for the effect camera, shadow lights, the
// ambient and map-light levels, map object groups and sounds at instances.
#pragma once

struct EfctHeader;

int EfctBasicInstChildShadowLightAttachChara(EfctHeader* thisEfct);  // 59
int EfctBasicInstChildShadowLightDetachChara(EfctHeader* thisEfct);  // 60
// Ids 61 (absolute), 69 (added to the scene's ambient) and 70 (a percent of it).
int EfctBasicInstAmbientChange(EfctHeader* thisEfct);
int EfctBasicInstAmbientReset(EfctHeader* thisEfct);                 // 62
int EfctBasicInstMapGroupDisp(EfctHeader* thisEfct);                 // 72
int EfctBasicInstCamMove(EfctHeader* thisEfct);                      // 73
int EfctBasicInstCamAttachSelf(EfctHeader* thisEfct);                // 74
int EfctBasicInstCamAttachChild(EfctHeader* thisEfct);               // 75
int EfctBasicInstCamMoveCharaPos(EfctHeader* thisEfct);              // 76
int EfctBasicInstCamMoveCharaNull(EfctHeader* thisEfct);             // 77
int EfctBasicInstCamMoveCharaBone(EfctHeader* thisEfct);             // 78
int EfctBasicInstCameraMoveStop(EfctHeader* thisEfct);               // 80
int EfctBasicInstMapGroupDispByRange(EfctHeader* thisEfct);          // 89
int EfctBasicInstCallSEAtCurrentPos(EfctHeader* thisEfct);           // 90
int EfctBasicInstCallSEAtChildPos(EfctHeader* thisEfct);             // 91
