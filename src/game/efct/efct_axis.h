// Rotations about an arbitrary axis, exact and table-driven, and their use
// on vectors and on a sprite's up and right vectors. Matrices are rows, used
// with row vectors.
#pragma once
#include "zu/zu_vector.h"

// d = the rotation by rad radians about the unit vector axis (not normalised).
void EfctSetRotateMatrix(zuMat* d, const zuFVec* axis, float rad);
// The same with the table sine and cosine: the angle is cut toward zero to
// 1/4096 turn.
void EfctSetRotateMatrixFast(zuMat* d, const zuFVec* axis, float rad);
void EfctRotateVector(zuFVec* dest, const zuFVec* pos, const zuFVec* axis, float rad);
// Element i of pos into element i of dest; dest may be pos.
void EfctRotateVectors(zuFVec* dest, const zuFVec* pos, const zuFVec* axis, float rad, int nums);
void EfctSetRotateUpAndRight(zuFVec* up, zuFVec* right, const zuFVec* axis, float rad);
void EfctSetRotateUpAndRightFast(zuFVec* up, zuFVec* right, const zuFVec* axis, float rad);
