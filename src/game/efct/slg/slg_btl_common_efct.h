// Common battle effects. Only what the status conditions ask of it is here
// so far, starting nothing.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_vector.h"

// The slot of the started effect, -1 when none could start.
int SlgBtlCommonEfctStartEfct(int efctID);
void SlgBtlCommonEfctSetSourceChara(int indexNo, SubCharacter* sc);
void SlgBtlCommonEfctSetTargetChara(int indexNo, SubCharacter* sc);
void SlgBtlCommonEfctSetWorldPos(int indexNo, const zuFVec* pos);
void SlgBtlCommonEfctSetGridPos(int indexNo, int v, int h);
void SlgBtlCommonEfctStopEfct(int indexNo);
// 1 once the effect has ended (nothing runs yet: 1).
int SlgBtlCommonEfctCheckEnd(int indexNo);
