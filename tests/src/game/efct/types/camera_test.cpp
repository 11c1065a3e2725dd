/*
 * Drives the effect camera through its setters and checks both its work and what reaches the
 * game's camera. A setter with time 0 acts at once, and one with a longer time sets up a key that
 * EfctBasicCameraUpdate advances. EfctBasicCameraUpdateCameraFrame then writes the result to the
 * game camera, so tests that read the centre, roll or projection call it first. W() is the work of
 * the selected context, and the control flags are shared, so tests that change either mostly put
 * them back.
 */
#include <bit>
#include <cmath>

#include "src/game/efct/efct_camera_quake.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/g_camera.h"
#include "src/map3d/m3_view.h"
#include "tests/src/game/efct/types/types_fixture.h"
#include "zu/scene/zu_scene.h"

using namespace efcttypes;

namespace {

// Row 3 of the matrix holds the translation, so this is the frame's position after all its parents
// are applied.
zuFVec World(EfctFrame* f) { return EfctFrameGetLTM(f)->v[3]; }

void ExpectAt(const zuFVec& got, float x, float y, float z) {
    EXPECT_NEAR(got.x, x, 1e-3f);
    EXPECT_NEAR(got.y, y, 1e-3f);
    EXPECT_NEAR(got.z, z, 1e-3f);
}

}  // namespace

// The same point is given to both moves but read differently. The camera leaves its parent, so p
// is a world position; the look-at point keeps its parent at x 10, so p is local and ends at 10+1
// = 11.
TEST_F(CameraTest, MovesAtOnceDetachOrKeepTheLookParentSpace) {
    EfctFrame* parent = EfctFrameCreate();
    zuFVec at{10.0f, 0.0f, 0.0f, 1.0f};
    EfctFrameTranslate(parent, &at);
    zuFVec zero{0.0f, 0.0f, 0.0f, 1.0f};
    EfctBasicCameraAttachCameraFrame(parent, &zero, 0.0f);
    EfctBasicCameraAttachLookFrame(parent, &zero, 0.0f);
    ASSERT_EQ(W()->cameraFrame->parent, parent);
    ASSERT_EQ(W()->lookFrame->parent, parent);

    zuFVec p{1.0f, 2.0f, 3.0f, 1.0f};
    EfctBasicCameraMoveCamera(&p, 0.0f);
    EfctBasicCameraMoveLookAt(&p, 0.0f);
    EXPECT_EQ(W()->cameraMode, EFCT_CAMERA_MODE_FIX);
    EXPECT_EQ(W()->lookAtMode, EFCT_CAMERA_MODE_FIX);
    EXPECT_EQ(W()->cameraFrame->parent, nullptr);
    ExpectAt(World(W()->cameraFrame), 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(W()->lookFrame->parent, parent);
    ExpectAt(World(W()->lookFrame), 11.0f, 2.0f, 3.0f);
    EXPECT_EQ(W()->flg & (EFCT_CAMERA_OWN_CAMERA | EFCT_CAMERA_OWN_LOOK), EFCT_CAMERA_OWN_CAMERA | EFCT_CAMERA_OWN_LOOK);

    // Switched off, the moves do nothing.
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 1);
    zuFVec q{50.0f, 0.0f, 0.0f, 1.0f};
    EfctBasicCameraMoveCamera(&q, 0.0f);
    ExpectAt(World(W()->cameraFrame), 1.0f, 2.0f, 3.0f);
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 0);

    EfctFrameDestroyAndRemoveChild(parent);
}

// The approach lasts 1 and is stepped by 0.5, so the mode must still be keyed after the first
// step. The target moves before the rest, and the camera has to arrive at 200, not at the 100
// where the approach began.
TEST_F(CameraTest, KeyedApproachEndsAttachedAtTheOffsetAndFollows) {
    EfctFrame* target = EfctFrameCreate();
    zuFVec at{100.0f, 0.0f, 0.0f, 1.0f};
    EfctFrameTranslate(target, &at);
    zuFVec diff{0.0f, 5.0f, 0.0f, 1.0f};
    EfctBasicCameraAttachCameraFrame(target, &diff, 1.0f);
    EXPECT_EQ(W()->cameraMode, EFCT_CAMERA_MODE_FRAME_KEY);
    EfctBasicCameraUpdate(0.5f);
    EXPECT_EQ(W()->cameraMode, EFCT_CAMERA_MODE_FRAME_KEY);
    // The target moves during the approach: the key is re-aimed at it.
    at.x = 200.0f;
    EfctFrameTranslate(target, &at);
    EfctBasicCameraUpdate(0.5f);
    EfctBasicCameraUpdate(0.5f);
    EXPECT_EQ(W()->cameraMode, EFCT_CAMERA_MODE_FRAME);
    EXPECT_EQ(W()->cameraFrame->parent, target);
    // The frame's own matrix holds just the offset; the target's 200 comes in through the parent.
    // That is why the later move to 300 is followed with no new key.
    ExpectAt(W()->cameraFrame->matrix.v[3], 0.0f, 5.0f, 0.0f);
    ExpectAt(World(W()->cameraFrame), 200.0f, 5.0f, 0.0f);
    at.x = 300.0f;
    EfctFrameTranslate(target, &at);
    EfctBasicCameraUpdate(0.5f);
    ExpectAt(World(W()->cameraFrame), 300.0f, 5.0f, 0.0f);

    // cameraFrame is still a child of target here, so the camera is given back before the target
    // is destroyed.
    EfctBasicCameraTransitionSystemCamera(0.0f);
    EfctFrameDestroy(target);
}

