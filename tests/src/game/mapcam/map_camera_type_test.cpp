// The camera types' motions, run directly on the camera work with a record
// and a target, and the free-camera presets.
#include "mapcam_fixture.h"
#include "src/game/g_bspline.h"
#include "src/game/g_map_camera_type.h"
#include "tools/lib/mapelem_camera_builder.h"

using mapcam::rec;
using mapcam::V;
using mk::BoxCamera;
using mk::CameraRecord;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

class CameraTypes : public mapcam::MapCameraTest {
protected:
    // Binds one record and makes it the camera of the last update, so the
    // motion runs as "same camera" unless `first`.
    CameraParameter* Use(const CameraRecord& r, bool first) {
        // Assigning the new block frees the bytes of the one before it, so a test that binds a
        // second record calls gMapCameraRelease first. The block is a member because the bound
        // bytes have to outlive this call; the base TearDown releases the camera before the member
        // is destroyed.
        block = std::make_unique<mapcam::HeapBytes>(mk::CameraBlock({r}));
        gMapCameraBindBinary(block->data);
        Manager.idxCurrentCamera = 0;
        // An index of -1 differs from camera 0, so the motion takes its first-update branch and
        // jumps straight to its goal instead of approaching it by the agility.
        Manager.idxPreCamera = first ? -1 : 0;
        CameraParameter* p = gdMapCameraGetParameter(0);
        CurrentCameraWork.pCameraParameter = p;
        return p;
    }
    // Turns the next update into a "same camera" one without binding again, so the state in
    // CurrentCameraWork carries over.
    void Same() { Manager.idxPreCamera = Manager.idxCurrentCamera; }
    CameraWork& W() { return CurrentCameraWork; }
    std::unique_ptr<mapcam::HeapBytes> block;
};

// A record of the given type whose box reaches 1e5 to both sides on each axis, so the targets used
// in these tests lie well inside it.
CameraRecord Any(int type) { return BoxCamera(type, V(-1e5f, -1e5f, -1e5f), V(1e5f, 1e5f, 1e5f)); }

}  // namespace

// Checks how far the view follows a target that leaves the cone around the line from vecPosition
// to vecTarget, then the approach on later frames, then the degenerate target.
TEST_F(CameraTypes, FixedCameraBendsOutsideHalfItsLimit) {
    CameraRecord r = Any(MAP_CAMERA_TYPE_FIX);
    r.param.vecPosition = V(0, 0, 0);
    r.param.vecTarget = V(0, 0, 100);
    r.param.fLimitAngle = 40;   // 20 degrees either side
    r.param.fAgility = 50;
    const struct {
        float deg;
        // Equals 1 - 20 / deg once the target is outside the half limit: 1 - 20/40 = 0.5 and 1 -
        // 20/80 = 0.75. At 20 degrees it is just 0, so the bend starts without a jump.
        float bend;   // share of the way to the view axis
    } cases[] = {{10, 0}, {20, 0}, {40, 0.5f}, {80, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deg);
        const CameraParameter* p = Use(r, true);
        // The target sits on a circle of radius 200 around the camera, deg away from the +z view
        // axis.
        const zuFVec t = V(200 * std::sin(c.deg * kDeg), 0, 200 * std::cos(c.deg * kDeg));
        exec_fix_camera(&W(), p, &t);
        const zuFVec axis_point = V(0, 0, 200);
        // The blend is a straight line between the target and the axis point at the same distance,
        // not a turn along the circle. At 40 degrees the target (128.6, 0, 153.2) gives (64.3, 0,
        // 176.6).
        const zuFVec want = V(t.x + (axis_point.x - t.x) * c.bend, 0, t.z + (axis_point.z - t.z) * c.bend);
        EXPECT_VEC_NEAR(W().vecTarget, want, 2e-3f);
        EXPECT_VEC_NEAR(W().vecPosition, V(0, 0, 0), 0.0f);
        gMapCameraRelease();
    }
    // Later frames approach by the agility: half way at 50 %.
    const CameraParameter* p = Use(r, false);
    // A known starting point for the approach: from z = 100 towards 300 at 50 % lands on 200.
    W().vecTarget = V(0, 0, 100);
    const zuFVec t = V(0, 0, 300);
    exec_fix_camera(&W(), p, &t);
    EXPECT_VEC_NEAR(W().vecTarget, V(0, 0, 200), 1e-4f);
    // A target on the camera itself gives no direction: it is looked at.
    W().vecTarget = V(0, 0, 0);
    // Camera and target coincide, so the direction between them has length zero, and normalising
    // it would divide by zero. The NaN check guards against that.
    const zuFVec at_camera = V(0, 0, 0);
    exec_fix_camera(&W(), p, &at_camera);
    EXPECT_FALSE(std::isnan(W().vecTarget.x));
}

