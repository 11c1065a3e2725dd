// Attachment points (nulls) and skeleton nodes of scene characters as
// effects see them.
#pragma once
#include "src/map3d/m3_sc.h"

// The world matrix of null `null_id` of the character into `get`; 0 (get
// untouched) when there is none.
int EfctSCGetNullMat(zuMat* get, SubCharacter* scp, int null_id);
// The world position of attachment point `null_id` (14: the head); 0 without one.
int EfctSCGetNullPos(float (*dest)[4], SubCharacter* scp, int null_id);
// The world matrix of skeleton node skNo (the node's matrix times the
// character's) into get and 1; 0 with get untouched when there is no such node.
int EfctSCGetSkeltonMat(zuFMatrix* get, SubCharacter* scp, int skNo);
// The translation of that matrix into dest; the same result.
int EfctSCGetSkeltonPos(zuFVec* dest, SubCharacter* scp, int skNo);

// Offsets given in a character's space turned into world positions (all
// four elements): at skeleton node skNo, at null nullNo, or at the top node
// with the fixed correction of a few large characters. 1 on success; 0 with
// dest = (0, 0, 0, 1) when the node or null is missing. dest may be diff.
int EfctSCCulcSkeltonDiff(zuFVec* dest, SubCharacter* scp, int skNo, const zuFVec* diff);
int EfctSCCulcNullDiff(zuFVec* dest, SubCharacter* scp, int nullNo, const zuFVec* diff);
int EfctSCCulcTopSkeltonDiff(zuFVec* dest, SubCharacter* scp, const zuFVec* diff);
// Undoes EfctSCCulcTopSkeltonDiff.
int EfctSCCulcInverseTopSkeltonDiff(zuFVec* dest, SubCharacter* scp, const zuFVec* diff);

// The skeleton node that carries null null_id; 0 without a model.
int EfctSCGetSkeltonNoByNullID(SubCharacter* scp, int null_id);
