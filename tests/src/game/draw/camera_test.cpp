// Camera contexts: overlay clipping and skipping, alpha, overlay mode, the
// draw-area packet, the composed overlay and the live window's slides.
#include "platform/gs/gs_values.h"
#include "src/game/g_exec.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/draw/draw_fixture.h"

namespace {

// Bumped by the two context functions below; SetUp zeroes them, and the rectangle test does so
// again for each case.
int pre_calls, post_calls;
void pre() { pre_calls++; }
void post() { post_calls++; }

class Camera : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        pre_calls = post_calls = 0;
        gSetCameraContextFunction(1, pre, post);
    }
    void TearDown() override {
        // Drops the functions and overlay settings of the test while the 3D library and task layer
        // are still up; the base class then takes those down.
        gInitCameraContext();
        DrawTest::TearDown();
    }
    // Runs context 1's pre- and post-function as the 3D pass does.
    int Run1() {
        // The post-function may only follow a pre-function that returned 1, because it pops the
        // graphic environment that the pre-function pushed. Context 0 is selected again so that
        // the next call starts from the main camera.
        int drawn = gDrawOverlayPreFunc(1);
        if (drawn) gDrawOverlayPostFunc(1);
        PrimsNow();
        gSelectCameraContext(0);
        return drawn;
    }
};

