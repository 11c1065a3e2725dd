/*
 * Checks the small shared routines the packet kernels are built from: float conversions, vertex
 * packing, the guard-band clip, vector helpers, clip history and the per-pass batch. The plain
 * tests feed edge values straight to one routine and compare exact words where rounding matters.
 * The fixture tests check that the effect control work, its render pass and the fast rotation
 * agree with those same routines. They touch global state, namely the projection matrix and the
 * control work's flags and pass count.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_axis.h"
#include "tests/src/game/efct/packets/packets_fixture.h"

EFCT_PACKET_FLUSH_CHECK();

namespace {

TEST(EfctKernel, TableAnglesCutTowardZeroAndKeepTwelveBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Half a step past n, so that only the cut decides.
    const auto at = [](float n) { return (n + (n < 0 ? -0.5f : 0.5f)) / EFCT_RAD_TO_TABLE; };
    const struct {
        float rad;
        int index;
    } cases[] = {{0.0f, 0},          {at(1024), 1024},  {at(-1024), 3072}, {at(2047), 2047},
                 {at(2048), 2048},   {at(4095), 4095},  {at(-1), 4095},    {-0.4f / EFCT_RAD_TO_TABLE, 0},
                 {at(4096 + 5), 5},  {1e30f, 4095},     {-1e30f, 0},       {nan, 0}};
    for (const auto& c : cases) EXPECT_EQ(EfctKernelTableAngle(c.rad), c.index) << c.rad;
    // The scale is 4096 steps over a full turn, about 651.9 per radian, pinned to the bit because
    // the last place can move an index.
    EXPECT_EQ(std::bit_cast<uint32_t>(EFCT_RAD_TO_TABLE), 0x4422F983u);
}

// X and Y stay in their 16 bits whatever the float gives; out-of-range and
// NaN coordinates saturate instead of being undefined.
TEST(EfctKernel, TheVertexPackerSaturatesAndNeverSpills) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    zu_gte = zu_unit_matrix;   // the projection is the point itself, w 1
    // X and Y are scaled by 16, then masked: 4200 becomes 67200 and keeps 1664, and -1 becomes -16
    // and keeps 0xFFF0. Z is unsigned and unscaled, so -5 gives 0 and 3e9, too big for a signed
    // int, survives.
    const struct {
        float x, y, z;
        uint64_t xyz;
    } cases[] = {
        {2048.0f, 1024.5f, 7.9f, GsXyzValue(32768, 16392, 7)},
        {4200.0f, 10.0f, 1.0f, (4200u * 16u & 0xFFFF) | uint64_t{160} << 16 | uint64_t{1} << 32},
        {-1.0f, -1.0f, -5.0f, 0xFFF0u | uint64_t{0xFFF0} << 16},
        {nan, nan, nan, 0},
        {1e20f, -1e20f, 1e20f, 0xFFFFu | uint64_t{0} << 16 | uint64_t{0xFFFFFFFFu} << 32},
        {0.0f, 0.0f, 3e9f, uint64_t{3000000000u} << 32},
    };
    for (const auto& c : cases) {
        const EfctKernelVertex v = EfctKernelProject(zuFVec{c.x, c.y, c.z, 1.0f});
        EXPECT_EQ(EfctKernelXyz(v), c.xyz) << c.x << ", " << c.y << ", " << c.z;
    }
}

// The select forms the lane loops use give the saturating conversions'
// words at every edge.
TEST(EfctKernel, SelectConversionsMatchTheSaturatingOnes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The list straddles each limit: 2147483520 and 4294967040 are the last floats below 2^31 and
    // 2^32, and -2147483904 is the first below -2^31.
    const float values[] = {0.0f,          -0.0f,          0.75f,          -0.75f,          -1.0f,
                            65535.9f,      65536.0f,       -65536.5f,      2147483520.0f,   2147483648.0f,
                            -2147483648.0f, -2147483904.0f, 3000000000.0f, 4294967040.0f, 4294967296.0f,
                            1e20f,         -1e20f,         inf,            -inf,            nan};
    for (const float f : values) {
        EXPECT_EQ(EfctKernelXyWord(f), static_cast<u32>(EfctKernelFtoi(f)) & 0xFFFFu) << f;
        EXPECT_EQ(EfctKernelZWord(f), EfctKernelFtou(f)) << f;
    }
}

TEST(EfctKernel, GuardMatrixAndItsTest) {
    // Entries 1 to 16 are distinct and nonzero, so one copied from the wrong place or not cleared
    // shows up.
    zuMat vc = {};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) vc.m[r][c] = static_cast<float>(r * 4 + c + 1);
    zuMat g;
    EfctKernelGuardMatrix(&g, &vc);
    // This is one bit below the float nearest 0.3, so writing 0.3f in its place would change
    // results at the boundary.
    EXPECT_EQ(std::bit_cast<uint32_t>(EFCT_GUARD_FACTOR), 0x3E999999u);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            float want = 0.0f;
            // Only x and y scales shrink, which widens the accepted band to about 3.33 times the
            // view's edge; the depth terms are copied unchanged.
            if (r == c && r < 2) want = vc.m[r][c] * std::bit_cast<float>(0x3E999999u);
            if ((r == 2 && (c == 2 || c == 3)) || (r == 3 && c == 2)) want = vc.m[r][c];
            EXPECT_EQ(g.m[r][c], want) << r << c;
        }
    // On the boundary is inside; NaN is outside.
    zuMat id = zu_unit_matrix;
    const zuFVec on = {1.0f, -1.0f, 1.0f, 1.0f}, past = {1.0001f, 0.0f, 0.0f, 1.0f};
    // Comparisons with NaN are false, so a test that asked only whether a coordinate exceeds w
    // would let this point in.
    const zuFVec bad = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f};
    EXPECT_FALSE(EfctKernelOutside(&id, &on));
    EXPECT_TRUE(EfctKernelOutside(&id, &past));
    EXPECT_TRUE(EfctKernelOutside(&id, &bad));
}

TEST(EfctKernel, VectorRules) {
    // A zero vector has to give zero rather than a division by zero.
    const zuFVec zero = EfctKernelNormalize(zuFVec{0.0f, 0.0f, 0.0f, 5.0f});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.w, 0.0f);
    // The length is 5 from x and z alone; counting w = 9 would make x about 0.29.
    const zuFVec n = EfctKernelNormalize(zuFVec{3.0f, 0.0f, 4.0f, 9.0f});
    EXPECT_NEAR(n.x, 0.6f, 1e-6f);
    EXPECT_NEAR(n.z, 0.8f, 1e-6f);
    EXPECT_EQ(n.w, 0.0f);
    const zuFVec c = EfctKernelCross(zuFVec{1.0f, 0.0f, 0.0f, 7.0f}, zuFVec{0.0f, 1.0f, 0.0f, 7.0f});
    EXPECT_EQ(c.z, 1.0f);
    EXPECT_EQ(c.w, 0.0f);
}

TEST(EfctKernel, ClipHistoryCountsTheLastResults) {
    EfctClipHistory h;
    h.Reset(0xFFF);   // a run that starts failing
    EXPECT_TRUE(h.AnyOut(4));
    // Four passes push the starting failures out of a window of four, though older ones may still
    // be held.
    for (int i = 0; i < 4; i++) h.Push(false);
    EXPECT_FALSE(h.AnyOut(4));
    h.Push(true);
    h.Push(false);
    EXPECT_TRUE(h.AnyOut(2));
    // The failure is now third from the end: outside a window of two, inside one of three.
    h.Push(false);
    EXPECT_FALSE(h.AnyOut(2));
    EXPECT_TRUE(h.AnyOut(3));
}

using EfctKernelPass = EfctPacketTest;

TEST_F(EfctKernelPass, ABatchIsLoadedForOneRenderPass) {
    EXPECT_EQ(EfctVuBatchCurrent(), nullptr);
    zuMat24 vs = {}, c = {};
    vs.d[0][0] = 2.0f;
    c.d[1][2] = 3.0f;
    EfctVuLoadBatch(zuGetWorldViewMatrix(), &vs, &c);
    const EfctVuBatch* b = EfctVuBatchCurrent();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->vs24.d[0][0], 2.0f);
    EXPECT_EQ(b->c24.d[1][2], 3.0f);
    // Raising the count stands for the next render pass, which makes the loaded batch stale.
    EfctControlWorkGetWork()->count++;
    EXPECT_EQ(EfctVuBatchCurrent(), nullptr) << "a new pass loads its own";
}

// The effect pass's clip transforms judge a boundary point as the kernels'
// guard band does.
TEST_F(EfctKernelPass, TheEffectPassClipsWithTheGuardFactor) {
    const zuMat& vc = *zuGetViewClipMatrix();
    // The two factors differ by one bit, and for some cameras both products round alike; the
    // comparisons below would then prove nothing.
    ASSERT_NE(vc.m[0][0] * 0.3f, vc.m[0][0] * EFCT_GUARD_FACTOR) << "the camera must tell the factors apart";
    EfctControlWorkGetWork()->flg = EFCT_CONTROL_RENDER | EFCT_CONTROL_SLG;
    EfctControlWorkRender();
    EfctControlWorkGetWork()->flg = 0;
    zuMat g;
    EfctKernelGuardMatrix(&g, &vc);
    EXPECT_EQ(std::memcmp(EfctClipMat(), &g, sizeof g), 0);
    // The compact form keeps both scales side by side in row 0.
    EXPECT_EQ(EfctClipMat24()->d[0][0], vc.m[0][0] * EFCT_GUARD_FACTOR);
    EXPECT_EQ(EfctClipMat24()->d[0][1], vc.m[1][1] * EFCT_GUARD_FACTOR);
}

// The landed table rotation reads the shared table angle: a huge angle no
// longer converts out of range.
TEST_F(EfctKernelPass, FastRotationTakesTheSharedTableAngle) {
    zuFVec up, right;
    const zuFVec z = {0.0f, 0.0f, 1.0f, 0.0f};
    EfctSetRotateUpAndRightFast(&up, &right, &z, 1e30f);   // index 4095
    EXPECT_NEAR(right.x, std::cos(6.2831853f * 4095 / 4096), 1e-4f);
    // Sine is the telling check: about -0.0015 at index 4095 against 0 at index 0, while the
    // cosines differ by less than the tolerance.
    EXPECT_NEAR(up.x, std::sin(6.2831853f * 4095 / 4096), 1e-4f);
}

}  // namespace
