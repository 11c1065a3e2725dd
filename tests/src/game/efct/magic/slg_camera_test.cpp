// The battle camera under the effects: quakes, aims, modes and the
// model-specific functions.
#include <cmath>

#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_slg_camera.h"
#include "tests/src/game/efct/magic/magic_fixture.h"

namespace mctest {
namespace {

// Checks the battle camera by calling its free functions and reading what came out: the offsets,
// offset mode, grid aims and call names the fixture gathers in `rec`, plus the camera's own flags
// and work. A quake is started, then moved on by fixed-step updates, each writing at most one
// offset until the camera hands it back with mode 0. Aims are counted, so each lock needs its own
// end. Modes and model functions are judged by the exact list of calls they leave.
constexpr float TWO_PI = 6.2831853f;

using SlgCameraTest = McTest;

// The shake factor the update applies at a phase.
float shake(float rad, float depth) { return 1.0f + depth * std::sin(rad); }

TEST_F(SlgCameraTest, QuakeZeroFollowsItsKeysAndHandsTheOffsetBack) {
    const float dt = 0.05f;
    EfctSlgCameraStartQuake(0, 1.0f, 2.0f);
    EXPECT_EQ(rec.offsetMode, 1);
    EXPECT_TRUE(EfctSlgCameraCheckFlg(EFCT_SLG_CAMERA_QUAKE));
    // Update k writes the envelope at (k - 1) dt: keys at 0, 0.2, 0.6, 2.0 s.
    struct Key {
        int update;
        float x, y;
    } keys[] = {{1, 0, 0}, {5, -1, -20}, {13, -1, -10}, {41, 0, 0}};
    float rad = 0.0f;
    for (int k = 1; k <= 41; k++) {
        EfctSlgCameraUpdate(dt);
        // The test runs its own phase beside the camera's, on updates without a key too. At update
        // 5 it is 72.08 rad less 11 turns, 2.97, so the factor is 1.035 and y about -20.7.
        rad = std::fmod(rad + 288.33f * dt, TWO_PI);
        for (const Key& key : keys) {
            if (key.update != k) continue;
            const float f = shake(rad, 0.2f);
            EXPECT_NEAR(rec.offsets.back().x, key.x * f, 0.05f) << k;
            EXPECT_NEAR(rec.offsets.back().y, key.y * f, 0.05f) << k;
        }
    }
    EXPECT_EQ(rec.offsetMode, 1) << "the last offset is written once more";
    EfctSlgCameraUpdate(dt);
    EXPECT_EQ(rec.offsetMode, 0);
    EXPECT_FALSE(EfctSlgCameraCheckFlg(EFCT_SLG_CAMERA_SHAKE));
    EXPECT_TRUE(EfctSlgCameraCheckFlg(EFCT_SLG_CAMERA_QUAKE)) << "kept until the next prepare";
    const size_t written = rec.offsets.size();
    EfctSlgCameraUpdate(dt);
    EXPECT_EQ(rec.offsets.size(), written);
}

TEST_F(SlgCameraTest, ThePhaseStaysWithinATurnAtAnyFrameTime) {
    // 288.33 rad/s: more than a turn a frame from 1/46 s on.
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.05f}) {
        // At 0.05 s a step is 14.4 rad, over two turns, so taking off one turn per frame would not
        // keep the phase in range.
        EfctSlgCameraStartQuake(0, 1.0f, 100.0f);
        for (int k = 0; k < 200; k++) {
            EfctSlgCameraUpdate(dt);
            const float rad = EfctSlgCameraGetWork()->currentViewRad;
            ASSERT_GE(rad, 0.0f) << dt << " frame " << k;
            ASSERT_LT(rad, TWO_PI) << dt << " frame " << k;
        }
    }
}

