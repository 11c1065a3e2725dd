/*
 * Tests the view manager, which turns camera settings into the world-to-view matrix of the scene.
 * Setters only store values; CallViewManagerVSync builds and publishes the matrices, so the tests
 * set, update, and then map points into view space to check them. The camera works in one of two
 * modes, an eye with a look target or a centre with rotation and offset, and either can follow a
 * character. The settings are kept per overlay slot, and SetM3ViewOverlayCamera picks the slot
 * that the other calls work on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/map3d/m3_func.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

class ViewManager : public testing::Test {
protected:
    void SetUp() override {
        std::memset(&scene, 0, sizeof scene);
        zuInitSceneContext(&scene);
        zuSetSceneContext(&scene);
        InitViewMan();
        InitSubMan();
    }
    void TearDown() override {
        // Deleting only marks the characters; the pass after it releases them while the scene
        // context is still set.
        SCDeleteAllCharacter();
        SCExecDeleteAll();
        zuSetSceneContext(nullptr);
    }
    // p in view space through the published world-to-view matrix.
    static zuFVec ToView(zuFVec p) {
        // Reads the published matrix, so the result reflects the last CallViewManagerVSync and not
        // setters called since.
        zuFVec v;
        zuVu0ApplyMatrixXYZ1(&v, zuGetWorldViewMatrix(), &p);
        return v;
    }
    static void LookAt(zuFVec eye, zuFVec target) {
        // The switch has to come first: going from normal to look mode computes a new eye and
        // would overwrite one set before it.
        CameraLookSwitch(1);
        SetCameraCenter(&eye);
        SetCameraLookCenter(&target);
    }
    zuScene scene;
};

TEST_F(ViewManager, LookModePutsTargetOnPlusZ) {
    LookAt({0, 0, 0, 1}, {100, 0, 0, 1});
    CallViewManagerVSync();
    zuFVec t = ToView({100, 0, 0, 1});
    EXPECT_NEAR(t.x, 0.0f, 1e-3f);
    EXPECT_NEAR(t.y, 0.0f, 1e-3f);
    EXPECT_NEAR(t.z, 100.0f, 1e-3f);

    LookAt({10, 20, 30, 1}, {10, 120, 130, 1});
    CallViewManagerVSync();
    zuFVec e = ToView({10, 20, 30, 1});
    EXPECT_NEAR(std::fabs(e.x) + std::fabs(e.y) + std::fabs(e.z), 0.0f, 1e-3f);
    t = ToView({10, 120, 130, 1});
    // The target lies (0, 100, 100) from the eye, a distance of about 141.42.
    EXPECT_NEAR(t.z, std::sqrt(20000.0f), 1e-2f);
    // The camera position is the eye.
    EXPECT_NEAR(CameraPos()->x, 10.0f, 1e-3f);
    EXPECT_NEAR(CameraPos()->y, 20.0f, 1e-3f);
    EXPECT_NEAR(CameraPos()->z, 30.0f, 1e-3f);
}

TEST_F(ViewManager, NormalModeOrbitsCentre) {
    zuFVec c{5, 0, 5, 1}, rot{0, M3_HALF_PI, 0, 0}, ofs{0, 0, -50, 0};
    SetCameraCenter(&c);
    SetGeomRot(&rot);
    SetGeomRotateOffset(&ofs);
    CallViewManagerVSync();
    // The centre sits 50 in front of the camera; turning about y by +pi/2
    // maps world +x onto view -z.
    zuFVec v = ToView(c);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.z, 50.0f, 1e-3f);
    v = ToView({15, 0, 5, 1});
    // The point is 10 further along world +x than the centre, which brings it 10 closer to the
    // camera: 50 - 10 = 40.
    EXPECT_NEAR(v.z, 40.0f, 1e-3f);
}

TEST_F(ViewManager, UnchangedUpdateTouchesNothing) {
    LookAt({0, 0, -10, 1}, {0, 0, 0, 1});
    CallViewManagerVSync();
    // A marker no camera produces here. It is written over both results, so it survives only if
    // the next update skips them.
    zuMat poison{};
    poison.m[0][0] = 42.0f;
    zuSetWorldViewMatrix(&poison);
    *CameraMatrixR() = poison;
    CallViewManagerVSync();
    EXPECT_EQ(zuGetWorldViewMatrix()->m[0][0], 42.0f);
    EXPECT_EQ(CameraMatrixR()->m[0][0], 42.0f);
    // Forces a rebuild although no setting has changed.
    NoticeChangeForView();
    CallViewManagerVSync();
    EXPECT_NE(zuGetWorldViewMatrix()->m[0][0], 42.0f);
}

TEST_F(ViewManager, SmoothingMovesATenthPerUpdate) {
    LookAt({0, 0, 0, 1}, {0, 0, 100, 1});
    CallViewManagerVSync();
    SetCameraComp(1);
    // Asking for smoothing does not switch it on at once, so the update below still jumps the full
    // way to 100.
    EXPECT_EQ(IsCameraComp(), 0);
    zuFVec eye{100, 0, 0, 1}, target{100, 0, 100, 1};
    SetCameraCenter(&eye);
    SetCameraLookCenter(&target);
    CallViewManagerVSync();  // smoothing starts one update after it is asked for
    EXPECT_EQ(IsCameraComp(), 1);
    EXPECT_NEAR(CameraPos()->x, 100.0f, 1e-3f);

    LookAt({0, 0, 0, 1}, {0, 0, 100, 1});
    CameraLookSwitch(1);
    SetCameraComp(1);
    float prev = 100.0f;
    for (int i = 0; i < 30; i++) {
        CallViewManagerVSync();
        float x = CameraPos()->x;
        // Each update covers a tenth of the distance left, so x runs 100, 90, 81 and so on towards
        // 0 without overshooting it.
        EXPECT_NEAR(x, prev * 0.9f, 1e-2f) << i;
        EXPECT_GE(x, 0.0f);
        prev = x;
    }
}

TEST_F(ViewManager, ModeSwitchConvertsOnce) {
    zuFVec c{1, 2, 3, 1}, rot{0.3f, 0.4f, 0, 0}, ofs{0, 0, -20, 0};
    SetCameraCenter(&c);
    SetGeomRot(&rot);
    SetGeomRotateOffset(&ofs);
    CallViewManagerVSync();
    // The reference for the conversion: the same view must come out of look mode after the switch.
    zuMat before = *CameraNowMatrix();
    CameraLookSwitch(1);
    EXPECT_EQ(CameraLookSwitchValue(), M3_VIEW_LOOK);
    // The eye worked out by the switch. It is put aside, replaced to see whether a second switch
    // touches it, and put back before the matrices are compared.
    zuFVec eye = *CameraCenter();
    zuFVec other{9, 9, 9, 1};
    SetCameraCenter(&other);
    CameraLookSwitch(1);  // already in look mode: the eye is not recomputed
    EXPECT_EQ(CameraCenter()->x, 9.0f);
    SetCameraCenter(&eye);
    CallViewManagerVSync();
    EXPECT_EQ(CmpMatrix(CameraNowMatrix(), &before), 0);
    CameraLookSwitch(0);
    EXPECT_EQ(CameraLookSwitchValue(), M3_VIEW_NORMAL);
}

TEST_F(ViewManager, RotationSetters) {
    zuFVec r{0.1f, 0.2f, 0.3f, 0};
    SetGeomRot(&r);
    CallViewManagerVSync();
    zuMat m = *CameraNowMatrix();
    zuFVec near{0.1f + 1e-6f, 0.2f, 0.3f - 1e-6f, 0};
    SetGeomRot(&near);
    // A change of 1e-6 counts as none: the stored angle stays exactly 0.1f and no new matrix is
    // needed.
    EXPECT_EQ(GeomRotate()->x, 0.1f);
    AddGeomRotY(0.0f);
    CallViewManagerVSync();
    EXPECT_EQ(CmpMatrix(CameraNowMatrix(), &m), 0);
    AddGeomRotY(0.1f);
    EXPECT_FLOAT_EQ(GeomRotate()->y, 0.3f);
    SetGeomRotY(0.1f);
    AddGeomRotY(0.1f);
    // Setting replaces the 0.3 reached before, so one more 0.1 gives 0.2 and not 0.4.
    EXPECT_FLOAT_EQ(GeomRotate()->y, 0.2f);
}

TEST_F(ViewManager, FollowsCharacterAndKeepsLastPosition) {
    SubCharacter* scp = SCCreateNoModelCharacter(SC_PRI_CHARA);
    ASSERT_NE(scp, nullptr);
    zuFVec eye{0, 0, -100, 1};
    LookAt(eye, {0, 0, 0, 1});
    SCSetPosXYZ(scp, 50, 0, 0);
    SetCameraLook(scp);
    // The look centre is the character's own pos, by address, so every move is followed without
    // another setter.
    EXPECT_EQ(LookCenter(), &scp->pos);
    for (float x : {50.0f, 80.0f}) {
        SCSetPosXYZ(scp, x, 10, 0);
        CallViewManagerVSync();
        zuFVec t = ToView(scp->pos);
        EXPECT_NEAR(t.x, 0.0f, 1e-3f);
        EXPECT_NEAR(t.y, 0.0f, 1e-3f);
    }
    SetCameraLook(nullptr);
    // Letting go of the character keeps its last position as a fixed target.
    EXPECT_EQ(LookCenter()->x, 80.0f);

    // A linked centre in normal mode.
    CameraLookSwitch(0);
    LinkCenterWithCharacter(scp);
    SCSetPosXYZ(scp, -7, 3, 2);
    CallViewManagerVSync();
    zuFVec v = ToView(scp->pos);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    SCSetPosXYZ(scp, 1, 1, 1);
    LinkCenterWithCharacter(nullptr);
    // The position is taken when the link is cut, not at the last update: x is 1, although the
    // view was last built with -7.
    EXPECT_EQ(GeomCenter()->x, 1.0f);
    EXPECT_EQ(LinkCharacter(), nullptr);
}

TEST_F(ViewManager, DeletedCharacterReleasedByEverySlot) {
    SubCharacter* scp = SCCreateNoModelCharacter(SC_PRI_CHARA);
    SetM3ViewOverlayCamera(1);
    LinkCenterWithCharacter(scp);
    SetM3ViewOverlayCamera(2);
    SetCameraLook(scp);
    // Slot 2 is selected here and slot 1 holds the other link, so the notice has to go through all
    // slots; a pointer left in one would be followed after the character is gone.
    NoticeDeleteCharacterForView(scp);
    EXPECT_EQ(LookCharacter(), nullptr);
    SetM3ViewOverlayCamera(1);
    EXPECT_EQ(LinkCharacter(), nullptr);
}

TEST_F(ViewManager, SlotNumbers) {
    zuFVec r{0, 1, 0, 0};
    SetM3ViewOverlayCamera(2);
    SetGeomRot(&r);
    // The numbers 3 and -1 behave like 0: they show a slot whose rotation was never set, and they
    // leave slot 2 with its value.
    for (int n : {3, -1, 0}) {
        SetM3ViewOverlayCamera(n);
        EXPECT_EQ(GeomRotate()->y, 0.0f) << n;
    }
    SetM3ViewOverlayCamera(2);
    EXPECT_EQ(GeomRotate()->y, 1.0f);
}

TEST_F(ViewManager, BillboardsAndMatrixHelpers) {
    LookAt({0, 0, -10, 1}, {0, 0, 0, 1});
    CallViewManagerVSync();
    zuMat b;
    zuFVec p{0, 0, 5, 1};
    MakeBillViewMatrix(&b, &p);
    // The point at z 5 is 15 in front of the camera at z -10. The rotation part stays that of a
    // unit matrix, so the board faces the viewer.
    EXPECT_NEAR(b.m[3][2], 15.0f, 1e-3f);
    EXPECT_EQ(b.m[0][0], 1.0f);
    zuMat a = zu_unit_matrix, c = zu_unit_matrix;
    c.m[3][0] = 5.0f;
    CopyMatrixM(&c, &a);
    // Only the rotation rows are copied; the translation already in the target is kept.
    EXPECT_EQ(c.m[3][0], 5.0f);
    // 1 means different and 0 equal, and a difference as small as 4e-6 still counts as equal.
    EXPECT_EQ(CmpMatrix(&a, &c), 1);
    c.m[3][0] = 4e-6f;
    EXPECT_EQ(CmpMatrix(&a, &c), 0);
}

}  // namespace
