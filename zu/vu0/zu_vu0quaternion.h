// Quaternions and rigid transforms (rotation quaternion plus translation).
//
// a (x) b is the Hamilton product; in a (x) b the rotation b acts first.
// Rotating v by q is q v q*. Matrices are row-vector matrices: v * m rotates v.
// The first argument is the output and may be the same object as an input.
#pragma once
#include "zu/zu_vector.h"

void zuVu0MulQuat(zuQuat* q0, const zuQuat* q1, const zuQuat* q2);
void zuVu0QuatConjugate(zuQuat* q0, const zuQuat* q1);
float zuVu0QuatInnerProduct(const zuQuat* q0, const zuQuat* q1);
// q1 over its four-component length; a copy of q1 when that length is 0.
void zuVu0QuatNormalize(zuQuat* q0, const zuQuat* q1);
// out.xyz = v rotated by q0 (for a unit q0), out.w = v.w.
void zuVu0ApplyQuat(zuFVec* out, const zuQuat* q0, const zuFVec* v);
// Rows 0..2 of m1 rotated by q0, row 3 copied.
void zuVu0ApplyQuatToMatrix(zuMat* m0, const zuQuat* q0, const zuMat* m1);
void zuVu0QuatToMat(zuMat* m, const zuQuat* q0);
void zuVu0MatToQuat(zuQuat* q0, const zuMat* m);
// Rotation by r about axis (the axis is not normalised first).
void zuVu0QuatFromAxisRot(zuQuat* q0, const zuFVec* axis, float r);
void zuVu0QuatToAxisRot(zuFVec* axis, float* r, const zuQuat* q0);

// Logarithm and exponential measure the angle by the squared vector length.
void zuVu0QuatLogN(zuQuat* q0, const zuQuat* q1);
void zuVu0QuatExp(zuQuat* q0, const zuQuat* q1);
void zuVu0QuatPow(zuQuat* q0, const zuQuat* q1, float t);

// Euler angles (radians): XYZ turns about x first, ZYX about z first, ZXY
// about z, then x, then y.
void zuVu0RotQuatXYZ(zuQuat* q0, const zuFVec* rot);
void zuVu0RotQuatZYX(zuQuat* q0, const zuFVec* rot);
void zuVu0RotQuatZXY(zuQuat* q0, const zuFVec* rot);

// The rotation turning unit direction `from` onto unit direction `to`.
void zuVu0QuatFromVector(zuQuat* q0, const zuFVec* from, const zuFVec* to);

// Interpolation from `from` (t = 0) to `to` (t = 1).
void zuVu0InterQuat(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t);
void zuVu0QuatSlerp(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t);
void zuVu0QuatSlerpFast(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t);
void zuVu0QuatSlerp2(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t);
void zuVu0QuatSlerp2Fast(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t);
void zuVu0QuatSlerpIndirect(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t);
void zuVu0QuatSlerpF(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t);
void zuVu0QuatSlerpSpin(zuQuat* q0, const zuQuat* from, const zuQuat* to, float t, float spin);

void zuVu0QuatSquad(zuQuat* q0, const zuQuat* p, const zuQuat* a, const zuQuat* b, const zuQuat* q,
                    float t);
void zuVu0QuatGetBoehmTangent(zuQuat* q_ret, const zuQuat* qp, const zuQuat* q, const zuQuat* qn);
// Between keys q[n] and q[n + 1]; the array must hold key n + 2.
void zuVu0QuatSpline(zuQuat* q0, const zuQuat* q, int n, float t);

void zuVu0MatToQuatVector(zuQuatVector* qt0, const zuMat* m);
void zuVu0QuatVectorToMat(zuMat* m, const zuQuatVector* qt0);
void zuVu0TransQuatVector(zuQuatVector* qt0, const zuQuatVector* qt1, const zuFVec* tv);
// qt0 = qt2 applied first, then qt1.
void zuVu0CompQuatVector(zuQuatVector* qt0, const zuQuatVector* qt1, const zuQuatVector* qt2);
void zuVu0CompQuatVectorMatrix(zuMat* m0, const zuQuatVector* qt0, const zuMat* m1);
// out.xyz = v rotated + t.xyz * v.w, out.w = v.w.
void zuVu0QuatVectorRotTrans(zuFVec* out, const zuQuatVector* qt0, const zuFVec* v);
void zuVu0InverseQuatVector(zuQuatVector* qt0, const zuQuatVector* qt1);
// World-to-view transform of a camera at p looking along zd with roll r.
void zuVu0CameraQuatVector(zuQuatVector* qt0, const zuFVec* p, const zuFVec* zd, float r);
