/*
 * Checks the matrix, vector and box routines against results worked out by hand. A matrix holds
 * the images of the axes in its first three rows and the translation in the fourth, and a point is
 * multiplied as a row. A box is a pair of vectors, low corner then high corner. The small builders
 * supply the input matrices, and the vector comparison covers w too, so each test also fixes what
 * a routine leaves there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "zu/vu0/zu_vu0.h"

namespace {

zuMat Unit() {
    zuMat m = {};
    for (int i = 0; i < 4; i++) m.m[i][i] = 1.0f;
    return m;
}

// Row 0 is where x goes and row 1 where y goes: x turns to +y and y to -x, so (x, y) becomes (-y,
// x).
zuMat RotZ90() {
    zuMat m = {};
    m.v[0] = {0.0f, 1.0f, 0.0f, 0.0f};
    m.v[1] = {-1.0f, 0.0f, 0.0f, 0.0f};
    m.v[2] = {0.0f, 0.0f, 1.0f, 0.0f};
    m.v[3] = {0.0f, 0.0f, 0.0f, 1.0f};
    return m;
}

void ExpectVecNear(const zuFVec& a, const zuFVec& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

TEST(ZuVu0, MulMatrixAppliesTheSecondFirst) {
    zuMat rot = RotZ90();
    zuMat move = Unit();
    move.v[3] = {10.0f, 0.0f, 0.0f, 1.0f};
    const zuFVec p = {1.0f, 2.0f, 3.0f, 1.0f};

    zuMat m;
    // The point (1, 2, 3) moves to (11, 2, 3) and then turns to (-2, 11, 3). In the other order it
    // would end at (8, 1, 3).
    zuVu0MulMatrix(&m, &rot, &move);
    zuFVec direct, step;
    zuVu0ApplyMatrixXYZ1(&direct, &m, &p);
    zuVu0ApplyMatrixXYZ1(&step, &move, &p);
    // Source and result are the same vector, so the routine must read its input before it
    // overwrites it.
    zuVu0ApplyMatrixXYZ1(&step, &rot, &step);
    ExpectVecNear(direct, step);
    ExpectVecNear(direct, {-2.0f, 11.0f, 3.0f, 1.0f});

    // The second pass takes (-2, 11, 3) to (8, 11, 3) and turns that to (-11, 8, 3).
    zuVu0MulMatrix(&m, &m, &m);   // aliasing all three: the transform twice
    zuVu0ApplyMatrixXYZ1(&direct, &m, &p);
    ExpectVecNear(direct, {-11.0f, 8.0f, 3.0f, 1.0f}, 1e-4f);
}

TEST(ZuVu0, PointTransforms) {
    zuMat m = RotZ90();
    m.v[3] = {10.0f, 20.0f, 30.0f, 1.0f};
    // The odd w of 7 would show in the result if it were used: the translation would be added
    // seven times over.
    const zuFVec p = {1.0f, 0.0f, 0.0f, 7.0f};
    zuFVec out;
    zuVu0ApplyMatrixXYZ1(&out, &m, &p);   // w taken as 1
    ExpectVecNear(out, {10.0f, 21.0f, 30.0f, 1.0f});
    zuVu0ApplyMatrixXYZ0(&out, &m, &p);   // no translation
    ExpectVecNear(out, {0.0f, 1.0f, 0.0f, 0.0f});

    // Perspective: w = view z.
    zuMat pers = Unit();
    pers.m[2][3] = 1.0f;
    pers.m[3][3] = 0.0f;
    const zuFVec q = {8.0f, -4.0f, 4.0f, 2.0f};
    // Here w becomes z = 4, so x, y and z are divided by 4 while w itself is kept undivided; the
    // return value is 1 / w.
    float inv = zuVu0RotTransPers(&out, &pers, &q);
    EXPECT_FLOAT_EQ(inv, 0.25f);
    ExpectVecNear(out, {2.0f, -1.0f, 1.0f, 4.0f});
    pers.m[3][3] = 1.0f;   // now the point's own w counts
    // Now w is z plus the point's own w, 4 + 2 = 6.
    inv = zuVu0RotTransPersXYZW(&out, &pers, &q);
    EXPECT_FLOAT_EQ(inv, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(out.w, 6.0f);

    const zuFVec a = {1.0f, 2.0f, 3.0f, 4.0f}, b = {-1.0f, 0.5f, 2.0f, 0.0f};
    zuVu0AddScaleVector(&out, &a, &b, 2.0f);
    ExpectVecNear(out, {-1.0f, 3.0f, 7.0f, 4.0f});
    zuVu0MiniVector(&out, &a, &b);
    ExpectVecNear(out, {-1.0f, 0.5f, 2.0f, 0.0f});
    zuVu0MaxVector(&out, &a, &b);
    ExpectVecNear(out, a);
}

TEST(ZuVu0, ClipScreen) {
    const zuFVec lo = {0.0f, 0.0f, 0.0f, 0.0f}, hi = {100.0f, 100.0f, 100.0f, 0.0f};
    struct Case {
        zuFVec p;
        int want;
    };
    // On a bound and beyond a bound are separate flags, and different axes can set both, as in the
    // last case with x = 0 and y = 200. The w component is not tested: in the first case it equals
    // both bounds, yet the answer is 0.
    const Case cases[] = {
        {{50.0f, 50.0f, 50.0f, 0.0f}, 0},
        {{100.0f, 50.0f, 50.0f, 0.0f}, ZU_CLIPSCR_ON},
        {{50.0f, 50.0f, 0.0f, 0.0f}, ZU_CLIPSCR_ON},
        {{50.0f, -1.0f, 50.0f, 0.0f}, ZU_CLIPSCR_OUT},
        {{50.0f, 50.0f, 101.0f, 0.0f}, ZU_CLIPSCR_OUT},
        {{0.0f, 200.0f, 50.0f, -5.0f}, ZU_CLIPSCR_ON | ZU_CLIPSCR_OUT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zuVu0ClipScreen(&c.p, &lo, &hi), c.want) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(ZuVu0, BoxAgainstTheClipVolume) {
    // With the unit matrix the clip volume is -1..1 on each axis (w = 1).
    const zuMat cm = Unit();
    struct Case {
        zuFVec box[2];
        int check, clip;
    };
    // The check gives 2 when the whole box is inside, 1 when all of it is beyond one plane and 0
    // otherwise; the clip gives 1 only for the middle meaning. A box around the volume has every
    // corner outside but not all beyond the same plane, so it must not be rejected.
    const Case cases[] = {
        {{{-0.5f, -0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 0.0f}}, 2, 0},   // inside
        {{{0.5f, -0.5f, -0.5f, 0.0f}, {1.5f, 0.5f, 0.5f, 0.0f}}, 0, 0},    // across x = 1
        {{{-3.0f, -3.0f, -3.0f, 0.0f}, {3.0f, 3.0f, 3.0f, 0.0f}}, 0, 0},   // around the volume
        {{{1.5f, -0.5f, -0.5f, 0.0f}, {2.5f, 0.5f, 0.5f, 0.0f}}, 1, 1},    // beyond x = 1
        {{{-0.5f, -0.5f, -9.0f, 0.0f}, {0.5f, 0.5f, -2.0f, 0.0f}}, 1, 1},  // beyond z = -1
        {{{-1.0f, -1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}}, 2, 0},   // on the planes counts inside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zuVu0BoxCheck(&cm, c.box), c.check) << c.box[0].x << " " << c.box[1].x;
        EXPECT_EQ(zuVu0BoxClip(&cm, c.box), c.clip) << c.box[0].x << " " << c.box[1].x;
    }
    // The test is against |w|: a negative w bounds the same way.
    zuMat neg = Unit();
    neg.m[3][3] = -1.0f;
    EXPECT_EQ(zuVu0BoxCheck(&neg, cases[0].box), 2);
    EXPECT_EQ(zuVu0BoxCheck(&neg, cases[3].box), 1);
}

TEST(ZuVu0, ConvertBoxBoundsTheTurnedCorners) {
    zuMat m = RotZ90();
    m.v[3] = {0.0f, 0.0f, 10.0f, 1.0f};
    const zuFVec box[2] = {{1.0f, 2.0f, 3.0f, 0.0f}, {4.0f, 6.0f, 5.0f, 0.0f}};
    zuFVec out[2];
    zuVu0ConvertBox(out, &m, box);
    // With x' = -y, y' = x and z' = z + 10, y from 2 to 6 becomes x from -6 to -2. The old low
    // corner lands on (-2, 1, 13), which is not the new low corner, so the extremes have to be
    // found again on each axis.
    ExpectVecNear(out[0], {-6.0f, 1.0f, 13.0f, 1.0f});
    ExpectVecNear(out[1], {-2.0f, 4.0f, 15.0f, 1.0f});
}

TEST(ZuVu0, BoxBoxClip) {
    const zuFVec a[2] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};
    const zuFVec face[2] = {{1.0f, 0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f, 0.0f}};
    const zuFVec overlap[2] = {{0.5f, 0.5f, 0.5f, 0.0f}, {2.0f, 2.0f, 2.0f, 0.0f}};
    const zuFVec gap_y[2] = {{0.0f, 1.5f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f, 0.0f}};
    const zuFVec below_z[2] = {{0.0f, 0.0f, -3.0f, 0.0f}, {1.0f, 1.0f, -0.001f, 0.0f}};
    // Boxes that share only the face x = 1 still count as touching. A gap on a single axis is
    // enough for 1, even the 0.001 under z = 0 further down.
    EXPECT_EQ(zuVu0BoxBoxClip(a, face), 0);
    EXPECT_EQ(zuVu0BoxBoxClip(face, a), 0);
    EXPECT_EQ(zuVu0BoxBoxClip(a, overlap), 0);
    EXPECT_EQ(zuVu0BoxBoxClip(a, gap_y), 1);
    EXPECT_EQ(zuVu0BoxBoxClip(below_z, a), 1);
}

TEST(ZuVu0, NormalOf3Points) {
    const zuFVec p1 = {1.0f, 1.0f, 1.0f, 9.0f}, p2 = {4.0f, 1.0f, 1.0f, 9.0f}, p3 = {1.0f, 3.0f, 1.0f, 9.0f};
    zuFVec n;
    // The edges from p1 are (3, 0, 0) and (0, 2, 0); their cross product (0, 0, 6) is scaled to
    // unit length. Swapping the last two points reverses the sign, and the w of 9 does not reach
    // the result.
    zuVu0NormalOf3Points(&n, &p1, &p2, &p3);
    ExpectVecNear(n, {0.0f, 0.0f, 1.0f, 0.0f});
    zuVu0NormalOf3Points(&n, &p1, &p3, &p2);
    ExpectVecNear(n, {0.0f, 0.0f, -1.0f, 0.0f});
}

}  // namespace
