// Attachment points (nulls) and skeleton nodes of scene characters as
// effects see them.
#pragma once
#include "src/map3d/m3_sc.h"

// Where attachment points (nulls: ids bound to skeleton nodes in the model's
// function table) and skeleton nodes of a scene character are, in model
// space (Local) or in the world. Each gives 1, or 0 with the output
// untouched when the character has no model (status bit 2), the model lacks
// the null, or the node is not one of its skeleton's (negative included).
int EfctSCGetNullMat(zuMat* get, SubCharacter* scp, int null_id);
int EfctSCGetLocalNullMat(zuMat* get, SubCharacter* scp, int null_id);
int EfctSCGetSkeltonMat(zuMat* get, SubCharacter* scp, int skNo);
int EfctSCGetLocalSkeltonMat(zuMat* get, SubCharacter* scp, int skNo);
// The translation rows (with w) of the world forms.
int EfctSCGetNullPos(zuFVec* dest, SubCharacter* scp, int null_id);
int EfctSCGetSkeltonPos(zuFVec* dest, SubCharacter* scp, int skNo);
// The point under the hips (skeleton node 0) at the height of the
// character's own position.
int EfctSCGetLumberPos(zuFVec* dest, SubCharacter* scp);
// The skeleton node that carries null null_id, -1 when the model has no such
// null; 0 without a model.
int EfctSCGetSkeltonNoByNullID(SubCharacter* scp, int null_id);
// The model-space matrix of node sk_id in a model work (not bounded here);
// null without a work.
zuMat* ModelSkeltonMatrix(ModelWork* work, int sk_id);
// Common motions are not used by the effects: does nothing.
void EfctCharaSetCommonMotion(SubCharacter* scp, int motionID, int loop, int hokan, float speed);

// Offsets given in a character's space turned into world positions (all
// four elements): at skeleton node skNo, at null nullNo, or at the top node
// with the fixed correction of a few large characters. 1 on success; 0 with
// dest = (0, 0, 0, 1) when the node or null is missing. dest may be diff.
int EfctSCCulcSkeltonDiff(zuFVec* dest, SubCharacter* scp, int skNo, const zuFVec* diff);
int EfctSCCulcNullDiff(zuFVec* dest, SubCharacter* scp, int nullNo, const zuFVec* diff);
int EfctSCCulcTopSkeltonDiff(zuFVec* dest, SubCharacter* scp, const zuFVec* diff);
// Undoes EfctSCCulcTopSkeltonDiff.
int EfctSCCulcInverseTopSkeltonDiff(zuFVec* dest, SubCharacter* scp, const zuFVec* diff);
