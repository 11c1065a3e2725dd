// Timed moves, rotations and scalings of effect instances, their per-frame
// updates, free-standing position paths, and the instance's sound calls.
// Every motion acts on the translation row and the three axis rows of the
// instance frame's local matrix.
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;
struct gKeyControl;

// Angle wrap into (-pi, pi] as the rotations use it.
float EfctMotionWrapAngle(float a);

int EfctBasicMoveByTime(EfctHeader* header, const zuFVec* targetPos, float time);
int EfctBasicMoveByVel(EfctHeader* header, const zuFVec* targetPos, float vel);
void EfctBasicMoveUpdate(EfctHeader* header, float realTime);
void EfctBasicMoveDynamicsUpdate(EfctHeader* header, float realTime);
int EfctBasicRotateAddByTime(EfctHeader* header, const zuFVec* targetRot, float time);
void EfctBasicRotateUpdate(EfctHeader* header, float realTime);
int EfctBasicScaleByTime(EfctHeader* header, const zuFVec* targetScale, float time);
void EfctBasicScaleUpdate(EfctHeader* header, float realTime);
void EfctBasicGetCurrentScale(EfctHeader* header, zuFVec* scale);
void EfctBasicMoveGround(EfctHeader* header);

gKeyControl* EfctPosKeyControlCreate(int keyNums);
void EfctPosKeyControlDestroy(gKeyControl* keyControl);
void EfctPosKeyControlSetKey(gKeyControl* keyControl, int keyNo, float x, float y, float z, float time, int inTanType,
                             int outTanType);
void EfctPosKeyControlUpdateTable(gKeyControl* keyControl);
// 0 once the path has ended.
int EfctPosKeyControlUpdate(gKeyControl* keyControl, float realTime);
void EfctPosKeyControlGetPos(gKeyControl* keyControl, zuFVec* pos, float time);
void EfctPosKeyControlGetCurrentPos(gKeyControl* keyControl, zuFVec* pos);

// The instance's ring of six sound calls: the seventh replaces the first.
void EfctBasicSetSDCall(EfctHeader* header, int efctSdCallNo);
// Stops the sound calls the instance started that are still bound to its frame.
void EfctBasicClearAllSDCall(EfctHeader* header);
void EfctBasicFadeoutSDCall(EfctHeader* header, int efctSdCallNo, float time);
