/*
 * Plays scripts of camera actions and reads the manual battle camera back after each frame. The
 * fakes give a plain grid and freely placed units, so the look-at point, distance, pitch and yaw
 * can be worked out by hand. A frame is a quarter of a second of event time, which fixes the
 * numbers: after the frame that starts a one-second move, the next one shows a quarter of the way.
 * The first camera move of an event jumps to its goal, so the curve test sets its start with a
 * zero-second move.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <string>
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_ma_camera.h"
#include "src/game/slg/me/sme_camera.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_grid.h"
#include "tests/src/game/slg/me/sme_fixture.h"
#include "tests/support/wrap_real.h"

namespace {

// Battle units' main characters, by battle unit.
std::map<int, zuFVec> g_unit_pos;

}  // namespace

// Cells of 100 world units; every cell centre lies at height 7.
extern "C" void __real__Z18SlgGrid_GetGridPosP11SLGGRID_POSPK6zuFVec(SLGGRID_POS*, const zuFVec*);
TEST_WRAP_REAL(__real__Z18SlgGrid_GetGridPosP11SLGGRID_POSPK6zuFVec);
// Casting drops the fraction, so x 120, z 280 lies in column 1, row 2, whose centre the next fake
// gives as 150, 250.
extern "C" void __wrap__Z18SlgGrid_GetGridPosP11SLGGRID_POSPK6zuFVec(SLGGRID_POS* dest, const zuFVec* pos) {
    dest->v = static_cast<s8>(pos->z / 100.0f);
    dest->h = static_cast<s8>(pos->x / 100.0f);
}
extern "C" void __real__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec*, const SLGGRID_POS*);
TEST_WRAP_REAL(__real__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS);
extern "C" void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* dest, const SLGGRID_POS* pos) {
    *dest = zuFVec{pos->h * 100.0f + 50.0f, 7.0f, pos->v * 100.0f + 50.0f, 0.0f};
}
extern "C" void __real__Z19SlgUnit_GetWorldPosiiP6zuFVec(int, int, zuFVec*);
TEST_WRAP_REAL(__real__Z19SlgUnit_GetWorldPosiiP6zuFVec);
extern "C" void __wrap__Z19SlgUnit_GetWorldPosiiP6zuFVec(int unit, int, zuFVec* pos) {
    if (g_unit_pos.count(unit)) *pos = g_unit_pos[unit];
}

namespace {

struct Shown {
    float x, y, z, distance, pitch, yaw;
};
Shown Camera() {
    const zuFVec* at = SlgCamera_GetAtPosManual();
    return {at->x, at->y, at->z, SlgCamera_GetViewDistanceManual(), SlgCamera_GetViewPitchManual(),
            SlgCamera_GetViewYawManual()};
}
void ExpectShown(const Shown& want, const char* what) {
    const Shown got = Camera();
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.z, want.z) << what;
    EXPECT_FLOAT_EQ(got.distance, want.distance) << what;
    EXPECT_FLOAT_EQ(got.pitch, want.pitch) << what;
    EXPECT_FLOAT_EQ(got.yaw, want.yaw) << what;
}

TEST(EventCamera, RotationTakesTheShorterWay) {
    struct Case {
        float a, b, t, want;
    };
    // From 3 to -3 the direct way is 6 long and the way through pi 2 pi - 6 = 0.2831853, so a
    // quarter gives 3 + 0.0707963. Beyond pi the result is wrapped, which is why t = 1 returns -3
    // and not 3.2831853.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.5f, 0.5f},
        {0.0f, 1.0f, 1.0f, 1.0f},
        {3.0f, -3.0f, 0.25f, 3.0707963f},    // on through pi, not back through 0
        {-3.0f, 3.0f, 0.25f, -3.0707963f},
        {3.0f, -3.0f, 1.0f, -3.0f},
        {0.5f, 0.5f + 6.2831855f, 0.5f, 0.5f},   // a whole turn apart: no turn
    };
    for (const Case& c : cases) EXPECT_NEAR(SME::InterpolateRotation(c.a, c.b, c.t), c.want, 2e-6f) << c.a << " " << c.b << " " << c.t;
    // Halfway from 3 to -3 lies on pi itself.
    EXPECT_NEAR(std::fabs(SME::InterpolateRotation(3.0f, -3.0f, 0.5f)), 3.1415925f, 2e-6f);
}

class EventCameraPlay : public smetest::Play {
protected:
    void SetUp() override {
        Play::SetUp();
        // The map is a global, so units placed by one test would show up in the next.
        g_unit_pos.clear();
    }
};

// Pos: the point at its cell's height; the offset is in units of 50.
TEST_F(EventCameraPlay, FirstMoveJumpsAZeroSecondMoveArrivesAtOnceAndLaterMovesAreSmoothed) {
    // The numbers of a position move are x, z, pitch, yaw, distance, offset, seconds and wait
    // mode. The mode line picks the linear curve and turns smoothing on. An offset of 2 lowers y
    // from 7 to 7 - 2 * 50 = -93.
    Start(
        "timeline 0\nmcontainer 0\n"
        "MACameraMode 0 1 1\n"
        "MACameraPos 0 150.0 250.0 0.5 1.0 800.0 2.0 2.0 0\n"
        "MAWait 0 0.5\n"
        "MACameraPos 0 420.0 30.0 0.25 -1.0 1000.0 0.0 0.0 0\n"
        "MAWait 0 0.5\n"
        "MACameraPos 0 420.0 30.0 0.25 -1.0 2000.0 0.0 1.0 0\n"
        "MAWait 0 2.0\n");
    auto* cam = static_cast<SME::CameraController*>(SME::Engine::GetInstance()->GetCamera());
    ASSERT_NE(cam, nullptr);
    EXPECT_FALSE(cam->UpdateFlag());
    ASSERT_TRUE(Frame());
    // Nothing was set before: the two-second move jumps, smoothing or not.
    ExpectShown({150.0f, 7.0f - 100.0f, 250.0f, 800.0f, 0.5f, 1.0f}, "first move");
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());   // local 0.5: the zero-second move starts
    ExpectShown({420.0f, 7.0f, 30.0f, 1000.0f, 0.25f, -1.0f}, "zero seconds");
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());   // local 1.0: the one-second move starts from there
    ExpectShown({420.0f, 7.0f, 30.0f, 1000.0f, 0.25f, -1.0f}, "move start");
    // The third move differs from the second in distance alone. The smoothed value is 1000 * 0.7 +
    // 1250 * 0.3 = 1075.
    ASSERT_TRUE(Frame());
    // A quarter of the way (1250) chased by 0.3 from 1000.
    EXPECT_FLOAT_EQ(Camera().distance, 1000.0f * 0.7f + 1250.0f * 0.29999998f);
}

TEST_F(EventCameraPlay, CurvesShapeTheMoveBetweenStartAndDestination) {
    struct Case {
        int type;
        float want;   // distance a quarter of the way from 1000 to 2000
    };
    // At t = 0.25 the parabola gives 1 - 0.75 * 0.75 = 0.4375, and the wave sin(-pi / 4) / 2 +
    // 0.5, about 0.146, so it starts slowly. No curve and the unknown type 7 arrive at once.
    const Case cases[] = {
        {SLG_ME_CAMERA_INTER_LINEAR, 1250.0f},
        {SLG_ME_CAMERA_INTER_PARABOLA, 1437.5f},
        {SLG_ME_CAMERA_INTER_WAVE, 1000.0f + 1000.0f * (std::sin(-0.25f * 3.1415925f) * 0.5f + 0.5f)},
        {SLG_ME_CAMERA_INTER_NONE, 2000.0f},
        {7, 2000.0f},
    };
    for (const Case& c : cases) {
        // Smoothing is off, so the shown distance is the curve itself.
        Start("timeline 0\nmcontainer 0\nMACameraMode 0 " + std::to_string(c.type) +
              " 0\n"
              "MACameraPos 0 0.0 0.0 0.0 0.0 1000.0 0.0 0.0 0\n"
              "MACameraPos 0 0.0 0.0 0.0 0.0 2000.0 0.0 1.0 2\n");
        // The first frame finishes the zero-second move and starts the other from 1000; the second
        // is a quarter of the way.
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Frame());
        EXPECT_NEAR(Camera().distance, c.want, 0.01f) << c.type;
        SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        ed_ = nullptr;
    }
}

TEST_F(EventCameraPlay, PursuitFollowsTheWalkingUnitWithoutItTheCameraStays) {
    for (int pursuit : {1, 0}) {
        // Event unit 1 is battle unit 11. The 9.0 9.0 in the script is not where the camera goes:
        // the unit's position replaces it.
        g_unit_pos[11] = zuFVec{100.0f, 4.0f, 200.0f, 0.0f};
        Start("unit 0 0 0 0 1 0 -1\nunit 1 0 0 0 1 0 -1\ntimeline 0\nmcontainer 0\nMACameraUnit 0 1 " +
              std::to_string(pursuit) + " 9.0 9.0 0.0 0.0 500.0 0.0 0.0 0\nMAWait 0 1.0\n");
        ASSERT_TRUE(Frame());
        EXPECT_FLOAT_EQ(Camera().x, 100.0f);
        // x and z of the record read back where the unit stands now.
        const SME::ActionData* a = ed_->timeline_data[0].containers[0]->At(0);
        ASSERT_NE(a, nullptr);
        EXPECT_FLOAT_EQ(a->Arg(2)->d.r, 100.0f);
        EXPECT_FLOAT_EQ(a->Arg(3)->d.r, 200.0f);
        // The unit walks on while MAWait keeps the event alive; with pursuit 0 the point stays at
        // the one read when the move began.
        g_unit_pos[11] = zuFVec{300.0f, 5.0f, 250.0f, 0.0f};
        ASSERT_TRUE(Frame());
        EXPECT_FLOAT_EQ(Camera().x, pursuit ? 300.0f : 100.0f) << pursuit;
        EXPECT_FLOAT_EQ(Camera().z, pursuit ? 250.0f : 200.0f) << pursuit;
        SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        ed_ = nullptr;
    }
}

// A camera action that does not wait ends at once while the camera moves on;
// 2 holds its container for the move.
TEST_F(EventCameraPlay, WaitModeDecidesWhenTheNextActionStarts) {
    struct Case {
        int wait;
        int frame;   // of the next action's start
        bool cancelable_when_held;
    };
    for (const Case& c : {Case{0, 1, true}, Case{1, 1, true}, Case{2, 5, true}}) {
        // A one-second move started in frame 1 is over four quarter seconds later, so wait mode 2
        // lets the next action start in frame 5, even though a first move shows its goal at once.
        Start("timeline 0\nmcontainer 0\nMACameraGrid 0 0.0 0.0 0.0 0.0 500.0 0.0 1.0 " + std::to_string(c.wait) +
              "\nMAGroupDisp 0 3 1\n");
        int frame = 0;
        while (smetest::g_calls.empty() && frame < 10) {
            ++frame;
            Frame();
        }
        EXPECT_EQ(frame, c.frame) << c.wait;
        SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        ed_ = nullptr;
        // The loop above runs while this list is empty, so a leftover call would end the next case
        // at frame 0.
        smetest::g_calls.clear();
    }
}

TEST_F(EventCameraPlay, ChangeFormsSetOnlyTheFlaggedViewParameters) {
    struct Case {
        // Bits: 1 pitch, 2 distance, 4 yaw, 8 offset. The point moves in each case, and an unset
        // bit keeps the value from the grid move.
        int flag;
        Shown want;
    };
    // From grid cell (1, 2)'s centre with 500 / 0.1 / 0.2 / offset 1 towards
    // (250, 350) with 900 / 0.3 / 0.4 / offset 2.
    const Case cases[] = {
        {0, {250.0f, 7.0f - 50.0f, 350.0f, 500.0f, 0.1f, 0.2f}},
        {1, {250.0f, 7.0f - 50.0f, 350.0f, 500.0f, 0.3f, 0.2f}},
        {2 | 4, {250.0f, 7.0f - 50.0f, 350.0f, 900.0f, 0.1f, 0.4f}},
        {8, {250.0f, 7.0f - 100.0f, 350.0f, 500.0f, 0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        Start(
            "timeline 0\nmcontainer 0\n"
            "MACameraGrid 0 120.0 280.0 0.1 0.2 500.0 1.0 0.0 0\n"
            "MACameraChangePos 0 250.0 350.0 0.3 0.4 900.0 2.0 " +
            std::to_string(c.flag) + " 0.0 0\n");
        EXPECT_FALSE(Frame());   // both over in their first frame; the camera has moved
        ExpectShown(c.want, std::to_string(c.flag).c_str());
        SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        ed_ = nullptr;
    }
}

TEST(EventCameraFactory, DefaultsAndArguments) {
    const int blocks = zuMemBlockCount();
    SME::ActionData* a = SMEMACameraChangeUnitCreateDefault(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetType(), 28);
    EXPECT_FLOAT_EQ(a->Arg(6)->d.r, 1000.0f);   // distance
    EXPECT_EQ(a->Arg(11), nullptr);
    EXPECT_FALSE(a->IsNeedWait());
    EXPECT_TRUE(SMEMACameraChangeUnitDestroy(a));
    SME::ActionData* m = SMEMACameraModeCreateDefault(nullptr);
    EXPECT_EQ(m->Arg(0)->d.i, SLG_ME_CAMERA_INTER_LINEAR);
    EXPECT_EQ(m->Arg(1)->d.i, 0);
    EXPECT_TRUE(SMEMACameraModeDestroy(m));
    // The unit forms take their x and z as floats, the unit as an integer.
    SME::ActionArgData args[11];
    // A real where the unit's integer belongs makes Create return null; the block count at the end
    // shows that the refused record left nothing behind.
    for (SME::ActionArgData& r : args) r.type = SME::ARG_REAL;
    EXPECT_EQ(SMEMACameraUnitCreate(nullptr, args), nullptr);
    args[0].type = args[1].type = SME::ARG_INT;
    args[9].type = SME::ARG_INT;
    SME::ActionData* u = SMEMACameraUnitCreate(nullptr, args);
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(SMEMACameraUnitDestroy(u));
    EXPECT_FALSE(SMEMACameraUnitDestroy(nullptr));
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

}  // namespace
