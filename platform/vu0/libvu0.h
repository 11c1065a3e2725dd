// Host stand-in for the console's VU0 macro-mode vector library.
//
// Vectors are four floats (or four ints), matrices four rows of four floats,
// all in the row-vector convention: a point p becomes
// p.x*m[0] + p.y*m[1] + p.z*m[2] + p.w*m[3], row 3 holding the translation.
// The first argument is the output; it may be the same object as an input.
//
// The vector unit's float-to-integer conversions saturate instead of
// overflowing; the conversions here do the same (values beyond the int range
// give INT_MAX or INT_MIN, a NaN goes by its sign bit), so no input is
// undefined behaviour on the host.
#pragma once

// m0 = m1, then rotated about z by rot[2], then about y by rot[1], then about
// x by rot[0] (right-handed, radians).
void sceVu0RotMatrix(float m0[4][4], const float m1[4][4], const float rot[4]);
// m0 = m1 followed by a rotation about one axis:
//   X: y' = y cos - z sin, z' = y sin + z cos   (row 1 = (0, cos, sin))
//   Y: x' = x cos + z sin, z' = -x sin + z cos  (row 0 = (cos, 0, -sin))
//   Z: x' = x cos - y sin, y' = x sin + y cos   (row 0 = (cos, sin, 0))
void sceVu0RotMatrixX(float m0[4][4], const float m1[4][4], float rx);
void sceVu0RotMatrixY(float m0[4][4], const float m1[4][4], float ry);
void sceVu0RotMatrixZ(float m0[4][4], const float m1[4][4], float rz);

// m0 = the transform that applies m2 first, then m1 (row i of m0 is row i of
// m2 transformed by m1).
void sceVu0MulMatrix(float m0[4][4], const float m1[4][4], const float m2[4][4]);
// Inverse of a rotation plus translation: the 3x3 part transposed, row 3 =
// -(t . R^T), column 3 = (0, 0, 0, m1[3][3]). Scaling is not inverted.
void sceVu0InversMatrix(float m0[4][4], const float m1[4][4]);
void sceVu0TransposeMatrix(float m0[4][4], const float m1[4][4]);
void sceVu0UnitMatrix(float m0[4][4]);
void sceVu0CopyMatrix(float m0[4][4], const float m1[4][4]);

// View-to-screen matrix: rows (scrz*ax, 0, 0, 0), (0, scrz*ay, 0, 0),
// (cx, cy, cz, 1), (0, 0, az, 0) with az = F*N*(zmax - zmin)/(F - N) and
// cz = (zmin*F - zmax*N)/(F - N); after the divide by view z a point at the
// near plane gets zmax and one at the far plane zmin.
void sceVu0ViewScreenMatrix(float m[4][4], float scrz, float ax, float ay, float cx, float cy,
                            float zmin, float zmax, float nearz, float farz);

// t = (v1.x, v1.y, v1.z, 1) transformed by m0; x, y, z divided by t.w, w kept.
// Mode 0: all four lanes truncated to integers. Mode 1: x and y in 12.4 fixed
// point (x16, truncated), z and w truncated.
void sceVu0RotTransPers(int v0[4], const float m0[4][4], const float v1[4], int mode);
void sceVu0RotTransPersN(int v0[][4], const float m0[4][4], const float v1[][4], int n, int mode);

// v0 = v1*t + v2*(1 - t), all four lanes.
void sceVu0InterVector(float v0[4], const float v1[4], const float v2[4], float t);
void sceVu0ScaleVector(float v0[4], const float v1[4], float t);
// Each lane clamped into min..max.
void sceVu0ClampVector(float v0[4], const float v1[4], float min, float max);
// Truncation toward zero, saturating.
void sceVu0FTOI0Vector(int v0[4], const float v1[4]);
// x16, then truncation toward zero (12.4 fixed point), saturating.
void sceVu0FTOI4Vector(int v0[4], const float v1[4]);
void sceVu0CopyVector(float v0[4], const float v1[4]);

// One lane of the saturating conversion, for callers outside the vector forms.
int Vu0Ftoi(float f);
