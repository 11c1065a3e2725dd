// Colour keys and the direction-to-basis functions.
#include <gtest/gtest.h>

#include <cmath>

#include "src/game/efct/efct_key.h"

namespace {

// The first key's type governs the stretch from 0 to 1, so the colour runs linearly from red to
// blue; the flat last key only holds.
const EfctRGBAKey redToBlue[] = {{ANIM_KEY_INTERLINEAR, 0.0f, 255, 0, 0, 255}, {ANIM_KEY_INTERFLAT, 1.0f, 0, 0, 255, 255}};

TEST(ColorKey, LinearAndFlatSegments) {
    // Tags read alpha, blue, green, red from the high byte down. At 0.5 red and blue are both
    // 127.5, cut to 127 = 0x7F, giving 0xFF7F007F.
    struct Case {
        float time;
        int alpha;
        u32 tag;
        int index;
    } cases[] = {
        {0.5f, 255, 0xFF7F007Fu, 0},   // half red, half blue, truncated
        {2.0f, 255, 0xFFFF0000u, 1},   // past the keys: the last key
        {0.0f, 128, 0x800000FFu, 0},   // alpha scaled by 128 / 255
        {-0.5f, 255, 0xFF7F007Fu, 0},  // before the first key f runs below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        u32 tag = 0;
        EXPECT_EQ(EfctGetRGBATagFromKey(redToBlue, 2, c.time, &tag, c.alpha), c.index);
        // Before the first key only the returned index is checked.
        if (c.time >= 0.0f) {
            EXPECT_EQ(tag, c.tag);
        }
    }
    zuFVec v;
    // The vector form scales channels to 0..1, with red in x and blue in z.
    EfctGetRGBAVecFromKey(redToBlue, 2, 0.5f, &v);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
    EfctColorVector cv;
    // A quarter of the way, red is 191.25 and blue 63.75. The expected 63 shows that the fraction
    // is cut off; rounding would give 64.
    EfctGetColorVecFromKey(redToBlue, 2, 0.25f, &cv);
    EXPECT_EQ(cv.r, 191);
    EXPECT_EQ(cv.b, 63);

    // A flat first key holds until the second key's time.
    const EfctRGBAKey flat[] = {{ANIM_KEY_INTERFLAT, 0.0f, 10, 20, 30, 40},
                                {ANIM_KEY_INTERLINEAR, 1.0f, 50, 60, 70, 80},
                                {ANIM_KEY_INTERFLAT, 2.0f, 90, 100, 110, 120}};
    EXPECT_EQ(EfctGetColorVecFromKey(flat, 3, 0.99f, &cv), 0);
    EXPECT_EQ(cv.g, 20);
    // Halfway from 60 to 100 in the linear segment green is 80, and the index is that of the
    // segment's first key.
    EXPECT_EQ(EfctGetColorVecFromKey(flat, 3, 1.5f, &cv), 1);
    EXPECT_EQ(cv.g, 80);
    EXPECT_EQ(EfctGetColorVecFromKey(flat, 1, 5.0f, &cv), 0) << "one key: its colour";
    EXPECT_EQ(cv.a, 40);
}

// Compares only the elements listed: rows of three leave the fourth column unchecked, and rows not
// given are not looked at.
void ExpectRows(const zuMat& m, std::initializer_list<std::initializer_list<float>> rows) {
    int i = 0;
    for (auto row : rows) {
        int j = 0;
        for (float v : row) EXPECT_NEAR(m.m[i][j++], v, 1e-5f) << "row " << i;
        i++;
    }
}

TEST(Orientation, SpecialCasesAndBases) {
    zuMat m{};
    // up2 has length 2 to show that the length of the input does not matter.
    const zuFVec up2{0, 2, 0, 0}, down{0, -1, 0, 0}, zero{0, 0, 0, 0};
    EXPECT_EQ(EfctUpToMatrix2(&up2, &m), 0);
    ExpectRows(m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // Straight down negates all three rows.
    EXPECT_EQ(EfctUpToMatrix2(&down, &m), 0);
    ExpectRows(m, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}});
    EXPECT_EQ(EfctNormalToMatrix(&zero, &m), 0);
    ExpectRows(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    const zuFVec z{0, 0, -3, 0};
    EXPECT_EQ(EfctAtToMatrix(&z, &m), 0);
    ExpectRows(m, {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}});

    // A basis has y along the input and orthonormal rows.
    const zuFVec x{2, 0, 0, 0};
    // A return of 1 marks a computed basis, 0 one of the special cases above. The input (2, 0, 0)
    // comes back normalised as the second row.
    EXPECT_EQ(EfctUpToMatrix2(&x, &m), 1);
    ExpectRows(m, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}});
    // Here the input becomes the third row instead, and y stays the second.
    EXPECT_EQ(EfctAtToMatrix2(&x, &m), 1);
    ExpectRows(m, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}});
}

TEST(Orientation, NormalToRight) {
    struct Case {
        zuFVec n, right;
    } cases[] = {
        {{0, 1, 0, 0}, {0, 0, -1, 0}},
        {{0, 0, 0, 0}, {1, 0, 0, 0}},
        {{0, 1, -1, 0}, {0, 1, 1, 0}},
        {{1, 0, 2, 0}, {-2, 0, 1, 0}},
        // In the xy plane: a perpendicular, not a division by the zero z.
        {{1, 1, 0, 0}, {-0.70710677f, 0.70710677f, 0, 0}},
        {{3, 4, 5, 0}, {0, 0, 0, 0}},   // the general case: checked as perpendicular and unit
    };
    for (const Case& c : cases) {
        // Folds the normal into one number for the trace: (1, 0, 2) shows as 201.
        SCOPED_TRACE(c.n.x + 10 * c.n.y + 100 * c.n.z);
        // Filled with 9 so that a component left unwritten fails the comparison. For the zero
        // normal this matters, as every vector passes the perpendicular check there.
        zuFVec r{9, 9, 9, 9};
        EfctNormalToRight(&c.n, &r);
        EXPECT_NEAR(r.x * c.n.x + r.y * c.n.y + r.z * c.n.z, 0.0f, 1e-5f) << "perpendicular";
        // Normals with a zero component have fixed answers, not all of unit length: (1, 0, 2)
        // gives (-2, 0, 1).
        if (c.n.z == 0.0f || c.n.x == 0.0f || c.n.y == 0.0f) {
            EXPECT_NEAR(r.x, c.right.x, 1e-5f);
            EXPECT_NEAR(r.y, c.right.y, 1e-5f);
            EXPECT_NEAR(r.z, c.right.z, 1e-5f);
        } else {
            EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z, 1.0f, 1e-5f) << "normalised";
        }
    }
}

TEST(Orientation, CylinderPos) {
    const zuFVec pos{1, 1, 1, 1}, axis{0, 0, 2, 0};
    zuFVec p, v;
    // The axis of length 2 is normalised first: height 3 from z = 1 ends at 4, where the raw axis
    // would give 7. Only the distance from the axis is checked, which leaves the direction at
    // angle 0 open.
    EfctGetCylinderPos(&p, &v, &pos, &axis, 3.0f, 2.0f, 0.0f);
    EXPECT_NEAR(p.z, 4.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt((p.x - 1) * (p.x - 1) + (p.y - 1) * (p.y - 1)), 2.0f, 1e-4f) << "on the radius";
    EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f);
}

}  // namespace
