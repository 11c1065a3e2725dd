/*
 * Does the matrix, vector and box arithmetic on four-lane vectors, with Transform4 as the common
 * core. Points are row vectors, so a matrix's fourth row holds the translation. The box tests
 * build the eight corners, transform each one and combine the resulting clip codes, while
 * zuVu0ConvertBox gathers the corners' bounds instead. Results are built in locals before they are
 * stored, which is what lets an output share storage with an input.
 */
#include "zu/vu0/zu_vu0.h"

#include <cmath>

namespace {

zuFVec Transform4(const zuMat* m, float x, float y, float z, float w) {
    zuFVec r;
    r.x = x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0] + w * m->m[3][0];
    r.y = x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1] + w * m->m[3][1];
    r.z = x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2] + w * m->m[3][2];
    r.w = x * m->m[0][3] + y * m->m[1][3] + z * m->m[2][3] + w * m->m[3][3];
    return r;
}

// Corner k of a box: bit 2 picks max.x, bit 1 max.y, bit 0 max.z, giving the
// order (min, min, min), (min, min, max), (min, max, min) ... (max, max, max).
zuFVec Corner(const zuFVec* box, int k) {
    zuFVec c;
    c.x = (k & 4) ? box[1].x : box[0].x;
    c.y = (k & 2) ? box[1].y : box[0].y;
    c.z = (k & 1) ? box[1].z : box[0].z;
    c.w = 1.0f;
    return c;
}

// Clip outcode of one homogeneous point against |w|.
int ClipCode(const zuFVec* p) {
    // The absolute value keeps the limits ordered when w is negative: x = 3 with w = -2 sets
    // ZU_CLIP_XP. A point exactly on a plane sets no bit.
    float w = std::fabs(p->w);
    int c = 0;
    if (p->x > w) c |= ZU_CLIP_XP;
    if (p->x < -w) c |= ZU_CLIP_XN;
    if (p->y > w) c |= ZU_CLIP_YP;
    if (p->y < -w) c |= ZU_CLIP_YN;
    if (p->z > w) c |= ZU_CLIP_ZP;
    if (p->z < -w) c |= ZU_CLIP_ZN;
    return c;
}

}  // namespace

void zuVu0MulMatrix(zuMat* out, const zuMat* a, const zuMat* b) {
    zuMat r;
    // Row i of the product is row i of b sent through a, which is why b acts first.
    for (int i = 0; i < 4; i++) r.v[i] = Transform4(a, b->m[i][0], b->m[i][1], b->m[i][2], b->m[i][3]);
    *out = r;
}

void zuVu0ApplyMatrixXYZ1(zuFVec* out, const zuMat* m, const zuFVec* p) {
    *out = Transform4(m, p->x, p->y, p->z, 1.0f);
}

void zuVu0ApplyMatrixXYZ0(zuFVec* out, const zuMat* m, const zuFVec* p) {
    *out = Transform4(m, p->x, p->y, p->z, 0.0f);
}

namespace {

// Transforms (x, y, z, w), divides x, y, z by the result's w and keeps w.
float RotTransPers(zuFVec* out, const zuMat* m, const zuFVec* p, float w) {
    zuFVec t = Transform4(m, p->x, p->y, p->z, w);
    // t.w must not be zero, as no test is made here. For t = (2, 4, 6, 2) q is 0.5, and out
    // becomes (1, 2, 3, 2).
    float q = 1.0f / t.w;
    out->x = t.x * q;
    out->y = t.y * q;
    out->z = t.z * q;
    out->w = t.w;
    return q;
}

}  // namespace

float zuVu0RotTransPers(zuFVec* out, const zuMat* m, const zuFVec* p) { return RotTransPers(out, m, p, 1.0f); }

float zuVu0RotTransPersXYZW(zuFVec* out, const zuMat* m, const zuFVec* p) { return RotTransPers(out, m, p, p->w); }

void zuVu0AddScaleVector(zuFVec* out, const zuFVec* a, const zuFVec* b, float t) {
    zuFVec r = {a->x + b->x * t, a->y + b->y * t, a->z + b->z * t, a->w + b->w * t};
    *out = r;
}

