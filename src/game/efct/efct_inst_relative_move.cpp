#include "src/game/efct/efct_inst_relative_move.h"

#include "src/game/efct/efct_basic.h"

// Filled in with the effect instructions.
int EfctBasicInstAddMoveCylindrical(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstAddMoveChildCylindrical(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstAddMoveForZivi(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstAddMoveChildForZivi(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveSeaHeightForZivi(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveChildSeaHeightForZivi(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveTargetGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveChildTargetGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveTargetCenterGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveChildTargetCenterGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveForParent(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstChildMoveToMe(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstRotateAdd(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstRotateAddChild(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveChildGrid(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstAddGridMove(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstAddGridMoveChild(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstMoveToChild(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