// Runs one path camera through four updates whose order matters, as the later ones start from the
// path parameter stored by those before. The parameter runs from 0 to 1 over the curve.
TEST_F(CameraTypes, PathCameraKeepsSmallParameterChanges) {
    CameraRecord r = Any(MAP_CAMERA_TYPE_PATH);
    r.param.fAgility = 100;   // kp = 1: the camera sits on the path point
    r.param.fSpeed = 600;
    r.path = mk::CameraLine(0, 600, 0, -100, 4);   // x = 200 + 200 t, z = -100
    const CameraParameter* p = Use(r, true);
    // The line is built with x from 0 to 600, but the curve covers just the middle third, 200 to
    // 400, hence the length of 200.
    const float length = gMapCameraGetPath(p)->fLength;
    ASSERT_NEAR(length, 200.0f, 0.01f);
    // The largest change of the parameter in one frame: 600 units per second for 1/29.97 s is
    // about 20 units, or 0.1 of the 200 long path.
    const float step = 600 * mapcam::kFrame / length;

    zuFVec t = V(300, 0, 0);
    exec_path_camera(&W(), p, &t);
    EXPECT_NEAR(W().fCurrentPointOnPath, 0.5f, 1e-4f);
    EXPECT_VEC_NEAR(W().vecPosition, V(300, 0, -100), 1e-2f);
    EXPECT_VEC_NEAR(W().vecTarget, t, 0.0f);

    // A move of 0.4 % of the step is not stored, but the camera follows.
    Same();
    const float stored = W().fCurrentPointOnPath;
    // 200 * step turns a parameter step into units of x, so this moves the target by about 0.08.
    // The position tolerance below is 0.02, so a camera that stayed at x = 300 would fail.
    t.x += 200 * step * 0.004f;
    exec_path_camera(&W(), p, &t);
    EXPECT_EQ(W().fCurrentPointOnPath, stored);
    EXPECT_NEAR(W().vecPosition.x, t.x, 2e-2f);
    // 5 % of the step is.
    t.x += 200 * step * 0.05f;
    exec_path_camera(&W(), p, &t);
    EXPECT_NEAR(W().fCurrentPointOnPath, (t.x - 200) / 200, 1e-4f);
    // Far beyond the step the search stays within it.
    t.x = 600;
    const float before = W().fCurrentPointOnPath;
    exec_path_camera(&W(), p, &t);
    EXPECT_NEAR(W().fCurrentPointOnPath, before + step, 1e-4f);
}

