// Vector-unit helpers: matrix products, point transforms with and without the
// perspective divide, screen and box clip tests. Plain single-precision
// arithmetic; `out` may be the same object as an input.
#pragma once
#include "zu/zu_vector.h"

// Clip outcode bits of a homogeneous point against |w|.
enum : int {
    ZU_CLIP_XP = 0x01,  // x > |w|
    ZU_CLIP_XN = 0x02,  // x < -|w|
    ZU_CLIP_YP = 0x04,
    ZU_CLIP_YN = 0x08,
    ZU_CLIP_ZP = 0x10,
    ZU_CLIP_ZN = 0x20,
};

// Results of zuVu0ClipScreen: some difference to a bound exactly zero, or
// negative.
enum : int {
    ZU_CLIPSCR_ON = 0x40,
    ZU_CLIPSCR_OUT = 0x80,
};

// out = the transform that applies b first, then a.
void zuVu0MulMatrix(zuMat* out, const zuMat* a, const zuMat* b);
// out = (p.x, p.y, p.z, 1) transformed by m.
void zuVu0ApplyMatrixXYZ1(zuFVec* out, const zuMat* m, const zuFVec* p);
// out = p.x m[0] + p.y m[1] + p.z m[2] (no translation).
void zuVu0ApplyMatrixXYZ0(zuFVec* out, const zuMat* m, const zuFVec* p);
// t = (p.xyz, 1) transformed by m; out = (t.xyz / t.w, t.w); returns 1 / t.w.
float zuVu0RotTransPers(zuFVec* out, const zuMat* m, const zuFVec* p);
// As zuVu0RotTransPers, transforming p with its own w.
float zuVu0RotTransPersXYZW(zuFVec* out, const zuMat* m, const zuFVec* p);
// out = a + b t, all four lanes.
void zuVu0AddScaleVector(zuFVec* out, const zuFVec* a, const zuFVec* b, float t);
// 0 when min < p < max in x, y and z; else ZU_CLIPSCR_ON and/or ZU_CLIPSCR_OUT.
int zuVu0ClipScreen(const zuFVec* p, const zuFVec* min, const zuFVec* max);
void zuVu0MiniVector(zuFVec* out, const zuFVec* a, const zuFVec* b);
void zuVu0MaxVector(zuFVec* out, const zuFVec* a, const zuFVec* b);
// out.xyz = normalised (p2 - p1) x (p3 - p1), out.w = 0.
void zuVu0NormalOf3Points(zuFVec* out, const zuFVec* p1, const zuFVec* p2, const zuFVec* p3);

// Boxes are two vectors: the minimum and the maximum corner.
// 1 when the box transformed by cm lies wholly outside one clip plane.
int zuVu0BoxClip(const zuMat* cm, const zuFVec* box);
// 1 as zuVu0BoxClip; 2 when wholly inside; 0 when it crosses a plane.
int zuVu0BoxCheck(const zuMat* cm, const zuFVec* box);
// out = the bounds of the eight corners transformed by m.
void zuVu0ConvertBox(zuFVec* out, const zuMat* m, const zuFVec* box);
// 1 when the boxes are separated on some axis, 0 when they overlap or touch.
int zuVu0BoxBoxClip(const zuFVec* box0, const zuFVec* box1);