TEST_F(Camera, OverlayRectanglesAreClippedOrSkipped) {
    gSetOverlayMode(1);
    gSetOverlayCamera(1, 1);
    // The expected x1 and y1 are exclusive ends after clipping to 640 x 448. The first case spans
    // x -50 to 150 and y 400 to 500, which leaves 0 to 150 and 400 to 448. The others have no size
    // or lie wholly off screen.
    struct Case {
        int x, y, w, h;
        bool drawn;
        int x0, x1, y0, y1;
    } cases[] = {
        {-50, 400, 200, 100, true, 0, 150, 400, 448},
        {100, 100, 0, 50, false, 0, 0, 0, 0},
        {100, 100, 50, 0, false, 0, 0, 0, 0},
        {700, 0, 100, 100, false, 0, 0, 0, 0},
        {-300, 0, 100, 100, false, 0, 0, 0, 0},
        {0, 500, 100, 100, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        pre_calls = post_calls = 0;
        gSetOverlayArea(1, c.x, c.y, c.w, c.h);
        EXPECT_EQ(Run1(), c.drawn ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(pre_calls, c.drawn ? 1 : 0);
        EXPECT_EQ(post_calls, c.drawn ? 1 : 0);
        if (c.drawn) {
            const CAM& k = gGetCameraContextWork()->cam[1];
            EXPECT_EQ(k.x0, c.x0);
            EXPECT_EQ(k.x1, c.x1);
            EXPECT_EQ(k.y0, c.y0);
            EXPECT_EQ(k.y1, c.y1);
        }
    }
    gSetOverlayMode(0);
    gSetOverlayArea(1, 0, 0, 100, 100);
    EXPECT_EQ(Run1(), 0) << "overlay mode off skips contexts 1 and 2";
    EXPECT_EQ(gGetOverlayCamera(1), 1) << "without clearing their bits";
    EXPECT_EQ(gGetOverlayCamera(0), 1);
}

TEST_F(Camera, StraightOverlayScissorsTheFrameAndPopsTheEnvironment) {
    gSetOverlayMode(1);
    gSetOverlayCamera(1, 1);
    gSetOverlayArea(1, 100, 50, 200, 100);
    gSetOverlayScreenSize(1, 320, 224);
    ASSERT_EQ(gDrawOverlayPreFunc(1), 1);
    EXPECT_EQ(gGraphicEnvironmentDepth(), 1);
    // The clip width comes from the overlay area, the width from the separately set screen size.
    EXPECT_EQ(zu_scene_global_work.current->clip_width, 200);
    EXPECT_EQ(zu_scene_global_work.current->width, 320);
    gDrawOverlayPostFunc(1);
    EXPECT_EQ(gGraphicEnvironmentDepth(), 0);
    auto prims = PrimsNow();
    ASSERT_EQ(prims.size(), 1u) << "the clear sprite of mode 1";
    // Scissor bounds are inclusive: 100 + 200 - 1 = 299 across and 50 + 100 - 1 = 149 down.
    EXPECT_EQ(Reg(prims[0], GS_SCISSOR_1), Scissor(100, 299, 50, 149));
    // The offset puts coordinate 2048 at the centre of the area, in sixteenths of a pixel.
    // Horizontally that is 2048 less half the width (100) less the left edge (100), so 1848 * 16 =
    // 29568.
    EXPECT_EQ(Reg(prims[0], GS_XYOFFSET_1), static_cast<uint64_t>((2048 - 100 - 100) * 16) |
                                                 static_cast<uint64_t>((2048 - 50 - 50) * 16) << 32);
    EXPECT_EQ(Reg(prims[0], GS_TEST_1), 0x30000u);
    // Left edge of the area in centred coordinates, moved half a pixel (8/16) to the left.
    EXPECT_EQ(prims[0].v[0].x, (2048 - 100) * 16 - 8);
    gSelectCameraContext(0);
}

TEST_F(Camera, AlphaOverlayIsComposedThroughTheWrittenAlpha) {
    gSetOverlayMode(1);
    gSetOverlayCamera(1, 1);
    gSetOverlayArea(1, 64, 32, 128, 64);
    gSetOverlayAlphaFlag(1, 1);
    // Alpha is clamped to 0..255 when it is set, so 300 is stored as 255 and -5 as 0.
    gSetOverlayAlpha(1, 300);
    EXPECT_EQ(gGetCameraContextWork()->cam[1].alpha, 255);
    gSetOverlayAlpha(1, -5);
    EXPECT_EQ(gGetCameraContextWork()->cam[1].alpha, 0);
    gSetOverlayAlpha(1, 96);
    int tmp = TexTmpCount();
    EXPECT_EQ(Run1(), 1);
    EXPECT_EQ(TexTmpCount(), tmp) << "the off-screen targets live within the frame";
    EXPECT_EQ(gGraphicEnvironmentDepth(), 0);
    auto prims = PrimsNow();
    ASSERT_EQ(prims.size(), 3u) << "target clear, alpha pass, colour pass";
    EXPECT_EQ(Reg(prims[1], GS_RGBAQ) >> 24 & 0xff, 96u);
    // The upper half of FRAME is the write mask, where a set bit protects that bit of the pixel.
    EXPECT_EQ(Reg(prims[1], GS_FRAME_1) >> 32, 0x00FFFFFFu) << "only the alpha is written";
    EXPECT_EQ(Reg(prims[2], GS_ALPHA_1), 0x54u);
    EXPECT_EQ(prims[2].v[0].x, (gGraphicDrawX0() + 64) * 16 - 8);
    EXPECT_EQ(Writes(GS_TEST_1).back(), GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL));
}

TEST_F(Camera, CopyingASceneOntoItselfDoesNothing) {
    // The projection goes to the selected context, so context 1 holds 123 and context 0 holds 456.
    // The destination is the first argument: copying (1, 0) brings 456 into context 1.
    gSelectCameraContext(1);
    zuSetProjection(123.0f);
    gSelectCameraContext(0);
    zuSetProjection(456.0f);
    gCopyOverlayCameraScene(1, 1);
    EXPECT_EQ(gGetCameraContextWork()->cam[1].scene.projection, 123.0f);
    gCopyOverlayCameraScene(1, 0);
    EXPECT_EQ(gGetCameraContextWork()->cam[1].scene.projection, 456.0f);
    EXPECT_EQ(gGetCurrentCameraContext(), 0);
}

TEST_F(Camera, OverlayModeSwitchesTheZBufferAndALiveWindowLeavesIt) {
    // Z depth 0: the 16-bit buffer, 1: the 24-bit one; a mode takes effect
    // at the next display switch.
    gSetOverlayMode(0);
    Swap();
    EXPECT_EQ(gGraphicModeGetZDepth(), 1);
    gSetOverlayMode(1);
    Swap();
    EXPECT_EQ(gGraphicModeGetZDepth(), 0);
    gSetOverlayMode(0);
    Swap();
    EXPECT_EQ(gGraphicModeGetZDepth(), 1);
    // Opening the window turns overlay mode on by itself. Had gSetOverlayMode(1) been called
    // instead, the swap would have moved the depth to 0, as above.
    ASSERT_EQ(gSetLiveWindowOpen(1, GLIVE_TYPE_R, 0.5f, 0, 200, 300), 1);
    Swap();
    EXPECT_EQ(gGetOverlayMode(), 1);
    EXPECT_EQ(gGraphicModeGetZDepth(), 1) << "whoever set the overlay mode chose the Z buffer";
}

TEST_F(Camera, LiveWindowSlidesInFromItsSideAndOut) {
    struct Case {
        GLIVE_TYPE type;
        // A right-hand window opened at 200 runs to the screen edge, so its width is 640 - 200 =
        // 440; a left-hand one runs from 0 to 200.
        int end_x, end_w;
    } cases[] = {{GLIVE_TYPE_R, 200, 440}, {GLIVE_TYPE_L, 0, 200}};
    // A fixed time step keeps the number of slide frames the same on every run.
    gSetDT(1.0f / 30.0f);
    for (const Case& c : cases) {
        ASSERT_EQ(gSetLiveWindowOpen(1, c.type, 0.5f, 0, 200, 300), 1);
        EXPECT_EQ(gGetOverlayMode(), 1);
        EXPECT_EQ(gGetLiveWindow(1), GLIVE_OPEN_PROCESS);
        int frames = 0;
        while (gLiveWindow(1) != GLIVE_OPEN && frames < 200) frames++;
        const CAM& k = gGetCameraContextWork()->cam[1];
        EXPECT_EQ(k.x, c.end_x);
        EXPECT_EQ(k.w, c.end_w);
        EXPECT_EQ(k.h, 300);
        EXPECT_GT(frames, 5);
        EXPECT_EQ(gSetLiveWindowClose(1, c.type, 0.5f, 0), 1);
        frames = 0;
        while (gLiveWindow(1) != GLIVE_CLOSE && frames < 200) frames++;
        EXPECT_EQ(gGetOverlayCamera(1), 0) << "closed: the context is off";
        // k is a reference into the live context, so it now shows where the closing slide ended:
        // near or past the right edge for one side, most of the 200-pixel width off the left for
        // the other.
        EXPECT_TRUE(c.type == GLIVE_TYPE_R ? k.x > 600 : k.x < -150) << k.x;
    }
    EXPECT_EQ(gSetLiveWindowOpen(1, static_cast<GLIVE_TYPE>(2), 0.5f, 0, 200, 300), 0) << "no such side";
    EXPECT_EQ(gGetLiveWindow(1), GLIVE_CLOSE);
    EXPECT_EQ(gSetLiveWindowClose(1, GLIVE_TYPE_R, 0.5f, 0), 1);
    EXPECT_EQ(gGetLiveWindow(1), GLIVE_CLOSE) << "closing a closed window does nothing";
}

}  // namespace