// The first update places the camera at target plus offset exactly; the second moves position and
// look-at point by half of the remaining way. A target going from x = 10 to 110 therefore gives 60
// for both, and the offset between them is kept.
TEST_F(CameraTypes, FollowCamera) {
    CameraRecord r = Any(MAP_CAMERA_TYPE_FOLLOW);
    r.param.vecFollowOffset = V(0, -100, -200, 0);
    r.param.fAgility = 50;
    const CameraParameter* p = Use(r, true);
    zuFVec t = V(10, 0, 0);
    exec_follow_camera(&W(), p, &t);
    EXPECT_VEC_NEAR(W().vecPosition, V(10, -100, -200), 0.0f);
    EXPECT_VEC_NEAR(W().vecTarget, t, 0.0f);
    Same();
    t = V(110, 0, 0);
    exec_follow_camera(&W(), p, &t);
    EXPECT_VEC_NEAR(W().vecPosition, V(60, -100, -200), 1e-4f);
    EXPECT_VEC_NEAR(W().vecTarget, V(60, 0, 0), 1e-4f);
}

// Covers two ways of holding a distance on a path: measured from the target itself, and, with an
// angle limit, measured along the path from the point nearest to the target.
TEST_F(CameraTypes, FollowPathCamerasKeepTheirDistance) {
    // Path x = -300 + 600 t at z = -300; the target at (-300, 0, 0) sees the
    // middle 424 away, above the maximum 400: the camera finds the point
    // 400 away.
    CameraRecord r = Any(MAP_CAMERA_TYPE_FOLLOW_PATH);
    r.path = mk::CameraLine(-900, 900, 0, -300, 4);
    r.param.fminDistanceToChara = 50;
    r.param.fmaxDistanceToChara = 400;
    const CameraParameter* p = Use(r, true);
    const zuFVec t = V(-300, 0, 0);
    exec_follow_path_camera(&W(), p, &t);
    // The point follows from the right triangle: sqrt(400² - 300²) = 264.6 along x, so x = -35.4
    // and the parameter is 264.6 / 600 = 0.441. The mirrored solution at x = -564.6 lies off the
    // curve, which leaves one answer.
    EXPECT_NEAR(mapcam::Dist(W().vecPosition, t), 400.0f, 0.05f);
    EXPECT_NEAR(W().vecPosition.z, -300.0f, 1e-3f);
    EXPECT_NEAR(W().fCurrentPointOnPath, (W().vecPosition.x + 300) / 600, 1e-4f);

    // With an angle limit: the first update starts the minimum distance
    // before the nearest point (60 / 600 of the path) and keeps 60 from it.
    CameraRecord al = Any(MAP_CAMERA_TYPE_FOLLOW_PATH_AL);
    al.path = mk::CameraLine(-900, 900, 0, -300, 4);
    al.param.fminDistanceToChara = 60;
    al.param.fmaxDistanceToChara = 600;
    // The old record has to be unbound here, since the next Use frees its bytes.
    gMapCameraRelease();
    p = Use(al, true);
    const zuFVec t2 = V(0, 0, 0);
    W().fCurrentPointOnPath = 0.9f;   // not the same camera: searched afresh
    exec_follow_path_camera_al(&W(), p, &t2);
    // The nearest point to the origin is x = 0 at parameter 0.5; going back 60 / 600 = 0.1 gives
    // parameter 0.4 and x = -60. The straight distance to the target is about 306, so the 60 is
    // not measured from the target.
    EXPECT_VEC_NEAR(W().vecPosition, V(-60, 0, -300), 0.05f);
    EXPECT_NEAR(W().fCurrentPointOnPath, 0.4f, 1e-3f);
    EXPECT_VEC_NEAR(W().vecTarget, t2, 0.0f);
}