TEST_F(CameraTest, TransitionTracksTheMovingSystemCameraAndEndsFollowingIt) {
    zuFVec p{0.0f, -50.0f, 0.0f, 1.0f};
    EfctBasicCameraMoveCamera(&p, 0.0f);
    zuFVec sys{100.0f, -20.0f, 0.0f, 1.0f};
    SetCameraCenter(&sys);
    EfctBasicCameraTransitionSystemCamera(1.0f);
    EXPECT_EQ(W()->cameraMode, EFCT_CAMERA_MODE_TRANSITION);
    // Four steps of 0.25 fill the time of 1, while the system camera moves on by 10 before each,
    // from 100 to 140.
    for (int i = 0; i < 4; i++) {
        sys.x += 10.0f;
        SetCameraCenter(&sys);
        EfctBasicCameraUpdate(0.25f);
    }
    EXPECT_EQ(W()->cameraMode, EFCT_CAMERA_MODE_SYSTEM_FOLLOW);
    // Following is no longer owning: the camera keeps copying the system camera, as the jump to
    // 500 shows, but an effect does not hold it.
    EXPECT_EQ(W()->flg & EFCT_CAMERA_OWN_CAMERA, 0);
    sys.x = 500.0f;
    SetCameraCenter(&sys);
    EfctBasicCameraUpdate(0.25f);
    ExpectAt(World(W()->cameraFrame), 500.0f, -20.0f, 0.0f);

    // At once: straight to the game camera's own mode.
    EfctBasicCameraMoveCamera(&p, 0.0f);
    EfctBasicCameraTransitionSystemCamera(0.0f);
    EXPECT_EQ(W()->cameraMode, EFCT_CAMERA_MODE_SYSTEM);
    // Not owned: nothing happens.
    EfctBasicCameraTransitionSystemCamera(1.0f);
    EXPECT_EQ(W()->cameraMode, EFCT_CAMERA_MODE_SYSTEM);
}

// The rate applies to the current projection. 600 times 0.5 is 300, which is raised to 384; once
// that has been written out, a rate of 2 gives 768 and not 1200.
TEST_F(CameraTest, AngleByRateHasAFloorOf384) {
    zuSetProjection(600.0f);
    EfctBasicCameraSetAngleByRate(0.5f, 0.0f);
    EXPECT_EQ(W()->angle, 384.0f);
    EXPECT_EQ(W()->angleMode, EFCT_CAMERA_ANGLE_FIX);
    EfctBasicCameraUpdateCameraFrame();
    EXPECT_EQ(zu_scene_global_work.current->projection, 384.0f);
    EfctBasicCameraSetAngleByRate(2.0f, 0.0f);
    EXPECT_EQ(W()->angle, 768.0f);
}

TEST_F(CameraTest, RollIsWrittenAsXMinusPiTruncX) {
    struct Case {
        float degrees;
        float written;
    };
    // x is the angle in half turns, degrees / 180. For 200 degrees that is 1.1111, whose whole
    // part is 1, so 1.1111 - 3.1416 = -2.0305 is written. Within half a turn the whole part is 0
    // and x goes out unchanged, with its sign.
    for (const Case& c : {Case{200.0f, -2.0304815f}, Case{30.0f, 0.1666666f}, Case{-30.0f, -0.1666666f}}) {
        EfctBasicCameraSetRoll(c.degrees, 0.0f);
        EfctBasicCameraUpdateCameraFrame();
        EXPECT_NEAR(CameraRoll(), c.written, 2e-6f) << c.degrees;
        EXPECT_EQ(W()->rollMode, EFCT_CAMERA_ANGLE_FIX);
    }
}

