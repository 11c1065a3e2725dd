// Attachment points (nulls) and skeleton nodes of scene characters as
// effects see them. Only the null matrix is here so far, finding none.
#pragma once
#include "src/map3d/m3_sc.h"

// The world matrix of null `null_id` of the character into `get`; 0 (get
// untouched) when there is none.
int EfctSCGetNullMat(zuMat* get, SubCharacter* scp, int null_id);
