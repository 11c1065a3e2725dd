// Small geometry helpers of the scene library: angle wrapping, stepping a
// value towards a target, look and ground-aligned matrices, triangle normals
// and Euler angles from rotation matrices. Angles are radians.
#pragma once
#include "zu/zu_vector.h"

// Single-precision constants the angle code is tuned to.
constexpr float M3_PI = 3.1415925f;
constexpr float M3_PI2 = 6.283185f;
constexpr float M3_INV_PI2 = 0.15915494f;
constexpr float M3_HALF_PI = 1.5707964f;

// Wraps one angle into [-pi, pi].
float RotateNormalAngle(float a);
// Wraps x, y and z of rot into [-pi, pi]; w is left alone.
void RotateNormal(zuFVec* rot);

int ShiftInteger(int src, int target, int d);
float ShiftFloat(float src, float target, float d);
// Turns src towards dst the short way round by d, stopping at dst.
float ShiftAngle(float src, float dst, float d);

void MakeFallVector(const zuFVec* norm, zuFVec* fall, int speed);
void MakeSlideVector(const zuFVec* dire, const zuFVec* src, zuFVec* dest);
// sh = unit normal of the triangle a, b, c: (a - b) x (b - c), w 0.
void MakeNorm(const zuFVec* a, const zuFVec* b, const zuFVec* c, zuFVec* sh);
// dest = (pitch, yaw, 0) that turns +z onto vec.
void MakeLookRotation(zuFVec* dest, const zuFVec* vec);
void MakeLookMatrix(zuMat* mat, const zuFVec* source, const zuFVec* target);
void MakeLookMatrixX(zuMat* mat, const zuFVec* vec);
// A frame whose y axis is the unit normal norm.
void MakeMatrixWithNorm(const zuFVec* norm, zuMat* mat);

// Euler angles of a rotation matrix, one function per axis order: r gets the
// angles such that m is the transpose of the unit matrix rotated about the
// first named axis, then the second, then the third. Returns 0, or +-1 when
// the middle angle is at -+pi/2 (gimbal lock; the first angle is then 0).
int mt_cast_mr_xyz(const zuMat* m, zuFVec* r);
int mt_cast_mr_xzy(const zuMat* m, zuFVec* r);
int mt_cast_mr_yzx(const zuMat* m, zuFVec* r);
int mt_cast_mr_yxz(const zuMat* m, zuFVec* r);
int mt_cast_mr_zxy(const zuMat* m, zuFVec* r);
int mt_cast_mr_zyx(const zuMat* m, zuFVec* r);
