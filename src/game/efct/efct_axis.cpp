/*
 * Builds a rotation matrix from an axis, a sine and a cosine, then applies it to vectors or reads
 * a sprite's up and right from its rows. The exact and the table-driven entry points differ only
 * in where the sine and cosine come from. Nothing is kept between calls.
 */
#include "src/game/efct/efct_axis.h"

#include <cmath>

#include "src/game/efct/efct_kernel_common.h"
#include "zu/misc/zu_imath.h"

namespace {

// The table's scale.
constexpr float TABLE_SCALE = 1.0f / 16384.0f;

// The axis must have length 1, or the result distorts as well as turns. Vectors multiply from the
// left: a quarter turn about (0, 0, 1) takes (1, 0, 0) to (0, -1, 0).
void axis_matrix(zuMat* d, const zuFVec& a, float s, float c) {
    const float t = 1.0f - c;
    const float x = a.x, y = a.y, z = a.z;
    d->v[0] = zuFVec{t * x * x + c, t * x * y - z * s, t * x * z + y * s, 0.0f};
    d->v[1] = zuFVec{t * x * y + z * s, t * y * y + c, t * y * z - x * s, 0.0f};
    d->v[2] = zuFVec{t * x * z - y * s, t * y * z + x * s, t * z * z + c, 0.0f};
    d->v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
}

zuFVec rotate(const zuMat& m, const zuFVec& p) {
    zuFVec r;
    r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0];
    r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1];
    r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2];
    // The w of p is dropped, so a point comes back as a direction.
    r.w = 0.0f;
    return r;
}

// Rows 0 and 1 are the turned x and y axes, so no vector has to be multiplied. Either output may
// be null.
void up_and_right(const zuMat& m, zuFVec* up, zuFVec* right) {
    if (right) *right = zuFVec{m.v[0].x, m.v[0].y, m.v[0].z, 0.0f};
    if (up) *up = zuFVec{m.v[1].x, m.v[1].y, m.v[1].z, 0.0f};
}

}  // namespace

void EfctSetRotateMatrix(zuMat* d, const zuFVec* axis, float rad) {
    if (d && axis) axis_matrix(d, *axis, std::sin(rad), std::cos(rad));
}

void EfctSetRotateMatrixFast(zuMat* d, const zuFVec* axis, float rad) {
    if (!d || !axis) return;
    const int i = EfctKernelTableAngle(rad);
    axis_matrix(d, *axis, static_cast<float>(zuSin(i)) * TABLE_SCALE, static_cast<float>(zuCos(i)) * TABLE_SCALE);
}

void EfctRotateVector(zuFVec* dest, const zuFVec* pos, const zuFVec* axis, float rad) {
    EfctRotateVectors(dest, pos, axis, rad, 1);
}

void EfctRotateVectors(zuFVec* dest, const zuFVec* pos, const zuFVec* axis, float rad, int nums) {
    if (!dest || !pos || !axis || nums <= 0) return;
    zuMat m;
    EfctSetRotateMatrix(&m, axis, rad);
    for (int i = 0; i < nums; i++) dest[i] = rotate(m, pos[i]);
}

void EfctSetRotateUpAndRight(zuFVec* up, zuFVec* right, const zuFVec* axis, float rad) {
    if (!axis) return;
    zuMat m;
    EfctSetRotateMatrix(&m, axis, rad);
    up_and_right(m, up, right);
}

void EfctSetRotateUpAndRightFast(zuFVec* up, zuFVec* right, const zuFVec* axis, float rad) {
    if (!axis) return;
    zuMat m;
    EfctSetRotateMatrixFast(&m, axis, rad);
    up_and_right(m, up, right);
}
