// Basic script instructions for velocity, acceleration and ballistic moves.
#pragma once

struct EfctHeader;

int EfctBasicInstSetVel(EfctHeader* thisEfct);  // 134
int EfctBasicInstSetChildVel(EfctHeader* thisEfct);  // 135
int EfctBasicInstSetVelToChara(EfctHeader* thisEfct);  // 136
int EfctBasicInstSetChildVelToChara(EfctHeader* thisEfct);  // 137
// Stores the acceleration but leaves EFCT_STATUS_VEL_MOVE as it was, whereas the SetVel and
// SetAccToChara forms set that flag.
int EfctBasicInstSetAcc(EfctHeader* thisEfct);  // 138
int EfctBasicInstSetChildAcc(EfctHeader* thisEfct);  // 139
int EfctBasicInstSetAccToChara(EfctHeader* thisEfct);  // 140
int EfctBasicInstSetChildAccToChara(EfctHeader* thisEfct);  // 141
// Solves d = v t + a t² / 2 for v, so the acceleration has to be set first: d 100, t 2 and a 10
// give v = 50 - 10 = 40.
int EfctBasicInstCulcVel(EfctHeader* thisEfct);  // 151
int EfctBasicInstCulcChildVel(EfctHeader* thisEfct);  // 152
int EfctBasicInstCulcVelToChara(EfctHeader* thisEfct);  // 153
int EfctBasicInstCulcChildVelToChara(EfctHeader* thisEfct);  // 154
int EfctBasicInstCulcVelForDirectPos(EfctHeader* thisEfct);  // 177
int EfctBasicInstCulcChildVelForDirectPos(EfctHeader* thisEfct);  // 178
int EfctBasicInstCulcVelForAddPos(EfctHeader* thisEfct);  // 204
int EfctBasicInstCulcChildVelForAddPos(EfctHeader* thisEfct);  // 205
int EfctBasicInstCulcVelToCenterGrid(EfctHeader* thisEfct);  // 229
int EfctBasicInstCulcChildVelToCenterGrid(EfctHeader* thisEfct);  // 230
// Turns the speed into a time, distance / (50 x speed): distance 100 at speed 1 takes 2 seconds.
// Speed 0 gives no finite time, and the instance keeps its state.
int EfctBasicInstCulcVelToCenterGridByVel(EfctHeader* thisEfct);  // 240
int EfctBasicInstCulcChildVelToCenterGridByVel(EfctHeader* thisEfct);  // 241
int EfctBasicInstWaitMove2(EfctHeader* thisEfct);  // 243
int EfctBasicInstWaitChildMove2(EfctHeader* thisEfct);  // 244
int EfctBasicInstCulcVelToCharaByVel(EfctHeader* thisEfct);  // 247
int EfctBasicInstCulcChildVelToCharaByVel(EfctHeader* thisEfct);  // 248
