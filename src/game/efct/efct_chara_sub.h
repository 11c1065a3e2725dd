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