// The saved roll has to be taken before the effect sets its own, or there would be nothing else to
// go back to.
TEST_F(CameraTest, ResetRollAtOnceWritesTheSavedRollOnceThenReleases) {
    SetCameraRoll(0.5f);
    EfctBasicCameraSetOldRoll(0);
    EfctBasicCameraSetRoll(90.0f, 0.0f);
    EfctBasicCameraResetRoll(0.0f);
    EXPECT_EQ(W()->rollMode, EFCT_CAMERA_ANGLE_ONCE);
    EfctBasicCameraUpdateCameraFrame();
    // The factor is 1/pi: the saved 0.5 is in radians and goes out in half turns, about 0.159.
    // This one write also ends the ONCE mode and gives up the roll.
    EXPECT_NEAR(CameraRoll(), 0.5f * 0.31830987f, 1e-6f);
    EXPECT_EQ(W()->rollMode, EFCT_CAMERA_ANGLE_SYSTEM);
    EXPECT_EQ(W()->flg & EFCT_CAMERA_OWN_ROLL, 0);

    // Keyed: a glide to a level roll.
    EfctBasicCameraSetRoll(90.0f, 0.0f);
    EfctBasicCameraResetRoll(1.0f);
    EXPECT_EQ(W()->rollMode, EFCT_CAMERA_ANGLE_KEY);
    // A step of 2 runs past the key's length of 1, so the end value is read. It is 0, not the
    // saved 0.5 that the reset at once goes back to.
    EfctBasicCameraUpdate(2.0f);
    EXPECT_NEAR(W()->roll, 0.0f, 1e-6f);
}

TEST_F(CameraTest, OverlayContextsRunOnlyWhileTheirOverlayIsOn) {
    EfctBasicCameraSetContext(1);
    zuFVec from{0.0f, 0.0f, 0.0f, 1.0f}, to{40.0f, 0.0f, 0.0f, 1.0f};
    EfctBasicCameraMoveCamera(&from, 0.0f);
    EfctBasicCameraMoveCamera(&to, 1.0f);
    // Kept because W() changes with the selected context, and the checks below are made with
    // context 0 selected.
    EfctBasicCameraWork* one = W();
    EfctBasicCameraSetContext(0);
    // The step is twice the length of the move, so a camera still at its start proves that the
    // context was skipped, not merely slow.
    EfctBasicCameraUpdateAll(2.0f);
    ExpectAt(World(one->cameraFrame), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(EfctBasicCameraGetContext(), 0);
    gSetOverlayCamera(1, 1);
    EfctBasicCameraUpdateAll(2.0f);
    ExpectAt(World(one->cameraFrame), 40.0f, 0.0f, 0.0f);
    // Updating all contexts has to select each in turn, so the one selected by the caller must be
    // back afterwards.
    EXPECT_EQ(EfctBasicCameraGetContext(), 0);
    gSetOverlayCamera(1, 0);
    // Out of range: context 0, the frame pipeline's context unchanged.
    gSelectCameraContext(2);
    EXPECT_EQ(EfctBasicCameraSetContext(7), 0);
    EXPECT_EQ(gGetCurrentCameraContext(), 2);
    gSelectCameraContext(0);
}

// With no effect owning the camera, neither the update nor the write may touch the centre the game
// has set.
TEST_F(CameraTest, SystemModeLeavesTheGameCameraAlone) {
    zuFVec sys{7.0f, -8.0f, 9.0f, 1.0f};
    SetCameraCenter(&sys);
    EfctBasicCameraUpdate(0.1f);
    EfctBasicCameraUpdateCameraFrame();
    ExpectAt(*CameraCenter(), 7.0f, -8.0f, 9.0f);
}

TEST_F(CameraTest, FloorClampOfTheCameraPoint) {
    EfctBasicCameraSetCameraUnder(-25.0f);
    zuFVec p{0.0f, 10.0f, 0.0f, 1.0f};
    EfctBasicCameraMoveCamera(&p, 0.0f);
    EfctBasicCameraUpdateCameraFrame();
    EXPECT_EQ(CameraCenter()->y, 10.0f);
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA_UNDER, 1);
    // Nothing but the flag has changed since the last write, so the limit is applied while
    // writing: a y of 10, greater than -25, is replaced by -25.
    EfctBasicCameraUpdateCameraFrame();
    EXPECT_EQ(CameraCenter()->y, -25.0f);
}

// ---- view fitting, floor by map, quake ----