// Presets 0 to 3 make a free camera, and those from 4 on a follow camera whose offset is derived
// from a pitch and the maximum distance.
TEST_F(CameraTypes, Presets) {
    for (int preset = 0; preset < MAP_CAMERA_FREE_PRESET_NUM; preset++) {
        SCOPED_TRACE(preset);
        gMapCameraSetFreeCameraParameters(preset);
        const CameraParameter& f = Manager.FreeCameraWork;
        EXPECT_EQ(f.typeCamera, preset < 4 ? MAP_CAMERA_TYPE_FREE : MAP_CAMERA_TYPE_FOLLOW);
        EXPECT_EQ(f.iPriority, 1);
        EXPECT_EQ(f.bChangeQuick, 1);
        EXPECT_EQ(f.fdegRoll, 0.0f);
        EXPECT_EQ(f.fminDistanceToChara, 5.0f);
        if (preset >= 4) {
            // Presets 5 and 7 share the 60 degrees. Up is negative y here, so both offset
            // components are negative: the camera hangs above the target and back along z.
            const float pitch = (preset == 4 ? 10 : preset == 6 ? 5 : 60) * kDeg;
            EXPECT_NEAR(f.vecFollowOffset.y, -std::sin(pitch) * f.fmaxDistanceToChara, 1e-2f);
            EXPECT_NEAR(f.vecFollowOffset.z, -std::cos(pitch) * f.fmaxDistanceToChara, 1e-2f);
            // The 8 degrees come from preset 3, which the loop sets just before 4. Running the
            // follow presets in another order could leave a different limit here.
            EXPECT_NEAR(f.fminLimitPitch, 8 * kDeg, 1e-6f) << "follow presets keep the pitch limits";
        }
    }
    gMapCameraSetFreeCameraParameters(3);
    EXPECT_NEAR(Manager.FreeCameraWork.fminLimitPitch, 8 * kDeg, 1e-6f);
    gMapCameraSetFreeCameraParameters(0);
    // A reference into the Manager, so the checks after the call with preset 8 read the live
    // values and show that preset 0's 250 is still in place.
    const CameraParameter& f = Manager.FreeCameraWork;
    EXPECT_EQ(f.bFog, 1);
    EXPECT_EQ(f.ftblFogColor.w, 0.2f);
    EXPECT_EQ(f.fmaxDistanceToChara, 250.0f);
    EXPECT_NEAR(f.fmaxLimitPitch, kPi / 3, 1e-6f);
    gMapCameraSetFreeCameraParameters(8);
    EXPECT_EQ(f.fmaxDistanceToChara, 250.0f) << "no preset 8";
}

