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

// The head of the stored keys that hold or blend: interType (0 holds the
// key's values up to the next key, other values interpolate) and the time.
struct EfctKeyHeader {
    s32 interType;
    float time;
};
static_assert(sizeof(EfctKeyHeader) == 8);

struct EfctIntKey {
    s32 interType;
    float time;
    s32 i;
};
static_assert(sizeof(EfctIntKey) == 12);

struct EfctIntKey2 {
    s32 interType;
    float time;
    s32 i[2];
};
static_assert(sizeof(EfctIntKey2) == 16);

// A key of a 2D animation: the part shown and its loop.
struct EfctAnimKey {
    s32 interType;
    float time;
    u16 objNo;
    s16 loopNums;
    float loopStartTime;
    float loopEndTime;
};
static_assert(sizeof(EfctAnimKey) == 20);

// The head of the stored Bezier keys (tangent types G_TAN_*, low byte read);
// each type's record adds its floats.
struct EfctBezierKeyHeader {
    u16 inTanType;
    u16 outTanType;
    float time;
};
static_assert(sizeof(EfctBezierKeyHeader) == 8);

struct gKeyControl;
// A controller of keyNums stored Bezier keys of `stride` bytes, each an
// EfctBezierKeyHeader followed by elementNum floats: times, values and the
// low bytes of the tangent types copied key by key, then the tangents
// computed. Null for fewer than one key or no keys.
gKeyControl* EfctBezierKeyControlCreate(const void* keys, int keyNums, int stride, int elementNum);

struct EfctPosKeyData {
    s16 inTanType;
    s16 outTanType;
    float time;
    float x, y, z;
};
static_assert(sizeof(EfctPosKeyData) == 20);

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
