/*
 * Tests the live camera overlays: values are set on a per-context work, and
 * EfctBasicLiveCameraUpdate carries them to the overlay cameras. The fixture initialises the works
 * and switches to mode 1 before each test, then back to mode 0 afterwards. Changes with a duration
 * are checked midway and after their end, those with duration 0 after a single update.
 */
#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_control.h"
#include "src/game/g_camera.h"
#include "tests/src/game/efct/types/types_fixture.h"

using namespace efcttypes;

namespace {

// Returns a reference into the camera context, so each call sees what the last update wrote.
const CAM& Overlay(int c) { return gGetCameraContextWork()->cam[c]; }

class LiveCameraTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        EfctBasicLiveCameraInit();
        EfctBasicLiveCameraSetMode(1);
    }
    void TearDown() override {
        EfctBasicLiveCameraSetMode(0);
        CameraTest::TearDown();
    }
};

}  // namespace

TEST_F(LiveCameraTest, AlphaIsClampedAndSentOnlyOnceSet) {
    gSetOverlayAlpha(1, 77);
    EfctBasicLiveCameraUpdate(0.1f);
    EXPECT_EQ(Overlay(1).alpha, 77) << "no alpha set: none sent";
    EfctBasicLiveCameraSetAlpha(1, 300, 0.0f);
    // Works are numbered from 0 and contexts from 1, so context 1 is work 0. The clamp to 0..255
    // already shows in the work, before any update.
    EXPECT_EQ(EfctBasicLiveCameraGetWork(0)->alpha, 255);
    EfctBasicLiveCameraSetAlpha(2, -5, 0.0f);
    EXPECT_EQ(EfctBasicLiveCameraGetWork(1)->alpha, 0);
    EfctBasicLiveCameraUpdate(0.1f);
    EXPECT_EQ(Overlay(1).alpha, 255);
    EXPECT_EQ(Overlay(2).alpha, 0);
    EXPECT_TRUE(Overlay(1).alpha_flag);

    // Keyed: from 255 down to 55 over one second, held at the end.
    EfctBasicLiveCameraSetAlpha(1, 55, 1.0f);
    EfctBasicLiveCameraUpdate(0.5f);
    EXPECT_GT(Overlay(1).alpha, 55);
    EXPECT_LT(Overlay(1).alpha, 255);
    // The updates add up to 1.7 seconds, past the one-second key, so the value must stop at 55 and
    // not run below it.
    EfctBasicLiveCameraUpdate(0.6f);
    EfctBasicLiveCameraUpdate(0.6f);
    EXPECT_EQ(Overlay(1).alpha, 55);
}

TEST_F(LiveCameraTest, CentredWindowAndKeyedMoves) {
    EfctBasicLiveCameraSetSize(1, 101, 75, 0.0f);
    EfctBasicLiveCameraSetPos(1, 320, 224, 0.0f, 1);
    EfctBasicLiveCameraUpdate(0.0f);
    // The position is the window's centre here: 320 - 50 = 270 and 224 - 37 = 187, the halves of
    // 101 and 75 being cut to whole numbers.
    EXPECT_EQ(Overlay(1).x, 270);
    EXPECT_EQ(Overlay(1).y, 187);
    EXPECT_EQ(Overlay(1).w, 101);
    EXPECT_EQ(Overlay(1).h, 75);

    // Corner-placed and keyed: the area is sent every frame and stays at the end.
    EfctBasicLiveCameraSetPos(2, 100, 40, 1.0f, 0);
    EfctBasicLiveCameraSetSize(2, 64, 32, 1.0f);
    EfctBasicLiveCameraUpdate(0.5f);
    EXPECT_GT(Overlay(2).x, 0);
    EXPECT_LT(Overlay(2).x, 100);
    for (int i = 0; i < 3; i++) EfctBasicLiveCameraUpdate(0.5f);
    EXPECT_EQ(Overlay(2).x, 100);
    EXPECT_EQ(Overlay(2).y, 40);
    EXPECT_EQ(Overlay(2).w, 64);
    EXPECT_EQ(Overlay(2).h, 32);
}

TEST_F(LiveCameraTest, ContextsOutsideOneAndTwoChangeNothing) {
    // Context 0 is compared with its earlier camera, since its value need not be 0 as for the
    // overlays.
    const int mainCamera = gGetOverlayCamera(0);
    for (int c : {0, 3, -1}) {
        EfctBasicLiveCameraSetPos(c, 10, 10, 0.0f, 1);
        EfctBasicLiveCameraSetSize(c, 10, 10, 0.0f);
        EfctBasicLiveCameraSetAlpha(c, 10, 0.0f);
        EfctBasicLiveCameraSetCamera(c, 1);
    }
    for (int i = 0; i < 2; i++) {
        const EfctBasicLiveCameraWork* w = EfctBasicLiveCameraGetWork(i);
        EXPECT_EQ(w->flg, 0u);
        EXPECT_EQ(w->alpha, 128);
        EXPECT_EQ(w->w, 0);
    }
    EXPECT_EQ(gGetOverlayCamera(0), mainCamera);
    EXPECT_EQ(gGetOverlayCamera(1), 0);
    EXPECT_EQ(gGetOverlayCamera(2), 0);
    EXPECT_EQ(EfctBasicLiveCameraGetWork(2), nullptr);
}

TEST_F(LiveCameraTest, ModeZeroSwitchesOverlaysOffAndStopsTheUpdate) {
    EfctBasicLiveCameraSetCamera(1, 1);
    EfctBasicLiveCameraSetCamera(2, 1);
    EfctBasicCameraSetContext(2);
    EXPECT_EQ(gGetOverlayCamera(1), 1);
    EXPECT_TRUE(EfctControlWorkCheckFlg(EFCT_CONTROL_PIP_CAMERA));
    // No update follows, so the mode change itself has to reset the cameras, the context and the
    // flag. TearDown sets mode 0 a second time.
    EfctBasicLiveCameraSetMode(0);
    EXPECT_EQ(gGetOverlayCamera(1), 0);
    EXPECT_EQ(gGetOverlayCamera(2), 0);
    EXPECT_EQ(gGetOverlayMode(), 0);
    EXPECT_EQ(EfctBasicCameraGetContext(), 0);
    EXPECT_FALSE(EfctControlWorkCheckFlg(EFCT_CONTROL_PIP_CAMERA));
}
