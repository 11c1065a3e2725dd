// Common battle effects. Only what the status conditions ask of it is here
// so far, starting nothing.
#pragma once
#include "src/map3d/m3_sc.h"

// The slot of the started effect, -1 when none could start.
int SlgBtlCommonEfctStartEfct(int efctID);
void SlgBtlCommonEfctSetSourceChara(int indexNo, SubCharacter* sc);
void SlgBtlCommonEfctStopEfct(int indexNo);
// 1 once the effect has ended (nothing runs yet: 1).
int SlgBtlCommonEfctCheckEnd(int indexNo);
