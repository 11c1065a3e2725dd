// The graphics-library display calls and timer 0 as the display layer uses
// them.
#include "platform/ee/ee_timer.h"
#include "tests/zu/graph/display/display_fixture.h"

namespace {

using GsLib = DisplayTest;

TEST_F(GsLib, DefaultDisplayFillsTheLineWithSixHundredFortyPixelsInEveryOutput) {
    struct Case {
        short omode, inter, ffmode;
        uint64_t dx, dy, magh;
    };
    const Case cases[] = {{SCE_GS_NTSC, 1, 0, 652, 50, 3}, {SCE_GS_PAL, 1, 0, 680, 72, 3},
                          {SCE_GS_DTV480P, 0, 1, 318, 50, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.omode);
        sceGsResetGraph(0, c.inter, c.omode, c.ffmode);
        sceGsDispEnv e;
        sceGsSetDefDispEnv(&e, 0x0A, 640, 448, 2, -1);
        // The call's offsets 2 and -1 are added to the mode's own origin, so NTSC expects 654 and
        // 49. The width counts magnified units less one: 640 * 4 - 1 = 2559 with magh 3, but 640 *
        // 2 - 1 = 1279 in 480p.
        EXPECT_EQ(e.display, GsDisplayValue(c.dx + 2, c.dy - 1, c.magh, 0, 640 * (c.magh + 1) - 1, 447));
        EXPECT_EQ(e.dispfb, GsDispFbValue(0, 10, 0x0A, 0, 0));
        EXPECT_EQ(e.smode2, static_cast<uint64_t>(c.inter | c.ffmode << 1));
    }
    EXPECT_FALSE(EeClockIsPal());
    sceGsResetGraph(0, 1, SCE_GS_NTSC, 0);
}

TEST_F(GsLib, HalfOffsetMovesDownOnEvenFieldsOnly) {
    sceGsDrawEnv1 env{};
    for (int i = 0; i < 2; i++) {
        int odd = sceGsSyncV(0);
        sceGsSetHalfOffset(&env, 2048, 2048, 1);
        // Offsets are in sixteenths, so 2048 becomes 32768 and the even field's extra 8 is half a
        // line, added to Y alone in the upper word.
        EXPECT_EQ(env.xyoffset1, 2048u * 16 | (2048ull * 16 + (odd ? 0 : 8)) << 32);
        EXPECT_EQ((GsPrivRead(GS_CSR) >> 13) & 1, static_cast<uint64_t>(odd)) << "CSR shows the field";
    }
}

TEST_F(GsLib, SwappingADoubleBufferShowsOnePageAndDrawsTheOther) {
    sceGsDBuff db;
    sceGsSetDefDBuff(&db, SCE_GS_PSMCT32, 640, 448, 1, SCE_GS_PSMZ24, 0);
    uint32_t switches = GsDisplaySwitchCount();
    sceGsSwapDBuff(&db, 1);
    EXPECT_EQ(GsDisplaySwitchCount(), switches + 1);
    // A 32-bit page covers 64 by 32 pixels: 640 / 64 = 10 across and 448 / 32 = 14 down.
    EXPECT_EQ(GsPrivRead(GS_DISPFB1) & 0x1ff, 10u * 14) << "page 1 starts after page 0's 140 pages";
    EXPECT_EQ(GsLastDrawEnv()->frame1 & 0x1ff, 0u) << "while page 0 is drawn";
}

TEST_F(GsLib, TimerZeroCountsHorizontalBlanksFromItsLastWrite) {
    EeTimerSetCount(0, 0);
    // Lines the test up with a field boundary, so that the next wait spans one whole field, about
    // 262.5 lines.
    sceGsSyncV(0);
    uint32_t one = EeTimerCount(0);
    sceGsSyncV(0);
    EXPECT_NEAR(EeTimerCount(0) - one, 15734 / 59.94, 1.0) << "one NTSC field of lines";
    // Sixteen counts short of wrapping: even a full field of some 262 lines ends near 246.
    EeTimerSetCount(0, 0xfff0);
    sceGsSyncV(0);
    EXPECT_LT(EeTimerCount(0), 0x200u) << "16 bits wide: wrapped";
    EXPECT_EQ(EeTimerCount(1), 0u);
}

}  // namespace