// Feeds one frame of the scripted stick to analyze_pad_r and compares the turn. Direction 0 is up
// and raises the pitch, pi/2 is right and lowers the yaw, and a diagonal splits by sine and
// cosine.
TEST_F(CameraTypes, StickTurnsTheFreeCamera) {
    const float g = kPi / 2 * mapcam::kFrame;   // full deflection, one frame
    const struct {
        const char* what;
        float power, dir;
        bool reverse_lr, reverse_ud, fps;
        // Past the dead zone the power is used as it is, so 0.2 gives 0.2 * g and not a value
        // rescaled from the edge. In first person each component is squared: 0.7071² = 0.5. Its
        // yaw is already reversed, and the left-right setting does not flip it back.
        float pitch, yaw;   // changes
    } cases[] = {
        {"dead zone", 0.1f, kPi / 2, false, false, false, 0, 0},
        {"just past it", 0.2f, kPi / 2, false, false, false, 0, -0.2f * g},
        {"right", 1, kPi / 2, false, false, false, 0, -g},
        {"up", 1, 0, false, false, false, g, 0},
        {"reversed both", 1, kPi / 4, true, true, false, -g * 0.70710677f, g * 0.70710677f},
        {"first person: squared, yaw reversed", 1, kPi / 4, false, false, true, g * 0.5f, g * 0.5f},
        {"first person reversed: reversed once", 1, kPi / 4, true, false, true, g * 0.5f, g * 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.stick_power = c.power;
        rec.stick_dir = c.dir;
        gMapCameraReverseLeftRight(c.reverse_lr);
        gMapCameraReverseUpDown(c.reverse_ud);
        Manager.enable_fps_mode = c.fps;
        float pitch = 0, yaw = 0;
        analyze_pad_r(&pitch, &yaw);
        EXPECT_NEAR(pitch, c.pitch, 1e-6f);
        EXPECT_NEAR(yaw, c.yaw, 1e-6f);
    }
}

// Checks the orbit position and the pitch clamp on a first update, then the wrap of the yaw on a
// following one.
TEST_F(CameraTypes, FreeCameraOrbitsAndWraps) {
    CameraRecord r = Any(MAP_CAMERA_TYPE_FREE);
    r.param.fmaxDistanceToChara = 300;
    r.param.fminLimitPitch = -0.5f;
    r.param.fmaxLimitPitch = 1.0f;
    const CameraParameter* p = Use(r, true);
    const zuFVec t = V(0, 0, 0);
    W().radYaw = kPi / 2;
    W().radPitch = 2.0f;
    exec_free_camera1(&W(), p, &t);
    EXPECT_EQ(W().radPitch, 1.0f) << "clamped";
    // The distance of 300 is split by the clamped pitch into 162.1 across and 252.4 up. A yaw of
    // pi/2 puts the whole horizontal part on x.
    EXPECT_VEC_NEAR(W().vecPosition, V(300 * std::cos(1.0f), -300 * std::sin(1.0f), 0), 1e-3f);
    EXPECT_VEC_NEAR(PreCameraWork.vecTarget, t, 0.0f);

    // Yaw crossing pi comes out on the negative side in the same frame.
    Same();
    // With the previous target equal to the current one the target has not moved, so the yaw
    // changes by the stick alone.
    PreCameraWork.vecTarget = t;
    W().radYaw = kPi - 0.01f;
    rec.stick_power = 1;
    rec.stick_dir = -kPi / 2;
    exec_free_camera1(&W(), p, &t);
    // pi - 0.01 plus a step of 0.0524 is 3.184; taking off 2 pi gives -3.099.
    EXPECT_NEAR(W().radYaw, -kPi - 0.01f + kPi / 2 * mapcam::kFrame, 1e-5f);
    EXPECT_LT(W().radYaw, 0.0f);
}

TEST_F(CameraTypes, AutomaticYawOnlyForRealMoves) {
    CameraRecord r = Any(MAP_CAMERA_TYPE_FREE);
    r.param.fSpeed = 500;
    r.param.fmaxDistanceToChara = 250;
    const CameraParameter* p = Use(r, false);
    const zuFVec cam = V(0, 0, -250);   // behind the target
    const zuFVec pre = V(0, 0, 0);
    const struct {
        float moved;
        bool turns;
    } cases[] = {{2.5f, false}, {2.6f, true}, {20.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        float yaw = 0;
        const zuFVec t = V(c.moved, 0, 0);   // across the line of sight
        free_camera_yaw_correction(&yaw, p, &t, &pre, &cam);
        if (c.turns) EXPECT_NE(yaw, 0.0f);
        else EXPECT_EQ(yaw, 0.0f);
    }
    // A move straight up or down has no side: no turn.
    float yaw = 0;
    // The movement has no horizontal part, so there is no left or right to turn to, although its
    // length of 50 is far above the limit.
    const zuFVec up = V(0, -50, 0);
    free_camera_yaw_correction(&yaw, p, &up, &pre, &cam);
    EXPECT_EQ(yaw, 0.0f);
}

TEST_F(CameraTypes, PendingCorrectionsFeedInAQuarterTurnPerSecond) {
    CameraRecord r = Any(MAP_CAMERA_TYPE_FREE);
    const CameraParameter* p = Use(r, false);
    const zuFVec t = V(0, 0, 0);
    PreCameraWork.vecTarget = t;
    const float step = kPi / 2 * mapcam::kFrame;
    W().radYaw = 0;
    W().radPitch = 0;
    W().addYawTarget = 0.2f;
    // Smaller than one step, so it is used up whole in this frame; taking a full step would
    // overshoot and leave a remainder of the other sign.
    W().addPitchTarget = -step * 0.5f;
    exec_free_camera1(&W(), p, &t);
    EXPECT_NEAR(W().radYaw, step, 1e-6f);
    EXPECT_NEAR(W().addYawTarget, 0.2f - step, 1e-6f);
    EXPECT_NEAR(W().radPitch, -step * 0.5f, 1e-6f);
    EXPECT_EQ(W().addPitchTarget, 0.0f);
}

// Follows a blocked orbit from the collision answer through the trace to the pending corrections,
// and checks what is left of them after the same frame has already used one step.
TEST_F(CameraTypes, BlockedOrbitTracesAroundTheObstacle) {
    CameraRecord r = Any(MAP_CAMERA_TYPE_FREE);
    r.param.fmaxDistanceToChara = 300;
    const CameraParameter* p = Use(r, false);
    const zuFVec t = V(0, 0, 0);
    // Every orbit position is blocked 100 from the target.
    rec.correct = [](const zuFVec* target, zuFVec* pos) {
        // The distance is taken before the scaling, as the loop changes the position it depends
        // on. Multiplying the coordinates shortens the distance just because the target is the
        // origin.
        const float d = mapcam::Dist(*target, *pos);
        for (float* v : {&pos->x, &pos->y, &pos->z}) *v *= 100.0f / d;
        return 1;
    };
    const struct {
        const char* what;
        // A traced yaw of 0.1 becomes 0.2 and a traced pitch of 0.01 becomes 0.04. In the second
        // case the pending -0.3 has the opposite sign to the trace and wins, which keeps the
        // camera from swinging back and forth.
        float previous_yaw_correction, traced_yaw;
        bool traced;
        float want_add_yaw, want_add_pitch;
    } cases[] = {
        // Doubled and quadrupled, then fed in by one frame's step.
        {"traced", 0.0f, 0.1f, true, 0.2f, 0.04f},
        // Against the correction already under way: keep it, drop the pitch.
        {"traced the other way", -0.3f, 0.1f, true, -0.3f, 0.0f},
        {"not traced", 0.0f, 0.0f, false, 0.0f, 0.0f},
    };
    const float step = kPi / 2 * mapcam::kFrame;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The update writes to these fields, so they are set again for each case; otherwise a case
        // would start from the angles and corrections of the one before.
        PreCameraWork.vecTarget = t;
        W().vecPosition = V(0, 0, -300);
        W().vecTarget = t;
        W().radYaw = W().radPitch = 0;
        W().addYawTarget = c.previous_yaw_correction;
        W().addPitchTarget = 0;
        // Holds c by reference, so it is good for this round of the loop only. When it answers 0
        // it leaves the three outputs untouched.
        rec.trace = [&c](const zuFVec*, const zuFVec*, zuFVec* via, float* pitch, float* yaw) {
            if (!c.traced) return 0;
            *via = V(100, 0, 0);
            *pitch = 0.01f;
            *yaw = c.traced_yaw;
            return 1;
        };
        rec.trace_calls = 0;
        exec_free_camera2(&W(), p, &t);
        EXPECT_EQ(rec.trace_calls, 1);
        // Limits the correction to one step and keeps its sign: 0.2 uses 0.0524, -0.3 uses
        // -0.0524, and the pitch of 0.04 fits in one step and is used up.
        const float consumed_yaw = std::fabs(c.want_add_yaw) > step ? std::copysign(step, c.want_add_yaw) : c.want_add_yaw;
        const float consumed_pitch = std::fabs(c.want_add_pitch) > step ? std::copysign(step, c.want_add_pitch)
                                                                          : c.want_add_pitch;
        EXPECT_NEAR(W().addYawTarget, c.want_add_yaw - consumed_yaw, 1e-6f);
        EXPECT_NEAR(W().addPitchTarget, c.want_add_pitch - consumed_pitch, 1e-6f);
        EXPECT_NEAR(W().radYaw, consumed_yaw, 1e-6f);
    }
}
