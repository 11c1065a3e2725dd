// Frame timing: clamping of the measured blanks, the frame time and the
// conversions.
#include <gtest/gtest.h>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_sync.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_vsync.h"
#include "zu/graph/zu_graphic.h"

namespace {

class FrameTime : public ::testing::Test {
protected:
    // The kernel is restarted and the output set to NTSC for each test, so neither blanks nor a
    // PAL mode carry over from the one before.
    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
        sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FIELD);
        VSyncCallbackInit();
        zuGraphicInit();
        gInitRefreshRate();
    }
    void TearDown() override { VSyncCallbackQuit(); }
    // Each sceGsSyncV waits for the next blank, so this sets how many blanks the next gSetDF()
    // measures.
    static void blanks(int n) {
        for (int i = 0; i < n; i++) sceGsSyncV(0);
    }
};

}  // namespace

TEST_F(FrameTime, LongFramesAreClampedToTheMaximum) {
    blanks(5);
    gSetDF();
    EXPECT_FLOAT_EQ(gGetRealDT(), 5.0f / 59.94f);
    EXPECT_EQ(gGetDF(), 3);
    // Five blanks are held to three, about 0.05 s. EXPECT_EQ compares floats exactly, so the small
    // addend matters here, and the time cut by gSetMaxIPF(2) below must come without it.
    EXPECT_EQ(gGetDT(), 3.0f / gGetRefreshRate() + 0.0000002f);
    gSetMaxIPF(2);
    EXPECT_EQ(gGetDT(), 2.0f / gGetRefreshRate()) << "a lower maximum applies at once";
    gSetMaxIPF(3);
    EXPECT_EQ(gGetDT(), 2.0f / gGetRefreshRate()) << "a higher one does not";
}

TEST_F(FrameTime, ShortFramesAreRaisedToTheMinimum) {
    gSetDF();
    EXPECT_EQ(gGetDF(), 1) << "no blank at all still counts one frame";
    gSetIPF(2);
    blanks(1);
    gSetDF();
    EXPECT_EQ(gGetDF(), 2);
    EXPECT_EQ(gGetIPF(), 2);
}

TEST_F(FrameTime, ZeroTimeAndConversions) {
    blanks(1);
    gSetDF();
    float dt = gGetDT();
    gSetDTZero();
    EXPECT_EQ(gGetDT(), 0.0f);
    EXPECT_EQ(gGetFPS(), 0.0f);
    gResetDTZero();
    EXPECT_EQ(gGetDT(), dt);
    EXPECT_NEAR(gGetFPS(), 59.94f, 0.01f);
    EXPECT_NEAR(gGetTR(), 0.5f, 0.001f);
    gSetIPF(2);
    // At two blanks a frame the rate is 29.97, so one second is cut to 29 frames, and 30 frames
    // last 60 blanks.
    EXPECT_EQ(gGetTtoF(1.0f), 29);
    EXPECT_FLOAT_EQ(gGetFtoT(30), 60.0f / 59.94f);
}

TEST_F(FrameTime, PalRunsAtFiftyButConvertsFramesAtNtscRate) {
    // The output mode is the display's video mode (4: PAL, 24-bit Z).
    zuGraphicSetStartMode(4);
    zuGraphicInit();
    // The rate stays at 50 below, as the mode was taken up by the zuGraphicInit() call before
    // this.
    zuGraphicSetStartMode(1);
    gSetDF();
    EXPECT_EQ(gGetRefreshRate(), 50.0f);
    // One second is 59.94 frames cut to 59, although the display runs at 50 Hz. The way back,
    // gGetFtoT(50) below, does use 50.
    EXPECT_EQ(gGetTtoF(1.0f), 59);
    blanks(2);
    gSetDF();
    EXPECT_FLOAT_EQ(gGetRealDT(), 2.0f / 50.0f) << "blanks come at 50 Hz";
    EXPECT_EQ(gGetDT(), 2.0f / 50.0f + 0.0000002f);
    EXPECT_FLOAT_EQ(gGetFtoT(50), 1.0f);
    sceGsResetGraph(0, SCE_GS_INTERLACE, SCE_GS_NTSC, SCE_GS_FIELD);
}
