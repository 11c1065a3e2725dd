// Event cameras: record decoding with 4-byte alignment, holds, cuts,
// interpolation, time going backwards, the end and broken scripts.
#include <cstring>

#include "src/game/g_event_camera.h"
#include "src/map3d/m3_view.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tools/lib/camera_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

using Key = mk::CameraScriptBuilder::Key;

// Each test plays a built script through gEventCameraExec and checks the view that results. Exec
// returns 0 while the timeline runs, and 1 at its end or without a script.
class EventCamera : public DrawTest {
protected:
    // The camera is reset before its script buffer is released, so no script is set when the
    // memory goes.
    void TearDown() override {
        gEventCameraReset();
        if (data_) zuFree(data_);
        DrawTest::TearDown();
    }
    // The script in the engine heap, as a loaded archive entry holds it.
    void Play(const mk::CameraScriptBuilder& b, int size_cut = 0) {
        // Play overwrites data_ without freeing it, so a test that plays again must reset the
        // camera and free the old buffer first. size_cut shortens only the size passed on; the
        // whole script is still copied.
        std::vector<uint8_t> bytes = b.Bytes();
        size_ = static_cast<int>(bytes.size()) - size_cut;
        data_ = zuMalloc(static_cast<int>(bytes.size()));
        std::memcpy(data_, bytes.data(), bytes.size());
        gEventCameraSet(data_, size_);
    }
    // Only the position is flagged as present, so the look-at point and the screen distance carry
    // over from earlier keys.
    static Key Pos(float x) {
        Key k;
        k.has_pos = true;
        k.pos[0] = x;
        return k;
    }
    // Reads the view's own camera, not the event camera's state, so a test sees what Exec really
    // wrote.
    static float CamX() { return CameraCenter()->x; }

    void* data_ = nullptr;
    int size_ = 0;
};

// Looking along +z from the origin, screen 500.
Key Opening(float x = 0) { return mk::CameraScriptBuilder::Full(x, 0, 0, x, 0, 100, 500); }

TEST_F(EventCamera, PositionFloatsStartOnTheNextMultipleOfFour) {
    mk::CameraScriptBuilder b(3);
    b.AddKey(Opening());
    b.AddKey(Pos(10));   // flag 0x0002: two bytes of flag, two of padding, then the floats
    b.AddKey(Pos(20));
    std::vector<uint8_t> bytes = b.Bytes();
    // Header 8; first record 2 + 2 (screen) + 28 = 32; second at 40: flag, pad, floats at 44.
    float x;
    std::memcpy(&x, &bytes[44], 4);
    EXPECT_EQ(x, 10.0f);
    Play(b);
    EXPECT_EQ(gEventCameraExec(1.0f), 0);
    EXPECT_FLOAT_EQ(CamX(), 10.0f);
    EXPECT_FLOAT_EQ(LookCenter()->z, 100.0f) << "the look-at point keeps its value";
    EXPECT_FLOAT_EQ(zu_scene_global_work.current->projection, 500.0f);
    EXPECT_EQ(gEventCameraExec(1.5f), 0);
    EXPECT_FLOAT_EQ(CamX(), 15.0f) << "halfway between frames 1 and 2";
}

TEST_F(EventCamera, HoldRepeatsTheKeyForItsFrames) {
    mk::CameraScriptBuilder b(6);
    b.AddKey(Opening());
    b.AddKey(Pos(30));
    // Keys stand at frames 0, 1 and 5. At 4.5 the camera is halfway from the held 30 to 60, hence
    // 45.
    b.AddHold(3);   // frames 2, 3, 4 repeat frame 1
    b.AddKey(Pos(60));
    Play(b);
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) {
        gEventCameraExec(f);
        EXPECT_FLOAT_EQ(CamX(), 30.0f) << f;
    }
    gEventCameraExec(4.5f);
    EXPECT_FLOAT_EQ(CamX(), 45.0f);
}