TEST_F(SlgCameraTest, QuakeOneHoldsUntilAGlideStopsIt) {
    const float dt = 0.05f;
    EfctSlgCameraStartQuake(1, 1.0f, 1.0f);
    for (int k = 0; k < 100; k++) EfctSlgCameraUpdate(dt);
    EXPECT_TRUE(EfctSlgCameraCheckFlg(EFCT_SLG_CAMERA_SHAKE));
    // A depth of 0.2 on -20 swings by 4 either way, hence the tolerance.
    EXPECT_NEAR(rec.offsets.back().y, -20.0f, 4.01f) << "shaking around the last key";
    EfctSlgCameraStopQuake(0.5f);
    EfctSlgCameraUpdate(dt);
    EXPECT_NEAR(rec.offsets.back().y, -20.0f, 4.01f) << "the glide starts where the offset is";
    // The glide's first update writes elapsed time 0, so these nine bring it to 0.45 s and the
    // next one reaches 0.5 s.
    for (int k = 1; k < 10; k++) EfctSlgCameraUpdate(dt);
    EXPECT_LT(std::fabs(rec.offsets.back().y), 4.0f);
    EXPECT_EQ(rec.offsetMode, 1);
    EfctSlgCameraUpdate(dt);
    EXPECT_NEAR(rec.offsets.back().y, 0.0f, 0.01f) << "0 once 0.5 s have passed";
    EXPECT_EQ(rec.offsetMode, 0);
    EXPECT_FALSE(EfctSlgCameraCheckFlg(EFCT_SLG_CAMERA_SHAKE));
}

TEST_F(SlgCameraTest, StopsAndUnknownQuakes) {
    EfctSlgCameraStartQuake(3, 1.0f, 1.0f);
    EfctSlgCameraStartQuake(-1, 1.0f, 1.0f);
    EXPECT_EQ(EfctSlgCameraCheckFlg(0xFFFFFFFFu), 0u);
    EXPECT_EQ(rec.offsetMode, -1);
    EfctSlgCameraStartQuake(1, 1.0f, 1.0f);
    EfctSlgCameraUpdate(0.05f);
    // A stop of no duration writes the zero offset and releases at once, without another update.
    EfctSlgCameraStopQuake(0.0f);
    EXPECT_EQ(rec.offsetMode, 0);
    EXPECT_EQ(rec.offsets.back().y, 0.0f);
    EXPECT_FALSE(EfctSlgCameraCheckFlg(EFCT_SLG_CAMERA_SHAKE));
}

TEST_F(SlgCameraTest, AimsAreCounted) {
    EfctSlgCameraLockChara(Chara(35.0f, 0, 12.0f));
    EXPECT_EQ(rec.grid.h, 3);
    EXPECT_EQ(rec.grid.v, 1);
    EfctSlgCameraLockGridByTime(4, 5, 0.5f);
    EXPECT_EQ(rec.grid.h, 4);
    EXPECT_EQ(rec.grid.v, 5);
    EXPECT_FLOAT_EQ(rec.gridTime, 0.5f);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"cursor 0"})) << "cursor follow off at the first aim only";
    // Neither the cell off the grid nor the null character counts, so two aims are open: the first
    // end leaves one and returns 0, the second returns 1, and a further end keeps the counter at
    // 0.
    EfctSlgCameraLockGrid(80, 0);
    EfctSlgCameraLockChara(nullptr);
    EXPECT_EQ(EfctSlgCameraEndLookChara(), 0);
    EXPECT_EQ(EfctSlgCameraEndLookChara(), 1);
    EXPECT_EQ(EfctSlgCameraEndLookChara(), 1);
    EXPECT_EQ(EfctSlgCameraGetWork()->lookCounter, 0);
    EfctSlgCameraLockGrid(1, 1);
    EfctSlgCameraLockGrid(1, 2);
    EfctSlgCameraAllParamClear();
    EXPECT_EQ(EfctSlgCameraEndLookChara(), 1);
}

TEST_F(SlgCameraTest, ModesAndModelFunctions) {
    EfctSlgCameraSetCameraMode(2, 0.5f);
    EfctSlgCameraResetCameraMode(0.5f);
    EfctSlgCameraSetCameraMarginMode(1);
    EfctSlgCameraResetCameraMarginMode();
    SubCharacter* glma = Chara(0, 0, 0, 118);
    EmcSlgModelSpecifiFuncExecMain(glma, 0);
    EmcSlgModelSpecifiFuncExecMain(glma, 3);
    EmcSlgModelSpecifiFuncExecMain(glma, 4);
    EmcSlgModelSpecifiFuncExecMain(glma, -1);
    EmcSlgModelSpecifiFuncExecMain(Chara(0, 0, 0, 117), 1);
    // The whole list is compared, so a reset, or a model call that should do nothing, fails the
    // test if it records anything.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"mode 2", "margin 1", "left arm 0", "right arm 1"}));
}

}  // namespace
}  // namespace mctest