int zuVu0ClipScreen(const zuFVec* p, const zuFVec* min, const zuFVec* max) {
    const float d[6] = {max->x - p->x, max->y - p->y, max->z - p->z,
                        p->x - min->x, p->y - min->y, p->z - min->z};
    // Both bits can be set together: with bounds 0 and 10, a point at x = 10 and y = 12 returns
    // 0xC0.
    int r = 0;
    for (float v : d) {
        if (v == 0.0f) r |= ZU_CLIPSCR_ON;
        else if (v < 0.0f) r |= ZU_CLIPSCR_OUT;
    }
    return r;
}

void zuVu0MiniVector(zuFVec* out, const zuFVec* a, const zuFVec* b) {
    // When a lane compares equal or holds NaN, the value of b is taken.
    zuFVec r = {a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y,
                a->z < b->z ? a->z : b->z, a->w < b->w ? a->w : b->w};
    *out = r;
}

void zuVu0MaxVector(zuFVec* out, const zuFVec* a, const zuFVec* b) {
    zuFVec r = {a->x > b->x ? a->x : b->x, a->y > b->y ? a->y : b->y,
                a->z > b->z ? a->z : b->z, a->w > b->w ? a->w : b->w};
    *out = r;
}

// The order of the points sets the side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping the
// last two gives (0,0,-1). The points must not lie on one line, because the cross product would
// then have no length.
void zuVu0NormalOf3Points(zuFVec* out, const zuFVec* p1, const zuFVec* p2, const zuFVec* p3) {
    float ax = p2->x - p1->x, ay = p2->y - p1->y, az = p2->z - p1->z;
    float bx = p3->x - p1->x, by = p3->y - p1->y, bz = p3->z - p1->z;
    float nx = ay * bz - az * by;
    float ny = az * bx - ax * bz;
    float nz = ax * by - ay * bx;
    float k = 1.0f / std::sqrt(nx * nx + ny * ny + nz * nz);
    out->x = nx * k;
    out->y = ny * k;
    out->z = nz * k;
    out->w = 0.0f;
}

int zuVu0BoxClip(const zuMat* cm, const zuFVec* box) {
    // Starts with all six plane bits; a bit survives only if each corner is outside that same
    // plane. A box beyond a corner of the volume may share no such plane and still returns 0.
    int all = 0x3F;
    for (int k = 0; k < 8; k++) {
        zuFVec c = Corner(box, k);
        zuFVec t = Transform4(cm, c.x, c.y, c.z, 1.0f);
        all &= ClipCode(&t);
    }
    return all != 0 ? 1 : 0;
}

int zuVu0BoxCheck(const zuMat* cm, const zuFVec* box) {
    int all = 0x3F;
    int any = 0;
    for (int k = 0; k < 8; k++) {
        zuFVec c = Corner(box, k);
        zuFVec t = Transform4(cm, c.x, c.y, c.z, 1.0f);
        int code = ClipCode(&t);
        all &= code;
        any |= code;
    }
    if (all != 0) return 1;
    // No bit from any corner means that all eight are inside or on the planes.
    return any == 0 ? 2 : 0;
}

// The result is aligned to the new axes and can be larger than the box itself: a unit cube turned
// 45 degrees about z becomes about 1.414 wide in x and y.
void zuVu0ConvertBox(zuFVec* out, const zuMat* m, const zuFVec* box) {
    zuFVec c = Corner(box, 0);
    zuFVec lo = Transform4(m, c.x, c.y, c.z, 1.0f);
    // Seeding both bounds with a real corner avoids the need for extreme starting values.
    zuFVec hi = lo;
    for (int k = 1; k < 8; k++) {
        c = Corner(box, k);
        zuFVec t = Transform4(m, c.x, c.y, c.z, 1.0f);
        zuVu0MiniVector(&lo, &lo, &t);
        zuVu0MaxVector(&hi, &hi, &t);
    }
    out[0] = lo;
    out[1] = hi;
}

int zuVu0BoxBoxClip(const zuFVec* box0, const zuFVec* box1) {
    const float d[6] = {box0[1].x - box1[0].x, box0[1].y - box1[0].y, box0[1].z - box1[0].z,
                        box1[1].x - box0[0].x, box1[1].y - box0[0].y, box1[1].z - box0[0].z};
    // A negative difference is a gap: x ranges 0 to 1 and 2 to 3 give 1 - 2 = -1, hence 1.
    // Touching faces give 0 and do not count as a gap.
    for (float v : d)
        if (v < 0.0f) return 1;
    return 0;
}
