#include "src/game/efct/efct_inst_vel_move.h"

#include "src/game/efct/efct_basic.h"

int EfctBasicInstSetVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetChildVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetVelToChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetChildVelToChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetAcc(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetChildAcc(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetAccToChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstSetChildAccToChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcChildVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcVelToChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcChildVelToChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcVelForDirectPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcChildVelForDirectPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcVelForAddPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcChildVelForAddPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcVelToCenterGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcChildVelToCenterGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcVelToCenterGridByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcChildVelToCenterGridByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstWaitMove2(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstWaitChildMove2(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcVelToCharaByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstCulcChildVelToCharaByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
