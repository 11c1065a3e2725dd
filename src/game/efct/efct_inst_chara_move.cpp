#include "src/game/efct/efct_inst_chara_move.h"

#include "src/game/efct/efct_basic.h"

int EfctBasicInstMoveCharaDmgPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveChildCharaDmgPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveCharaDmgPosByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveChildCharaDmgPosByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveCharaCenterPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveChildCharaCenterPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveCharaCenterPosByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveChildCharaCenterPosByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstGetCharaNullRot(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstChildGetCharaNullRot(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstGetCharaBoneRot(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstChildGetCharaBoneRot(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstGetCharaRot(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstChildGetCharaRot(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveCharaMagicDamagePos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveChildCharaMagicDamagePos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveCharaMagicDamagePosByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveChildCharaMagicDamagePosByVel(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveDamageCharaCenterPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstMoveChildDamageCharaCenterPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstAttachCharaToSelf(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstAttachCharaToChild(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstGrubCharaPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstRotateToChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstRotateChildToChara(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
int EfctBasicInstAttachRideCharaToSelf(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }  // Filled in with the effect instructions.
