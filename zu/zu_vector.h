// Vector, colour and matrix types of the engine. Vectors and matrices sit on
// 16-byte boundaries so that the vector unit can load them as quadwords.
#pragma once
#include "zu/zu_types.h"

struct alignas(16) zuFVec {
    float x, y, z, w;
};
typedef zuFVec zuFVector;

struct alignas(16) zuIVec {
    int x, y, z, w;
};

// Four 16-bit integers, as texel rectangles (x, y one corner, z, w the other).
struct zuSVec {
    short x, y, z, w;
};

// A colour: x, y, z, w used as r, g, b, a.
struct zuCVec {
    u_char x, y, z, w;
};

// Row-vector convention: a point p becomes p.x*m[0] + p.y*m[1] + p.z*m[2] +
// p.w*m[3]; row 3 holds the translation.
typedef float zuFMatrix[4][4];

// The same 64 bytes as a matrix, as four rows or as four quadwords.
union alignas(16) zuMat {
    zuFMatrix m;
    zuFVec v[4];
    u_long128 q[4];
};

// Two-row packed scale-and-offset form of a projection, for the renderers.
union alignas(16) zuMat24 {
    float d[2][4];
    int i[2][4];
    zuFVec v[2];
    u_long128 u128[2];
};

// x, y, z the vector part, w the scalar part.
struct alignas(16) zuQuat {
    float x, y, z, w;
};

// A rigid transform: rotation q, then translation t.
struct alignas(16) zuQuatVector {
    zuQuat q;
    zuFVector t;
};

static_assert(sizeof(zuFVec) == 16 && alignof(zuFVec) == 16);
static_assert(sizeof(zuIVec) == 16 && alignof(zuIVec) == 16);
static_assert(sizeof(zuSVec) == 8);
static_assert(sizeof(zuCVec) == 4);
static_assert(sizeof(zuMat) == 64 && alignof(zuMat) == 16);
static_assert(sizeof(zuMat24) == 32 && alignof(zuMat24) == 16);
static_assert(sizeof(zuQuat) == 16);
static_assert(sizeof(zuQuatVector) == 32);
