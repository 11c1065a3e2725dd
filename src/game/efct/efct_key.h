// Colour keys over time and the direction-to-basis functions that the
// effect code shares.
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

enum { ANIM_KEY_INTERFLAT = 0, ANIM_KEY_INTERLINEAR = 1 };

// One colour key; a table is ordered by time.
struct EfctRGBAKey {
    int interType;   // ANIM_KEY_INTERFLAT holds, ANIM_KEY_INTERLINEAR blends to the next key
    float time;      // seconds
    u8 r, g, b, a;
};
static_assert(sizeof(EfctRGBAKey) == 12);

struct EfctColorVector {
    short r, g, b, a;
};

// The colour at time packed as R | G << 8 | B << 16 | A << 24, with A scaled
// by alpha / 255; returns the key index used.
int EfctGetRGBATagFromKey(const EfctRGBAKey* colorKey, int keyNums, float time, u32* RGBATag, int alpha);
// The colour at time with each component from 0.0 to 1.0.
int EfctGetRGBAVecFromKey(const EfctRGBAKey* colorKey, int keyNums, float time, zuFVec* RGBAVec);
// The colour at time with each component from 0 to 255.
int EfctGetColorVecFromKey(const EfctRGBAKey* colorKey, int keyNums, float time, EfctColorVector* RGBAVec);

// Bases from one direction (rows 0 to 2 the x, y and z axes); 1 when a
// basis was built, 0 in the special cases (zero or axis-aligned input).
int EfctNormalToMatrix(const zuFVec* normal, zuMat* matrix);
int EfctAtToMatrix(const zuFVec* inAt, zuMat* matrix);
int EfctAtToMatrix2(const zuFVec* inAt, zuMat* matrix);
int EfctUpToMatrix2(const zuFVec* inUp, zuMat* matrix);
// A vector perpendicular to normal.
void EfctNormalToRight(const zuFVec* normal, zuFVec* right);
// The point at height h and angle sheeta (radians) on the cylinder of radius
// r around zVec through pos, and the outward direction there.
void EfctGetCylinderPos(zuFVec* destPos, zuFVec* destVel, const zuFVec* pos, const zuFVec* zVec, float h, float r,
                        float sheeta);
