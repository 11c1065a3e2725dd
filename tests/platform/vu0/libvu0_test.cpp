/*
 * Checks a matrix and vector library in which points are rows multiplied from the left and
 * translation sits in row 3. The tests fill small local arrays, call the library and compare the
 * results with hand-worked values or with the same result reached by another route. Rotations
 * start from a unit matrix, so a fault there spreads to several tests. The later tests follow
 * points through perspective division and integer conversion, where truncation, 12.4 scaling and
 * saturation decide the result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/vu0/libvu0.h"

namespace {

void ExpectMatrixNear(const float a[4][4], const float b[4][4], float tol = 1e-5f) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_NEAR(a[i][j], b[i][j], tol) << "[" << i << "][" << j << "]";
}

// Row vector times matrix: out[j] sums v[i] * m[i][j]. The results are written while v is still
// being read, so out and v must be different arrays.
void Apply(float out[4], const float v[4], const float m[4][4]) {
    for (int j = 0; j < 4; j++) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j] + v[3] * m[3][j];
}

TEST(LibVu0, SingleAxisRotationsHaveTheirRowLayout) {
    const float a = 0.5f;
    const float c = std::cos(a), s = std::sin(a);
    float unit[4][4];
    sceVu0UnitMatrix(unit);
    float m[4][4];

    sceVu0RotMatrixX(m, unit, a);
    const float wx[4][4] = {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(m, wx);

    sceVu0RotMatrixY(m, unit, a);
    const float wy[4][4] = {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(m, wy);

    sceVu0RotMatrixZ(m, unit, a);
    const float wz[4][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrixNear(m, wz);

    // The given matrix comes first: its translation row turns with it.
    float t[4][4];
    sceVu0UnitMatrix(t);
    t[3][0] = 10.0f;
    sceVu0RotMatrixZ(m, t, a);
    // Row 3 starts as (10, 0, 0, 1); times the z rotation it becomes (10c, 10s, 0, 1), about
    // (8.78, 4.79).
    EXPECT_NEAR(m[3][0], 10.0f * c, 1e-5f);
    EXPECT_NEAR(m[3][1], 10.0f * s, 1e-5f);
}

TEST(LibVu0, RotMatrixAppliesZThenYThenX) {
    const float rot[4] = {0.1f, 0.2f, 0.3f, 0.0f};
    float unit[4][4];
    sceVu0UnitMatrix(unit);
    float all[4][4], step[4][4];
    sceVu0RotMatrix(all, unit, rot);
    sceVu0RotMatrixZ(step, unit, rot[2]);
    // From here the output is also the input, so the calls must cope with writing over their
    // source.
    sceVu0RotMatrixY(step, step, rot[1]);
    sceVu0RotMatrixX(step, step, rot[0]);
    ExpectMatrixNear(all, step, 1e-6f);

    // Turning about x, then y, then z and transposing gives the matrix from
    // which the x-y-z Euler extraction reads its angles back.
    float m[4][4];
    sceVu0RotMatrixX(m, unit, 0.1f);
    sceVu0RotMatrixY(m, m, 0.2f);
    sceVu0RotMatrixZ(m, m, 0.3f);
    sceVu0TransposeMatrix(m, m);
    EXPECT_NEAR(-m[2][0], std::sin(0.2f), 1e-6f);
    EXPECT_NEAR(std::atan2(m[2][1], m[2][2]), 0.1f, 1e-6f);
    EXPECT_NEAR(std::atan2(m[1][0], m[0][0]), 0.3f, 1e-6f);
}

TEST(LibVu0, MulMatrixAppliesTheSecondFirst) {
    float unit[4][4], rot[4][4], move[4][4], m[4][4];
    sceVu0UnitMatrix(unit);
    sceVu0RotMatrixZ(rot, unit, 1.5707964f);
    sceVu0CopyMatrix(move, unit);
    move[3][0] = 5.0f;
    sceVu0MulMatrix(m, rot, move);   // move, then turn
    const float p[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float r[4];
    // (1, 0) moves to (6, 0), and the quarter turn takes that to (0, 6). In the other order the
    // result would be (5, 1).
    Apply(r, p, m);
    EXPECT_NEAR(r[0], 0.0f, 1e-5f);
    EXPECT_NEAR(r[1], 6.0f, 1e-5f);
    sceVu0MulMatrix(m, m, rot);      // output aliasing an input
    // Now rot acts first: (1, 0) turns to (0, 1), moves to (5, 1) and turns to (-1, 5).
    Apply(r, p, m);
    EXPECT_NEAR(r[0], -1.0f, 1e-5f);
    EXPECT_NEAR(r[1], 5.0f, 1e-5f);
}

TEST(LibVu0, InversMatrixIsTheRigidInverse) {
    float unit[4][4], m[4][4], inv[4][4], prod[4][4];
    sceVu0UnitMatrix(unit);
    const float rot[4] = {0.4f, -1.1f, 2.0f, 0.0f};
    sceVu0RotMatrix(m, unit, rot);
    m[3][0] = 3.0f;
    m[3][1] = -7.0f;
    m[3][2] = 11.0f;
    sceVu0InversMatrix(inv, m);
    sceVu0MulMatrix(prod, inv, m);
    ExpectMatrixNear(prod, unit);

    // Scaling is not inverted: the 3x3 part is only transposed.
    float s[4][4];
    sceVu0UnitMatrix(s);
    s[0][0] = 2.0f;
    s[0][1] = 1.0f;
    s[3][3] = 4.0f;
    sceVu0InversMatrix(inv, s);
    // A true inverse would give 0.5 here; the 2 stays, the 1 crosses from [0][1] to [1][0], and
    // the 4 in the corner is carried over.
    EXPECT_EQ(inv[0][0], 2.0f);
    EXPECT_EQ(inv[1][0], 1.0f);
    EXPECT_EQ(inv[0][1], 0.0f);
    EXPECT_EQ(inv[0][3], 0.0f);
    EXPECT_EQ(inv[3][3], 4.0f);
}

TEST(LibVu0, ViewScreenMatrixMapsNearAndFarToTheZRange) {
    float m[4][4];
    sceVu0ViewScreenMatrix(m, 512.0f, 1.25f, 1.0f, 2048.0f, 2048.0f, 1.0f, 65535.0f, 128.0f, 200000.0f);
    EXPECT_FLOAT_EQ(m[0][0], 640.0f);
    EXPECT_FLOAT_EQ(m[1][1], 512.0f);
    EXPECT_EQ(m[2][3], 1.0f);
    int v[4];
    const float near_pt[4] = {0.0f, 0.0f, 128.0f, 1.0f};
    // The near plane gets the largest z and the far plane the smallest, so nearer points have
    // greater depth values.
    sceVu0RotTransPers(v, m, near_pt, 0);
    EXPECT_NEAR(v[2], 65535, 1);
    EXPECT_EQ(v[0], 2048);
    const float far_pt[4] = {0.0f, 0.0f, 200000.0f, 1.0f};
    sceVu0RotTransPers(v, m, far_pt, 0);
    EXPECT_NEAR(v[2], 1, 1);
    // x = 512 * 1.25 * x / z + cx
    const float side[4] = {100.0f, -50.0f, 1000.0f, 1.0f};
    sceVu0RotTransPers(v, m, side, 0);
    // 640 * 100 / 1000 + 2048 = 2112; for y, 512 * -50 / 1000 + 2048 = 2022.4, which truncates to
    // 2022.
    EXPECT_EQ(v[0], 2112);
    EXPECT_EQ(v[1], 2022);
    EXPECT_EQ(v[3], 1000);
}

TEST(LibVu0, RotTransPersModes) {
    float unit[4][4];
    sceVu0UnitMatrix(unit);
    unit[2][3] = 1.0f;   // w = z
    unit[3][3] = 0.0f;
    const float p[4][4] = {{3.0f, -5.0f, 2.0f, 99.0f}, {1.0f, 1.0f, 4.0f, 0.0f}};
    int v[2][4];
    // The count is 2, matching the filled rows of p and the size of v. Dividing the first point by
    // w = 2 gives (1.5, -2.5, 1).
    sceVu0RotTransPersN(v, unit, p, 2, 1);
    // x and y in 12.4 fixed point, z and w whole; the input's w is not used.
    EXPECT_EQ(v[0][0], 24);    // 1.5 * 16
    EXPECT_EQ(v[0][1], -40);   // -2.5 * 16
    EXPECT_EQ(v[0][2], 1);
    EXPECT_EQ(v[0][3], 2);
    EXPECT_EQ(v[1][0], 4);     // 0.25 * 16
    sceVu0RotTransPers(v[0], unit, p[0], 0);
    EXPECT_EQ(v[0][0], 1);
    // Mode 0 drops the fraction of -2.5 toward zero; rounding down would give -3.
    EXPECT_EQ(v[0][1], -2);
}

TEST(LibVu0, FloatToIntegerSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float in[4] = {1.9f, -1.9f, 3.0e9f, -3.0e9f};
    int v[4];
    sceVu0FTOI0Vector(v, in);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], -1);
    EXPECT_EQ(v[2], INT_MAX);
    EXPECT_EQ(v[3], INT_MIN);
    const float odd[4] = {nan, -nan, inf, -inf};
    sceVu0FTOI0Vector(v, odd);
    // A NaN has no order, so its sign bit picks the limit.
    EXPECT_EQ(v[0], INT_MAX);
    EXPECT_EQ(v[1], INT_MIN);
    EXPECT_EQ(v[2], INT_MAX);
    EXPECT_EQ(v[3], INT_MIN);
    const float fx[4] = {1.5f, -0.0625f, 2.0e8f, -2.0e8f};
    // Saturation has to follow the scaling: 2.0e8 fits an int, but times 16 it is 3.2e9, beyond
    // 2^31 - 1.
    sceVu0FTOI4Vector(v, fx);
    EXPECT_EQ(v[0], 24);
    EXPECT_EQ(v[1], -1);
    EXPECT_EQ(v[2], INT_MAX);
    EXPECT_EQ(v[3], INT_MIN);
    // The largest float below 2^31 still converts exactly.
    EXPECT_EQ(Vu0Ftoi(2147483520.0f), 2147483520);
}

TEST(LibVu0, VectorArithmetic) {
    const float a[4] = {1.0f, 2.0f, -3.0f, 4.0f};
    const float b[4] = {5.0f, 6.0f, 7.0f, 8.0f};
    float v[4];
    sceVu0InterVector(v, a, b, 0.25f);   // a t + b (1 - t)
    EXPECT_FLOAT_EQ(v[0], 4.0f);
    EXPECT_FLOAT_EQ(v[2], 4.5f);
    sceVu0ScaleVector(v, a, 2.0f);
    EXPECT_FLOAT_EQ(v[3], 8.0f);
    sceVu0ClampVector(v, a, -1.0f, 2.5f);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
    EXPECT_FLOAT_EQ(v[2], -1.0f);
    EXPECT_FLOAT_EQ(v[3], 2.5f);
    sceVu0CopyVector(v, b);
    EXPECT_FLOAT_EQ(v[1], 6.0f);
}

}  // namespace
