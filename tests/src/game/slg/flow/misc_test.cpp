// Battle random streams and small helpers: the stream step, its bounds and
// average mode; the stand-in of the C generator; trailing zeros; the options.
#include <gtest/gtest.h>

#include <cstring>

#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_option.h"

namespace {

class Stream : public ::testing::Test {
protected:
    // Average mode outlives a test, so it is switched off here to keep later draws random.
    void TearDown() override { SlgRand_SetAverageMode(0); }
};

TEST_F(Stream, SeedZeroStepsToOneRotated) {
    SlgInitRand(1, 0);
    // Seed 0 steps to 0 * K + 1 = 1, which rotated by 16 bits is 0x00010000.
    EXPECT_EQ(SlgRand(1, 1), 0);
    // The next draw is made from seed 0x00010000: 0x00010000 * 0x5D588B65 + 1 rotated.
    const u_int s = 0x00010000u * 0x5D588B65u + 1u;
    // Here s is 0x8B650001, so swapping its halves gives 0x00018B65; scaled to 1000 that is about
    // 0.02, and the expected draw is 0.
    const u_int next = (s >> 16) | (s << 16);
    const int expect = static_cast<int>(1000.0f * (static_cast<float>(next) * (1.0f / 4294967296.0f)));
    EXPECT_EQ(SlgRand(1, 1000), expect);
}

TEST_F(Stream, StreamsAreIndependentAndReproducible) {
    SlgInitRand(0, 1234);
    SlgInitRand(1, 1234);
    const int a = SlgRand(0, 100000);
    SlgRand(1, 100);
    SlgInitRand(0, 1234);
    EXPECT_EQ(SlgRand(0, 100000), a);
    // Stream 2 answers zero in both the integer and the float form, where streams 0 and 1 draw.
    EXPECT_EQ(SlgRand(2, 100), 0);
    EXPECT_EQ(SlgRandF(2, 1.0f), 0.0f);
}

TEST_F(Stream, DrawsStayInsideTheirRange) {
    // The seed whose next state is 0xFFFFFFFF, which single precision rounds
    // to 2^32: seed * K + 1 = 0xFFFFFFFF (the rotation keeps all ones).
    u_int inv = 0x5D588B65u;
    // Newton's iteration for the inverse modulo 2^32: an odd number is its own inverse in the low
    // 3 bits, and each pass doubles the correct bits (6, 12, 24, 48), so five passes are more than
    // enough.
    for (int i = 0; i < 5; ++i) inv *= 2u - 0x5D588B65u * inv;
    const u_int seed = 0xFFFFFFFEu * inv;
    SlgInitRand(1, seed);
    // The fraction rounds to 1.0, and 7 * 1.0 would give 7, so the answer 6 shows the integer draw
    // is held below its maximum. The float draw below may reach its maximum.
    EXPECT_EQ(SlgRand(1, 7), 6);
    SlgInitRand(1, seed);
    EXPECT_LE(SlgRandF(1, 3.0f), 3.0f);
}

TEST_F(Stream, MaxZeroOrBelowAnswersZeroAndStillSteps) {
    SlgInitRand(1, 99);
    EXPECT_EQ(SlgRand(1, 0), 0);
    EXPECT_EQ(SlgRand(1, -5), 0);
    // Third draw from seed 99; it matches the third draw after two ordinary ones only if both zero
    // answers advanced the stream.
    const int after_two = SlgRand(1, 1000);
    SlgInitRand(1, 99);
    SlgRand(1, 10);
    SlgRand(1, 10);
    EXPECT_EQ(SlgRand(1, 1000), after_two);
}

TEST_F(Stream, AverageModeAnswersTheMiddleWithoutADraw) {
    SlgInitRand(1, 5);
    SlgRand_SetAverageMode(1);
    EXPECT_EQ(SlgRand(1, 7), 3);
    // Half of -7 is cut toward zero, giving -3 rather than -4.
    EXPECT_EQ(SlgRand(1, -7), -3);
    SlgRand_SetAverageMode(0);
    // Still equals the first draw from seed 5, so the two average answers used up no step.
    const int first = SlgRand(1, 1000);
    SlgInitRand(1, 5);
    EXPECT_EQ(SlgRand(1, 1000), first);
}

TEST(CRand, SeededRunsRepeat) {
    SlgMisc_CSrand(7);
    int a[4];
    for (int& v : a) v = SlgMisc_CRand();
    SlgMisc_CSrand(7);
    for (int v : a) EXPECT_EQ(SlgMisc_CRand(), v);
    for (int i = 0; i < 1000; ++i) {
        const int v = SlgMisc_CRand();
        ASSERT_TRUE(v >= 0 && v <= 0x7FFF);
    }
}

TEST(Misc, Helpers) {
    EXPECT_EQ(SlgTzc_UInt(0x10), 4);
    // With no bit set, the answer is the full width of the type: 32 here, 64 for the long form.
    EXPECT_EQ(SlgTzc_UInt(0), 32);
    EXPECT_EQ(SlgTzc_ULong(1ull << 40), 40);
    EXPECT_EQ(SlgTzc_ULong(0), 64);
    EXPECT_EQ(SlgMisc_SizeAlign16(17), 32);
    EXPECT_EQ(SlgMisc_SizeAlign16(32), 32);
    EXPECT_EQ(SlgMisc_GetReverseDir(2), 3);
    EXPECT_EQ(SlgMisc_GetReverseDir(4), -1);
}

TEST(Option, AISpeedByItsThreeSwitches) {
    SlgOption_Init();
    EXPECT_EQ(SlgOption_GetAISpeed(), 2);
    SlgOption_Switch(1, 1);
    SlgOption_Switch(3, 1);
    EXPECT_EQ(SlgOption_GetAISpeed(), 1);
    SlgOption_SetAISpeed(3);
    EXPECT_EQ(SlgOption_GetAISpeed(), 3);
    // Switch 1 was turned on above, so setting speed 3 must have turned it off again.
    EXPECT_FALSE(SlgOption_Check(1));
    SlgOption_Switch(33, 1);   // taken modulo 32
    EXPECT_TRUE(SlgOption_Check(1));
    // Puts the defaults back, since the options are shared beyond this test.
    SlgOption_Init();
}

}  // namespace