TEST_F(CameraTest, FloorHeightByMapAndShipDecks) {
    struct Case {
        int map;
        u32 bits;
        int ship;
    };
    // Heights are compared as bits because the one for map 57 is two float steps short of -60 and
    // would pass for it in a loose comparison. Map 260 counts as a ship yet has the same -25 as
    // map 1, so neither answer can be derived from the other.
    for (const Case& c : {Case{251, std::bit_cast<u32>(-100.0f), 0}, Case{57, 0xC26FFFFEu, 1},
                          Case{140, std::bit_cast<u32>(-50.0f), 0}, Case{1, std::bit_cast<u32>(-25.0f), 0},
                          Case{260, std::bit_cast<u32>(-25.0f), 1}}) {
        rec.mapID = c.map;
        EfctBasicCameraSetCameraUnderByMapID();
        EXPECT_EQ(std::bit_cast<u32>(EfctBasicCameraGetCameraUnder()), c.bits) << c.map;
        EXPECT_EQ(EfctBasicCameraCheckShipRukei(), c.ship) << c.map;
    }
}

TEST_F(CameraTest, FittingPullsBackUntilEveryPointIsInside) {
    EfctBasicCameraStopMove();
    zuFVec c{0.0f, -100.0f, -500.0f, 1.0f}, l{0.0f, -100.0f, 0.0f, 1.0f};
    zuFVec inside[2] = {{0.0f, -100.0f, 0.0f, 1.0f}, {20.0f, -110.0f, 10.0f, 1.0f}};
    zuFVec dest{};
    EfctBasicCameraViewInCulcCameraPosMain(&dest, &c, &l, inside, 2);
    // Points already in view leave the camera exactly where it was.
    ExpectAt(dest, c.x, c.y, c.z);

    zuFVec wide[2] = {{0.0f, -100.0f, 0.0f, 1.0f}, {900.0f, -100.0f, 0.0f, 1.0f}};
    EfctBasicCameraViewInCulcCameraPosMain(&dest, &c, &l, wide, 2);
    // The camera backs away along its line to the look-at point, which here runs along z; x
    // therefore stays 0 while z falls below -500.
    EXPECT_NEAR(dest.x, 0.0f, 1e-3f);
    EXPECT_LT(dest.z, -500.0f);
    // From there the far point is inside.
    zuFVec again{};
    EfctBasicCameraViewInCulcCameraPosMain(&again, &dest, &l, wide, 2);
    EXPECT_NEAR(again.z, dest.z, 1e-2f);
}

TEST_F(CameraTest, FittingLowersHighResultsAndSurvivesDegenerateInput) {
    EfctBasicCameraStopMove();
    zuFVec c{0.0f, 0.0f, -500.0f, 1.0f}, l{0.0f, 0.0f, 0.0f, 1.0f};
    zuFVec one[1] = {{0.0f, 0.0f, 0.0f, 1.0f}};
    zuFVec dest{};
    EfctBasicCameraViewInCulcCameraPosMain(&dest, &c, &l, one, 1);
    // The single point is the look-at point itself, so no pulling back is needed and z stays. Only
    // the height changes, from 0 to one float step short of -5.
    EXPECT_EQ(std::bit_cast<u32>(dest.y), 0xC09FFFFFu);
    EXPECT_EQ(dest.z, -500.0f);

    // The camera on its look-at point, and a point behind the camera.
    zuFVec same{0.0f, -100.0f, 0.0f, 1.0f};
    // With the camera on its look-at point there is no direction to back away in, so the position
    // comes back unchanged instead of as a division by a zero length.
    EfctBasicCameraViewInCulcCameraPosMain(&dest, &same, &same, one, 1);
    ExpectAt(dest, 0.0f, -100.0f, 0.0f);
    zuFVec c2{0.0f, -100.0f, -500.0f, 1.0f}, l2{0.0f, -100.0f, 0.0f, 1.0f};
    zuFVec behind[1] = {{0.0f, -100.0f, -1000.0f, 1.0f}};
    // Backing away is not used for a point behind the camera: the result is the starting position,
    // though the point lies 500 further back.
    EfctBasicCameraViewInCulcCameraPosMain(&dest, &c2, &l2, behind, 1);
    ExpectAt(dest, 0.0f, -100.0f, -500.0f);
}

