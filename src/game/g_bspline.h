// Uniform cubic B-spline paths: the camera paths of the map cameras and the
// curved paths drawn on the battle grid. The parameter t runs from 0 (start)
// to 1 (end) over the whole path, whatever its number of control vertices.
#pragma once
#include "zu/zu_vector.h"

// The stored path record (inside map camera records, or built by its users):
// this 48-byte head, then `numControlVertex` control vertices of four floats
// (`vecControlVertices`, BSplineControlVertices).
struct BSpline {
    s32 numSize;            // size information, not read here
    s32 numControlVertex;   // at least 4
    s32 bClosed;            // not read here
    float fLength;          // length in world units
    zuFVec vecStart;        // first point of the path
    zuFVec vecEnd;          // last point of the path
};
static_assert(sizeof(BSpline) == 48);

inline const zuFVec* BSplineControlVertices(const BSpline* path) { return reinterpret_cast<const zuFVec*>(path + 1); }

// Bytes of a path record with n control vertices.
constexpr unsigned BSplineRecordSize(int n) { return 48u + 16u * static_cast<unsigned>(n); }
// The fewest control vertices a path works with (one segment).
constexpr int BSPLINE_MIN_CONTROL_VERTEX = 4;
// The uniform cubic basis applied to (f^3, f^2, f, 1).
extern const zuFVec s_BlendFunc[4];

// A path with fewer than four control vertices has no segment: the point and
// tangent write nothing, the searches return start_t and write nothing, the
// drawers draw nothing.
void BSplineGetInterpolatePoint(const BSpline* path, zuFVec* pos, float t);
void BSplineGetTangentVector(const BSpline* path, zuFVec* tangent, float t);
float BSplineGetMostNearPointOnPath(const BSpline* path, zuFVec* near, const zuFVec* target_pos, float start_t,
                                    float delta_t);
float BSplineGetMostNearPointOnPath_HighDetail(const BSpline* path, zuFVec* near, const zuFVec* target_pos,
                                               float start_t, float delta_t);

// Line strips through the GL-like layer, lighting off. `color` is r, g, b, a;
// the animated drawers draw nothing without it, and none draws with a
// division count below 1.
void BSplineDraw(const BSpline* path);
void BSplineDrawDetail(const BSpline* path, const float* color, int div_num_per_cp);
void BSplineDrawAnim(const BSpline* path, const float* color, int div_num_per_cp, float offset);
void BSplineDrawAnimTex(const BSpline* path, const float* color, int div_num_per_cp, float offset, int tex_v_index);
