/*
 * Geometry on vectors and matrices the caller supplies, with no shared state and no order of calls
 * to keep. Normalize3 lends its zero-vector rule to the slide, normal and matrix builders, and
 * CastEuler does the work of the six mt_cast functions, which differ only in axis order and sign.
 * MakeLookMatrix forms a direction from two points and hands it to MakeLookMatrixX. Rows 0 to 2 of
 * the built matrices are the x, y and z axes.
 */
#include "src/map3d/m3_func.h"

#include <cmath>

namespace {

float Length3(const zuFVec* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// xyz scaled to unit length, w 0; a zero vector stays zero rather than
// turning into NaNs.
void Normalize3(zuFVec* out, const zuFVec* v) {
    float l = Length3(v);
    float k = l > 0.0f ? 1.0f / l : 0.0f;
    *out = zuFVec{v->x * k, v->y * k, v->z * k, 0.0f};
}

void Cross3(zuFVec* out, const zuFVec* a, const zuFVec* b) {
    *out = zuFVec{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x, 0.0f};
}

void SetComponent(zuFVec* v, int i, float a) {
    if (i == 0)
        v->x = a;
    else if (i == 1)
        v->y = a;
    else
        v->z = a;
}

// Euler angles for the order i, j, k (rotate about axis i first). m is the
// column-vector form R_k R_j R_i; e is +1 for the cyclic orders (xyz, yzx,
// zxy) and -1 for the others, which flips the signs of the off-diagonal terms.
int CastEuler(const zuMat* m, zuFVec* r, int i, int j, int k, float e) {
    const zuFMatrix& a = m->m;
    float raw = a[k][i];
    float s = -e * raw;
    float ai, aj, ak;
    int result;
    if (s <= -1.0f || s >= 1.0f) {
        // The middle axis lines the first and third up; only their sum is
        // known, so the first angle is taken as 0.
        ai = 0.0f;
        if (s <= -1.0f) {
            aj = -M3_HALF_PI;
            ak = std::atan2(-e * a[i][j], a[j][j]);
        } else {
            aj = M3_HALF_PI;
            ak = -std::atan2(e * a[i][j], a[j][j]);
        }
        result = raw >= 1.0f ? 1 : -1;
    } else {
        // With |s| below 1 the cosine of the middle angle is positive, so it can stay in both
        // atan2 arguments without changing the angle.
        ai = std::atan2(e * a[k][j], a[k][k]);
        aj = std::atan2(s, std::sqrt(1.0f - s * s));
        ak = std::atan2(e * a[j][i], a[i][i]);
        result = 0;
    }
    SetComponent(r, i, ai);
    SetComponent(r, j, aj);
    SetComponent(r, k, ak);
    return result;
}

}  // namespace

// Works on the fraction of a turn: 4.0 is 0.637 turns, more than half, so 1 is taken off and
// -0.363 turns gives -2.283.
float RotateNormalAngle(float a) {
    float f = a * M3_INV_PI2 - std::floor(a * M3_INV_PI2);
    if (f > 0.5f) f -= 1.0f;
    return 2.0f * f * M3_PI;
}

void RotateNormal(zuFVec* rot) {
    rot->x = RotateNormalAngle(rot->x);
    rot->y = RotateNormalAngle(rot->y);
    rot->z = RotateNormalAngle(rot->z);
}

int ShiftInteger(int src, int target, int d) {
    if (src < target) return target - src <= d ? target : src + d;
    if (src > target) return src - target <= d ? target : src - d;
    return target;
}

// The step is clamped at target: 7 towards 10 by 5 gives 10, by 2 gives 9. A negative d would move
// src away.
float ShiftFloat(float src, float target, float d) {
    if (src < target) {
        float v = src + d;
        return v >= target ? target : v;
    }
    if (src > target) {
        float v = src - d;
        return v <= target ? target : v;
    }
    return target;
}

// The sign of sin(dst - src) tells the shorter way whatever whole turns lie between: 3.0 towards
// -3.0 by 0.1 goes up to 3.1. A change of sign after the step means dst was passed. The result is
// not wrapped.
float ShiftAngle(float src, float dst, float d) {
    if (std::sin(dst - src) > 0.0f) {
        src += d;
        if (std::sin(dst - src) < 0.0f) return dst;
    } else {
        src -= d;
        if (std::sin(dst - src) > 0.0f) return dst;
    }
    return src;
}

// norm must have unit length for level ground (0, 1, 0) to give a zero vector; a wall, whose y is
// 0, gives the full speed along +y.
void MakeFallVector(const zuFVec* norm, zuFVec* fall, int speed) {
    float sp = static_cast<float>(speed);
    float s = norm->y * sp;
    fall->x = s * norm->x;
    fall->y = sp - s * norm->y;
    fall->z = s * norm->z;
}

void MakeSlideVector(const zuFVec* dire, const zuFVec* src, zuFVec* dest) {
    zuFVec n;
    Normalize3(&n, dire);
    float d = n.x * src->x + n.y * src->y + n.z * src->z;
    dest->x = d * n.x;
    dest->y = d * n.y;
    dest->z = d * n.z;
}

void MakeNorm(const zuFVec* a, const zuFVec* b, const zuFVec* c, zuFVec* sh) {
    zuFVec ab{a->x - b->x, a->y - b->y, a->z - b->z, 0.0f};
    zuFVec bc{b->x - c->x, b->y - c->y, b->z - c->z, 0.0f};
    zuFVec n;
    Cross3(&n, &ab, &bc);
    Normalize3(sh, &n);
}

void MakeLookRotation(zuFVec* dest, const zuFVec* vec) {
    float a = std::atan2(vec->x, vec->z);
    dest->x = std::atan2(vec->y, vec->x * std::sin(a) + vec->z * std::cos(a));
    dest->y = -a;
    dest->z = 0.0f;
}

void MakeLookMatrix(zuMat* mat, const zuFVec* source, const zuFVec* target) {
    zuFVec v{target->x - source->x, target->y - source->y, target->z - source->z, 0.0f};
    MakeLookMatrixX(mat, &v);
}

// Row 0 is level and at right angles to vec, so its cross product with the unit row 2 already has
// unit length. It is built from the angle alone, so a vertical vec still gets an x axis.
void MakeLookMatrixX(zuMat* mat, const zuFVec* vec) {
    float a = std::atan2(vec->x, vec->z);
    mat->v[0] = zuFVec{std::cos(a), 0.0f, -std::sin(a), 0.0f};
    Normalize3(&mat->v[2], vec);
    Cross3(&mat->v[1], &mat->v[2], &mat->v[0]);
    mat->v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
}

void MakeMatrixWithNorm(const zuFVec* norm, zuMat* mat) {
    mat->v[1] = zuFVec{norm->x, norm->y, norm->z, 0.0f};
    // The z axis less its part along norm; for norm (0, 1, 0) it stays (0, 0, 1) and the frame is
    // the identity.
    zuFVec t{-norm->z * norm->x, -norm->z * norm->y, 1.0f - norm->z * norm->z, 0.0f};
    if (Length3(&t) < 1e-6f) {
        // A normal along z leaves no z axis to project; the x axis serves.
        t = zuFVec{1.0f - norm->x * norm->x, -norm->x * norm->y, -norm->x * norm->z, 0.0f};
    }
    Normalize3(&mat->v[2], &t);
    zuFVec r0;
    Cross3(&r0, &mat->v[1], &mat->v[2]);
    Normalize3(&mat->v[0], &r0);
    mat->v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
}

int mt_cast_mr_xyz(const zuMat* m, zuFVec* r) { return CastEuler(m, r, 0, 1, 2, 1.0f); }
int mt_cast_mr_xzy(const zuMat* m, zuFVec* r) { return CastEuler(m, r, 0, 2, 1, -1.0f); }
int mt_cast_mr_yzx(const zuMat* m, zuFVec* r) { return CastEuler(m, r, 1, 2, 0, 1.0f); }
int mt_cast_mr_yxz(const zuMat* m, zuFVec* r) { return CastEuler(m, r, 1, 0, 2, -1.0f); }
int mt_cast_mr_zxy(const zuMat* m, zuFVec* r) { return CastEuler(m, r, 2, 0, 1, 1.0f); }
int mt_cast_mr_zyx(const zuMat* m, zuFVec* r) { return CastEuler(m, r, 2, 1, 0, -1.0f); }
