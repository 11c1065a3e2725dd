/*
 * Checks integer sine, cosine, arctangent, square root and BCD helpers, then the float
 * approximations, against fixed numbers or the standard math library. Integer angles count 4096
 * steps to a turn and sines are scaled by 16384, so angle 0x400 is a quarter turn with sine 16384.
 * Edge values go through one table of cases, while the lookup tables are rebuilt from their
 * formulas in long double. The sweeps then compare results round the circle within a fixed error.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "zu/misc/zu_fmath.h"
#include "zu/misc/zu_imath.h"

namespace {

// Both numbers are long long so that one record can hold a negative sine as well as a BCD word
// such as 0x99999999, which does not fit a signed 32-bit int.
struct IntCase {
    const char* what;
    long long got;
    long long want;
};

TEST(ZuIMath, TableOfCases) {
    // Angles wrap to 12 bits: zuCos(INT_MAX) is angle 0xFFF plus a quarter turn, 0x13FF, which
    // wraps to entry 0x3FF. zuSin(-1) is entry 1 negated, -25, where a floor of -25.13 would give
    // -26. For zuAtan2(INT_MAX, INT_MIN) the ratio is just below one and truncates to index 255,
    // entry 510, so the result is 2048 - 510 = 1538. BCD results stop at 99999999 instead of
    // wrapping.
    const IntCase cases[] = {
        {"zuSin(0)", zuSin(0), 0},
        {"zuSin(1)", zuSin(1), 25},
        {"zuSin(0x400)", zuSin(0x400), 16384},
        {"zuSin(0x7FF)", zuSin(0x7FF), 25},
        {"zuSin(0x800)", zuSin(0x800), 0},
        {"zuSin(0xC00)", zuSin(0xC00), -16384},
        {"zuSin(-1)", zuSin(-1), -25},
        {"zuSin(0x1400)", zuSin(0x1400), 16384},
        {"zuSin(INT_MIN)", zuSin(INT_MIN), 0},
        {"zuCos(0)", zuCos(0), 16384},
        {"zuCos(0x800)", zuCos(0x800), -16384},
        {"zuCos(-0x400)", zuCos(-0x400), 0},
        {"zuCos(INT_MAX)", zuCos(INT_MAX), zu_sintbl[0x3FF]},

        {"zuAtan2(0, 0)", zuAtan2(0, 0), 0},
        {"zuAtan2(0, 5)", zuAtan2(0, 5), 0},
        {"zuAtan2(0, -5)", zuAtan2(0, -5), 0x800},
        {"zuAtan2(5, 0)", zuAtan2(5, 0), 0x400},
        {"zuAtan2(-5, 0)", zuAtan2(-5, 0), 0xC00},
        {"zuAtan2(1, 1)", zuAtan2(1, 1), 0x200},
        {"zuAtan2(1, -1)", zuAtan2(1, -1), 0x600},
        {"zuAtan2(-1, -1)", zuAtan2(-1, -1), 0xA00},
        {"zuAtan2(-1, 1)", zuAtan2(-1, 1), 0xE00},
        {"zuAtan2(-1, 1000000)", zuAtan2(-1, 1000000), 0},
        {"zuAtan2(big, big)", zuAtan2(0x40000000, 0x40000000), 0x200},
        {"zuAtan2(-big, big)", zuAtan2(-0x40000000, 0x40000000), 0xE00},
        {"zuAtan2(INT_MIN, 1)", zuAtan2(INT_MIN, 1), 0xC00},
        {"zuAtan2(0, INT_MIN)", zuAtan2(0, INT_MIN), 0x800},
        {"zuAtan2(INT_MIN, INT_MIN)", zuAtan2(INT_MIN, INT_MIN), 0xA00},
        {"zuAtan2(INT_MAX, INT_MIN)", zuAtan2(INT_MAX, INT_MIN), 0x800 - zu_atan2tbl[255]},
        {"zuAtan2(INT_MIN, INT_MAX)", zuAtan2(INT_MIN, INT_MAX), 0xC00 + zu_atan2tbl[255]},

        {"zuSqrt(0)", zuSqrt(0), 0},
        {"zuSqrt(1)", zuSqrt(1), 1},
        {"zuSqrt(15)", zuSqrt(15), 3},
        {"zuSqrt(16)", zuSqrt(16), 4},
        {"zuSqrt(65535^2 - 1)", zuSqrt(0xFFFE0000u), 65534},
        {"zuSqrt(65535^2)", zuSqrt(0xFFFE0001u), 65535},
        {"zuSqrt(0xFFFFFFFF)", zuSqrt(0xFFFFFFFFu), 65535},

        {"zuInt2Bcd(0)", zuInt2Bcd(0), 0},
        {"zuInt2Bcd(12345678)", zuInt2Bcd(12345678), 0x12345678},
        {"zuInt2Bcd(99999998)", zuInt2Bcd(99999998), 0x99999998},
        {"zuInt2Bcd(99999999)", zuInt2Bcd(99999999), 0x99999999},
        {"zuInt2Bcd(0xFFFFFFFF)", zuInt2Bcd(0xFFFFFFFFu), 0x99999999},
        {"zuAbcd(0x12345678, 0x11111111)", zuAbcd(0x12345678, 0x11111111), 0x23456789},
        {"zuAbcd(0x999, 1)", zuAbcd(0x999, 1), 0x1000},
        {"zuAbcd(0x99999999, 1)", zuAbcd(0x99999999u, 1), 0x99999999},
        {"zuAbcd(0x50000000, 0x50000000)", zuAbcd(0x50000000u, 0x50000000u), 0x99999999},
        {"zuBcd2Int(0x1234)", zuBcd2Int(0x00001234), 1234},
        {"zuBcd2Int(0x99999999)", zuBcd2Int(0x99999999u), 99999999},
    };
    for (const IntCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ZuIMath, TablesHoldTheirDefinition) {
    const long double pi = std::acos(-1.0L);
    for (int i = 0; i < 2048; i++)
        ASSERT_EQ(zu_sintbl[i], static_cast<int>(std::floor(16384.0L * std::sin(i * pi / 2048.0L)))) << i;
    // The loop includes 256 because equal coordinates have ratio 1 and need an entry of their own.
    for (int i = 0; i <= 256; i++) {
        // atan(1) = pi / 4 exactly: entry 256 is 512, not a rounding below it.
        int want = i == 256 ? 512 : static_cast<int>(std::floor(std::atan(i / 256.0L) * 2048.0L / pi));
        ASSERT_EQ(zu_atan2tbl[i], want) << i;
    }
}

TEST(ZuIMath, Atan2FollowsTheCircleInEveryOctant) {
    const double pi = std::acos(-1.0);
    for (int a = 0; a < 4096; a += 37) {
        double r = a * 2.0 * pi / 4096.0;
        // The large radius still fits an int, but 256 times such a coordinate does not, so the
        // table index has to be formed without a 32-bit overflow.
        for (double radius : {1000.0, 3.0e8}) {
            int x = static_cast<int>(std::lround(radius * std::cos(r)));
            int y = static_cast<int>(std::lround(radius * std::sin(r)));
            int got = zuAtan2(y, x);
            ASSERT_GE(got, 0);
            ASSERT_LT(got, 4096);
            // The difference is taken round the circle: 4095 for angle 0 becomes -1, not an error
            // of 4095.
            int diff = (got - a) & 0xFFF;
            if (diff > 2048) diff -= 4096;
            // 257 entries over an eighth of a turn, indexed without rounding.
            EXPECT_LE(std::abs(diff), 4) << "angle " << a << " radius " << radius;
        }
    }
}

TEST(ZuFMath, Atan2fFast) {
    EXPECT_FLOAT_EQ(zuAtan2fFast(1.0f, 1.0f), 1.0f / 1.279296875f);
    EXPECT_FLOAT_EQ(zuAtan2fFast(0.0f, -1.0f), 3.140625f);
    EXPECT_FLOAT_EQ(zuAtan2fFast(-0.0f, -1.0f), -3.140625f);
    EXPECT_FLOAT_EQ(zuAtan2fFast(1.0f, 0.0f), 1.5703125f);
    EXPECT_FLOAT_EQ(zuAtan2fFast(-1.0f, 0.0f), -1.5703125f);
    // An approximation of atan2 all round the circle.
    for (int i = 0; i < 360; i += 7) {
        // At i = 0 the sine of -pi rounds to a tiny negative number, so both functions must answer
        // near -pi; the wrong sign would be off by a whole turn.
        double r = (i - 180) * std::acos(-1.0) / 180.0;
        float y = static_cast<float>(std::sin(r)), x = static_cast<float>(std::cos(r));
        EXPECT_NEAR(zuAtan2fFast(y, x), std::atan2(y, x), 0.006) << i;
    }
}

TEST(ZuFMath, SinfQEvaluatesFourLanes) {
    const float in[4] = {0.0f, 0.5f, -2.0f, 3.14159f};
    u_long128 q;
    std::memcpy(&q, in, sizeof(q));
    u_long128 r = zuSinfQ(q);
    float out[4];
    std::memcpy(out, &r, sizeof(out));
    for (int i = 0; i < 4; i++) EXPECT_NEAR(out[i], std::sin(in[i]), 5e-5) << i;
    EXPECT_EQ(out[0], 0.0f);
    for (float x = -3.14f; x <= 3.14f; x += 0.04f) {
        const float lanes[4] = {x, x + 0.01f, x + 0.02f, x + 0.03f};
        std::memcpy(&q, lanes, sizeof(q));
        r = zuSinfQ(q);
        std::memcpy(out, &r, sizeof(out));
        for (int i = 0; i < 4; i++) ASSERT_NEAR(out[i], std::sin(lanes[i]), 5e-5) << lanes[i];
    }
}

}  // namespace
