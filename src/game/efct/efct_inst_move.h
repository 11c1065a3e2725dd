// Basic script instructions for placement and motion: places, timed and
// speed moves to points and characters, turns, scalings and their waits.
// Scripts give angles in degrees.
#pragma once

struct EfctHeader;

// Degrees to radians as the scripts convert them (the float one step below
// the nearest to pi/180).
constexpr float EFCT_INST_DEG_TO_RAD = 0.017453290f;

// The move waits' rule: a velocity move lasts until time passes moveTime
// plus the margin, a timed move while its bit is set. The every-child form
// holds while either does.
bool EfctInstMoving(const EfctHeader* c, float margin);
bool EfctInstMovingAny(const EfctHeader* c, float margin);

int EfctBasicInstSetWorldPos(EfctHeader* thisEfct);                 // 11
int EfctBasicInstSetLoacalPos(EfctHeader* thisEfct);                // 12
int EfctBasicInstSetPosForCharaNullPos(EfctHeader* thisEfct);       // 16
int EfctBasicInstSetPosForCharaBonePos(EfctHeader* thisEfct);       // 17
int EfctBasicInstMove(EfctHeader* thisEfct);                        // 18
int EfctBasicInstMoveCharaNullPos(EfctHeader* thisEfct);            // 19
int EfctBasicInstMoveCharaBonePos(EfctHeader* thisEfct);            // 20
int EfctBasicInstWaitMove(EfctHeader* thisEfct);                    // 21
int EfctBasicInstRotate(EfctHeader* thisEfct);                      // 22
int EfctBasicInstWaitRotate(EfctHeader* thisEfct);                  // 23
int EfctBasicInstScale(EfctHeader* thisEfct);                       // 24
int EfctBasicInstWaitScaling(EfctHeader* thisEfct);                 // 25
int EfctBasicInstMoveChild(EfctHeader* thisEfct);                   // 26
int EfctBasicInstMoveChildCharaNullPos(EfctHeader* thisEfct);       // 27
int EfctBasicInstMoveChildCharaBonePos(EfctHeader* thisEfct);       // 28
int EfctBasicInstWaitChildMove(EfctHeader* thisEfct);               // 29
int EfctBasicInstRotateChild(EfctHeader* thisEfct);                 // 30
int EfctBasicInstWaitChildRotate(EfctHeader* thisEfct);             // 31
int EfctBasicInstScaleChild(EfctHeader* thisEfct);                  // 32
int EfctBasicInstWaitChildScaling(EfctHeader* thisEfct);            // 33
int EfctBasicInstSetPosForCharaPos(EfctHeader* thisEfct);           // 35
int EfctBasicInstMoveCharaPos(EfctHeader* thisEfct);                // 36
int EfctBasicInstMoveChildCharaPos(EfctHeader* thisEfct);           // 37
int EfctBasicInstAddMove(EfctHeader* thisEfct);                     // 38
int EfctBasicInstAddMoveChild(EfctHeader* thisEfct);                // 39
int EfctBasicInstMoveByVel(EfctHeader* thisEfct);                   // 51
int EfctBasicInstMoveCharaNullPosByVel(EfctHeader* thisEfct);       // 52
int EfctBasicInstMoveCharaBonePosByVel(EfctHeader* thisEfct);       // 53
int EfctBasicInstMoveChildByVel(EfctHeader* thisEfct);              // 54
int EfctBasicInstMoveChildCharaNullPosByVel(EfctHeader* thisEfct);  // 55
int EfctBasicInstMoveChildCharaBonePosByVel(EfctHeader* thisEfct);  // 56
