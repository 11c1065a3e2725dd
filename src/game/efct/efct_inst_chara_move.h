// Basic script instructions for moves and turns toward battle characters.
#pragma once

// Handlers that move, turn and attach effects relative to battle characters, with the instruction
// number beside each. A handler with Child in its name acts on children chosen by operand 1, and
// the ByVel ones take a speed where the others take a time.
struct EfctHeader;

int EfctBasicInstMoveCharaDmgPos(EfctHeader* thisEfct);  // 92
int EfctBasicInstMoveChildCharaDmgPos(EfctHeader* thisEfct);  // 93
int EfctBasicInstMoveCharaDmgPosByVel(EfctHeader* thisEfct);  // 94
int EfctBasicInstMoveChildCharaDmgPosByVel(EfctHeader* thisEfct);  // 95
int EfctBasicInstMoveCharaCenterPos(EfctHeader* thisEfct);  // 96
int EfctBasicInstMoveChildCharaCenterPos(EfctHeader* thisEfct);  // 97
int EfctBasicInstMoveCharaCenterPosByVel(EfctHeader* thisEfct);  // 98
int EfctBasicInstMoveChildCharaCenterPosByVel(EfctHeader* thisEfct);  // 99
int EfctBasicInstGetCharaNullRot(EfctHeader* thisEfct);  // 102
int EfctBasicInstChildGetCharaNullRot(EfctHeader* thisEfct);  // 103
int EfctBasicInstGetCharaBoneRot(EfctHeader* thisEfct);  // 104
int EfctBasicInstChildGetCharaBoneRot(EfctHeader* thisEfct);  // 105
int EfctBasicInstGetCharaRot(EfctHeader* thisEfct);  // 106
int EfctBasicInstChildGetCharaRot(EfctHeader* thisEfct);  // 107
int EfctBasicInstMoveCharaMagicDamagePos(EfctHeader* thisEfct);  // 108
int EfctBasicInstMoveChildCharaMagicDamagePos(EfctHeader* thisEfct);  // 109
int EfctBasicInstMoveCharaMagicDamagePosByVel(EfctHeader* thisEfct);  // 110
int EfctBasicInstMoveChildCharaMagicDamagePosByVel(EfctHeader* thisEfct);  // 111
// The damaged-centre moves take a side, 0 or 1, in place of a role, and no character number.
int EfctBasicInstMoveDamageCharaCenterPos(EfctHeader* thisEfct);  // 146
int EfctBasicInstMoveChildDamageCharaCenterPos(EfctHeader* thisEfct);  // 147
int EfctBasicInstAttachCharaToSelf(EfctHeader* thisEfct);  // 193
// Operand 1 names a single child by its absolute value, so a negative number does not mean all
// children here.
int EfctBasicInstAttachCharaToChild(EfctHeader* thisEfct);  // 194
int EfctBasicInstGrubCharaPos(EfctHeader* thisEfct);  // 203
int EfctBasicInstRotateToChara(EfctHeader* thisEfct);  // 252
int EfctBasicInstRotateChildToChara(EfctHeader* thisEfct);  // 253
int EfctBasicInstAttachRideCharaToSelf(EfctHeader* thisEfct);  // 256
