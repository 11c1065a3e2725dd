// Attach points of scene characters (world matrices and positions of the
// matrices a model binds to function ids, or of its animated skeletons) and
// the per-frame move steps characters run from their own functions.
//
// Without a model the matrix forms leave their output unchanged; the
// position and vector forms then use the character's own matrix.
#pragma once
#include "src/map3d/m3_sc.h"

void SCGetNullMat(zuMat* get, SubCharacter* scp, int null_id);
void SCGetNullPos(zuFVec* get, SubCharacter* scp, int null_id);
void SCGetVectorCompNullMat(zuFVec* get, const zuFVec* give, SubCharacter* scp, int null_id);
// Null without a model or for a skeleton number the model does not have.
zuMat* SCGetNullMatSKAddress(SubCharacter* scp, int skelton_no);
void SCGetNullMatSK(zuMat* get, SubCharacter* scp, int skelton_no);
void SCGetNullPosSK(zuFVec* get, SubCharacter* scp, int skelton_no);
void SCGetVectorCompNullMatSK(zuFVec* get, const zuFVec* give, SubCharacter* scp, int skelton_no);

void SCMoveSubDXYZ(SubCharacter* scp);
void SCMoveSubSpAn(SubCharacter* scp);
void SCFreefallSub(SubCharacter* scp);