TEST_F(EventCamera, CutsJumpInsteadOfInterpolating) {
    // The view direction of the small turn goes from (0, 0, 100) to (20, 0, 100), cosine about
    // 0.98, and interpolates. With 50 in x the cosine is about 0.89, below 0.94, and cuts. The
    // screen case steps by 60.
    struct Case {
        const char* what;
        Key second;
        bool cut;
    } cases[] = {
        {"small turn", mk::CameraScriptBuilder::Full(10, 0, 0, 10 + 20, 0, 100, 500), false},
        {"turn past cos 0.94", mk::CameraScriptBuilder::Full(10, 0, 0, 10 + 50, 0, 100, 500), true},
        {"screen step over 50", mk::CameraScriptBuilder::Full(10, 0, 0, 10, 0, 100, 560), true},
        {"flagged cut", mk::CameraScriptBuilder::Full(10, 0, 0, 10, 0, 100, 500, 0, true), true},
    };
    for (Case& c : cases) {
        gEventCameraReset();
        if (data_) zuFree(data_);
        mk::CameraScriptBuilder b(3);
        b.AddKey(Opening());
        b.AddKey(c.second);
        b.AddHold(1);
        Play(b);
        // Before a cut the camera stays on the old key, x = 0, up to the new key's frame;
        // otherwise it is halfway, at 5. The hold gives frame 1.5 a key on both sides, so both
        // kinds read 10 there.
        gEventCameraExec(0.5f);
        EXPECT_FLOAT_EQ(CamX(), c.cut ? 0.0f : 5.0f) << c.what;
        gEventCameraExec(1.5f);
        EXPECT_FLOAT_EQ(CamX(), 10.0f) << c.what;
    }
}

TEST_F(EventCamera, TimeNeverGoesBackAndTheEndHolds) {
    mk::CameraScriptBuilder b(3);
    b.AddKey(Opening());
    b.AddKey(Pos(10));
    b.AddKey(Pos(30));
    Play(b);
    EXPECT_EQ(gEventCameraExec(1.5f), 0);
    EXPECT_FLOAT_EQ(CamX(), 20.0f);
    EXPECT_EQ(gEventCameraExec(0.5f), 0);
    EXPECT_FLOAT_EQ(CamX(), 20.0f) << "an earlier position leaves the camera";
    // At the end the camera rests on the last key rather than running past it.
    EXPECT_EQ(gEventCameraExec(7.0f), 1);
    EXPECT_FLOAT_EQ(gEventCameraGet(0)->fframe, 3.0f);
    EXPECT_FLOAT_EQ(CamX(), 30.0f);
    // Moving the view by hand shows whether Exec still writes to it: x would return to 30 if it
    // did.
    SetCameraCenterXYZ(-1, 0, 0);
    EXPECT_EQ(gEventCameraExec(8.0f), 1);
    EXPECT_FLOAT_EQ(CamX(), -1.0f) << "an ended camera no longer moves the view";
    EXPECT_EQ(gEventCameraExecTime(1.0f), 1);
}

TEST_F(EventCamera, NoScriptAndBrokenScripts) {
    EXPECT_EQ(gEventCameraExec(1.0f), 1);
    gEventCameraSet(nullptr, 0);
    EXPECT_EQ(gEventCameraExec(1.0f), 1);

    mk::CameraScriptBuilder b(4);
    b.AddKey(Opening());
    b.AddKey(Pos(10));
    b.AddKey(Pos(20));
    b.AddKey(Pos(30));
    // Frame 3's record loses its last eight bytes, so the key at frame 2 becomes the last one and
    // the camera rests at 20.
    Play(b, 8);   // the last record runs past the entry
    EXPECT_EQ(gEventCameraExec(1.0f), 0);
    EXPECT_FLOAT_EQ(CamX(), 10.0f);
    EXPECT_EQ(gEventCameraExec(3.0f), 1) << "the timeline ends where the data ends";
    EXPECT_FLOAT_EQ(CamX(), 20.0f);

    zuFree(data_);
    data_ = zuMalloc(16);
    // Unlike the shortened script, which plays up to its last whole record, this one is refused
    // when it is set, leaving camdata null.
    const int32_t head[4] = {10, 1000, 0, 0};   // cut records far beyond the entry
    std::memcpy(data_, head, 16);
    gEventCameraSet(data_, 16);
    EXPECT_EQ(gEventCameraGet(0)->camdata, nullptr);
}

TEST_F(EventCamera, EachContextHasItsOwnCamera) {
    mk::CameraScriptBuilder b(3);
    b.AddKey(Opening());
    b.AddKey(Pos(10));
    b.AddKey(Pos(20));
    // Set and Exec act on the selected context, while gEventCameraGet takes an index and can look
    // at either.
    gSelectCameraContext(1);
    Play(b);
    gSelectCameraContext(0);
    EXPECT_EQ(gEventCameraGet(0)->camdata, nullptr);
    EXPECT_NE(gEventCameraGet(1)->camdata, nullptr);
    EXPECT_EQ(gEventCameraExec(1.0f), 1) << "context 0 has no script";
    gSelectCameraContext(1);
    EXPECT_EQ(gEventCameraExec(1.0f), 0);
    // Context 1 is reset while it is still selected, since TearDown resets with context 0
    // selected.
    gEventCameraReset();
    gSelectCameraContext(0);
}

}  // namespace