TEST_F(CameraTest, VerticalQuakeSetsFlagsAndVibrationOnly) {
    zuFVec sys{1.0f, -2.0f, 3.0f, 1.0f};
    SetCameraCenter(&sys);
    // The work stores half the amplitude, 1, and the frequency as given. The pad gets the full
    // amplitude of 2 and the frequency divided by 2 pi, which is 1.
    EfctCameraQuakeSetVerticalQuake(2.0f, 6.283185f, 0.0f);
    EXPECT_EQ(W()->quakeAmpVertical, 1.0f);
    EXPECT_EQ(W()->quakeFreqVertical, 6.283185f);
    EXPECT_EQ(W()->quakeModeFlg & 0xF, EFCT_QUAKE_VERTICAL);
    ASSERT_EQ(rec.log.size(), 1u);
    EXPECT_EQ(rec.log[0], "pad 2 1 0");
    EfctBasicCameraUpdate(0.1f);
    EfctBasicCameraUpdateCameraFrame();
    ExpectAt(*CameraCenter(), 1.0f, -2.0f, 3.0f);

    // A time above 0 adds the KEY bit. The horizontal quake sends nothing to the pad, so the log
    // stays at one entry.
    EfctCameraQuakeSetHorizontalQuake(2.0f, 3.0f, 1.0f);
    EXPECT_EQ(W()->quakeModeFlg & 0xF, EFCT_QUAKE_VERTICAL | EFCT_QUAKE_HORIZONTAL | EFCT_QUAKE_HORIZONTAL_KEY);
    EXPECT_EQ(W()->quakeMaxTimeHorizontal, 1.0f);
    EXPECT_EQ(rec.log.size(), 1u);
    EfctCameraQuakeSetVerticalQuakeAmp(4.0f, 0.5f);
    EXPECT_EQ(rec.log.back(), "pad amp 4 0.5");

    // The reset clears the mode bits and puts both rates back to their starting values, but the
    // time of the last horizontal quake stays.
    EfctCameraQuakeReset();
    EXPECT_EQ(W()->quakeModeFlg & 0xF, 0);
    EXPECT_EQ(W()->quakeAmpVerticalRate, 1.1999999f);
    EXPECT_EQ(W()->quakeAmpHorizontalRate, 1.0999999f);
    EXPECT_EQ(W()->quakeMaxTimeHorizontal, 1.0f);
}

TEST_F(CameraTest, QuakeLockBlocksSettersRatesAndReset) {
    EfctCameraQuakeSetVerticalQuake(2.0f, 1.0f, 0.0f);
    rec.log.clear();
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA_LOCK, 1);
    // A copy by value, since a pointer to the work would change along with it and hide any write.
    // The quake set before the lock gives the fields values that a reset getting through would
    // alter.
    const EfctBasicCameraWork before = *W();
    EfctCameraQuakeSetVerticalQuake(8.0f, 2.0f, 0.0f);
    EfctCameraQuakeSetVerticalQuakeAmp(8.0f, 0.0f);
    EfctCameraQuakeSetHorizontalQuake(8.0f, 2.0f, 0.0f);
    EfctCameraQuakeSetHorizontalQuakeAmp(8.0f, 0.0f);
    EfctCameraQuakeSetVerticalRate(3.0f);
    EfctCameraQuakeSetHorizontalRate(3.0f);
    EfctCameraQuakeReset();
    EXPECT_EQ(W()->quakeModeFlg, before.quakeModeFlg);
    EXPECT_EQ(W()->quakeAmpVertical, before.quakeAmpVertical);
    EXPECT_EQ(W()->quakeAmpHorizontal, before.quakeAmpHorizontal);
    EXPECT_EQ(W()->quakeAmpVerticalRate, before.quakeAmpVerticalRate);
    EXPECT_EQ(W()->quakeAmpHorizontalRate, before.quakeAmpHorizontalRate);
    EXPECT_TRUE(rec.log.empty());
    // Nor can the effect camera be switched off meanwhile.
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA, 1);
    EXPECT_EQ(EfctControlWorkCheckFlg(EFCT_CONTROL_CAMERA), 0u);
    // The camera's own initialisation resets every context's quake all the same.
    EfctBasicCameraInit();
    // W() shows one context at a time, so each is selected in turn to see that the initialisation
    // reached it in spite of the lock.
    for (int c = 0; c < EFCT_CAMERA_CONTEXT_NUMS; c++) {
        EfctBasicCameraSetContext(c);
        EXPECT_EQ(W()->quakeModeFlg & 0xF, 0) << c;
        EXPECT_EQ(W()->quakeAmpVertical, 0.0f) << c;
    }
    EfctBasicCameraSetContext(0);
    EfctControlWorkSetFlg(EFCT_CONTROL_CAMERA_LOCK, 0);
}
