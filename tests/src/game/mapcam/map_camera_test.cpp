// The map camera: binding camera blocks, the record access for the battle
// camera, selection by score and the per-frame update handed to the view.
#include "mapcam_fixture.h"
#include "src/game/g_map_camera_type.h"
#include "tools/lib/mapelem_camera_builder.h"

using mapcam::rec;
using mapcam::V;
using mk::BoxCamera;
using mk::CameraRecord;

namespace {

constexpr float kPi = 3.14159265358979f;

// A follow record over the box [lo, hi] whose score is twice the distance
// from `at` to the target.
CameraRecord Follow(float x0, float x1, zuFVec at = V(0, 0, 0), int priority = 1) {
    CameraRecord r = BoxCamera(MAP_CAMERA_TYPE_FOLLOW, V(x0, -1000, -1000), V(x1, 1000, 1000));
    r.param.vecPosition = at;
    r.param.iPriority = priority;
    r.param.vecFollowOffset = V(0, -100, -300, 0);
    return r;
}

class MapCamera : public mapcam::MapCameraTest {
protected:
    void Bind(const std::vector<CameraRecord>& records) {
        blocks.push_back(std::make_unique<mapcam::HeapBytes>(mk::CameraBlock(records)));
        gMapCameraBindBinary(blocks.back()->data);
    }
    void Target(float x, float y = 0, float z = 0) {
        const zuFVec t = V(x, y, z);
        gMapCameraSetTargetPosition(&t);
    }
    void Frame() {
        gMapCameraEvaluateAlgorithm();
        gMapCameraUpdateMatrix();
    }
    void TearDown() override {
        mapcam::MapCameraTest::TearDown();
        blocks.clear();
    }
    std::vector<std::unique_ptr<mapcam::HeapBytes>> blocks;
};

}  // namespace

TEST_F(MapCamera, RecordsOfTheSampleBlock) {
    Bind(mk::SampleCameras());
    ASSERT_EQ(gMapCameraGetContextNum(), 6);
    const int types[] = {0, 1, 3, 4, 2, 5};
    for (int i = 0; i < 6; i++) EXPECT_EQ(gMapCameraGetType(i), types[i]) << i;
    EXPECT_EQ(gMapCameraGetType(6), -1);
    EXPECT_EQ(gMapCameraGetType(-1), -1);
    EXPECT_EQ(gMapCameraGetType(MAP_CAMERA_INDEX_FREE), MAP_CAMERA_TYPE_FREE);
    EXPECT_EQ(gdMapCameraGetParameter(MAP_CAMERA_INDEX_FREE), &Manager.FreeCameraWork);
    EXPECT_EQ(gdMapCameraGetParameter(-1), nullptr);
    EXPECT_EQ(gdMapCameraGetParameter(6), nullptr) << "past the records";
    EXPECT_EQ(gdMapCameraGetBlockHeader(0), blocks[0]->data);
    EXPECT_EQ(gdMapCameraGetBlockHeader(1), nullptr);

    // Focus data: only the fixed camera has it.
    ASSERT_NE(gdMapCameraGetFocusParameter(0), nullptr);
    EXPECT_EQ(gdMapCameraGetFocusParameter(1), nullptr);
    EXPECT_EQ(gdMapCameraGetFocusParameter(MAP_CAMERA_INDEX_FREE), nullptr);
    EXPECT_EQ(gMapCameraIsExistExtendData(0, 0), 1);
    EXPECT_EQ(gMapCameraIsExistExtendData(0, 1), 0);
    EXPECT_EQ(gMapCameraIsExistExtendData(1, 0), 0);
    int num = -1;
    float distance = -1;
    gMapCameraGetFocusParameter(0, 2, &num, &distance);
    EXPECT_EQ(num, 3);
    EXPECT_EQ(distance, 1500.0f);
    gMapCameraGetFocusParameter(0, 3, nullptr, &distance);
    EXPECT_EQ(distance, 2000.0f);
    for (int level : {-1, 4}) {
        num = -1;
        gMapCameraGetFocusParameter(0, level, &num, nullptr);
        EXPECT_EQ(num, -1) << level;
    }
    gMapCameraGetFocusParameter(1, 0, &num, nullptr);
    EXPECT_EQ(num, -1);

    // A second block continues the numbering; release forgets both.
    Bind({Follow(-10, 10)});
    EXPECT_EQ(gMapCameraGetContextNum(), 7);
    EXPECT_EQ(gMapCameraGetType(6), MAP_CAMERA_TYPE_FOLLOW);
    gMapCameraRelease();
    EXPECT_EQ(gMapCameraGetContextNum(), 0);
    EXPECT_EQ(gdMapCameraGetParameter(0), nullptr);
    EXPECT_EQ(gMapCameraGetActive(), -1);
}

TEST_F(MapCamera, BlocksThatDoNotHoldTogetherAreRefused) {
    std::vector<CameraRecord> path_only = {BoxCamera(MAP_CAMERA_TYPE_PATH, V(-1, -1, -1), V(1, 1, 1))};
    path_only[0].path = mk::CameraLine(0, 100, 0, 0, 4);
    const std::vector<uint8_t> good = mk::CameraBlock(path_only);
    auto put = [](std::vector<uint8_t> b, size_t at, s32 v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    const size_t record = 16 + 16 - 16 + 16;   // head and one offset, padded
    const size_t path_at = record + 384;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"size below the header", put(good, 4, 8)},
        {"negative count", put(good, 0, -1)},
        {"offset table past the size", put(good, 0, 1000)},
        {"record past the size", put(good, 16, static_cast<s32>(good.size()) - 368)},
        {"record off a quadword", put(good, 16, 36)},
        {"path off a quadword", put(good, record + 4, 388)},
        {"path past the size", put(good, record + 4, static_cast<s32>(good.size()))},
        {"path of three vertices", put(good, path_at + 4, 3)},
        {"path longer than the block", put(good, path_at + 4, 5)},
        {"vertex count whose size wraps 32 bits", put(good, path_at + 4, 0x10000000)},
    };
    ASSERT_EQ(path_at % 16, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mapcam::HeapBytes b(c.bytes);
        gMapCameraBindBinary(b.data);
        EXPECT_EQ(gMapCameraGetContextNum(), 0) << c.what;
        gMapCameraRelease();
    }
    // Focus data flagged on the last record but not there.
    std::vector<uint8_t> follow = mk::CameraBlock({Follow(-10, 10)});
    follow[record + 16 + 364] = 1;
    {
        mapcam::HeapBytes b(follow);
        gMapCameraBindBinary(b.data);
        EXPECT_EQ(gMapCameraGetContextNum(), 0) << "focus data past the size";
    }
    mapcam::HeapBytes ok(good);
    gMapCameraBindBinary(ok.data);
    EXPECT_EQ(gMapCameraGetContextNum(), 1);
    gMapCameraRelease();

    // Sixteen blocks at most.
    for (int i = 0; i < 17; i++) Bind({Follow(-10, 10)});
    EXPECT_EQ(gMapCameraGetContextNum(), 16);
}

TEST_F(MapCamera, SelectionByScore) {
    const struct {
        const char* what;
        std::vector<CameraRecord> records;
        float x;
        int want;
    } cases[] = {
        {"equal scores: the lower index", {Follow(-100, 100, V(0, 0, 50)), Follow(-100, 100, V(0, 0, -50))}, 0, 0},
        {"the nearer one", {Follow(-100, 100, V(0, 0, 90)), Follow(-100, 100, V(0, 0, -50))}, 0, 1},
        {"priority 0 pays the penalty", {Follow(-100, 100, V(0, 0, 1), 0), Follow(-100, 100, V(0, 0, 9000))}, 0, 1},
        {"on a plane is outside", {Follow(-100, 100), Follow(50, 300, V(0, 0, 9000))}, 100, 1},
        {"just inside", {Follow(-100, 100), Follow(50, 300, V(0, 0, 9000))}, 99.9f, 0},
        {"no area: no choice", {Follow(-100, 100)}, 500, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bind(c.records);
        Target(c.x);
        gMapCameraEvaluateAlgorithm();
        EXPECT_EQ(gMapCameraGetActive(), c.want) << c.what;
        gMapCameraRelease();
        blocks.clear();
    }

    // An unknown type is reported and never chosen.
    CameraRecord unknown = Follow(-100, 100);
    unknown.param.typeCamera = 7;
    Bind({unknown, Follow(-100, 100, V(0, 0, 900))});
    Target(0);
    gMapCameraEvaluateAlgorithm();
    EXPECT_EQ(gMapCameraGetActive(), 1);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], "CameraParameter: num 0/2 type 7\n");
}

TEST_F(MapCamera, ScoresOfTheTypes) {
    // The fixed camera scores depth x (angle / half + 0.5): on its axis at
    // depth 400 that is 200, against a follow camera 150 away (300).
    CameraRecord fixed = BoxCamera(MAP_CAMERA_TYPE_FIX, V(-1000, -1000, -1000), V(1000, 1000, 1000));
    fixed.param.vecPosition = V(0, 0, -400);
    fixed.param.vecTarget = V(0, 0, 0);
    Bind({Follow(-1000, 1000, V(0, 0, 150)), fixed});
    Target(0);
    gMapCameraEvaluateAlgorithm();
    EXPECT_EQ(gMapCameraGetActive(), 1);
    gMapCameraRelease();
    blocks.clear();

    // Beyond its far plane the fixed camera does not apply.
    fixed.param.fFarPlane = 300;
    Bind({Follow(-1000, 1000, V(0, 0, 150)), fixed});
    gMapCameraEvaluateAlgorithm();
    EXPECT_EQ(gMapCameraGetActive(), 0);
    gMapCameraRelease();
    blocks.clear();

    // A path camera not yet in use scores from its nearer end; a free
    // camera by its distances (5 + 250 in preset 0's record).
    CameraRecord path = BoxCamera(MAP_CAMERA_TYPE_PATH, V(-1000, -1000, -1000), V(1000, 1000, 1000));
    path.path = mk::CameraLine(-300, 300, 0, 60, 4);   // curve from (-100, 0, 60) to (100, 0, 60)
    CameraRecord free = BoxCamera(MAP_CAMERA_TYPE_FREE, V(-1000, -1000, -1000), V(1000, 1000, 1000));
    free.param.fminDistanceToChara = 5;
    free.param.fmaxDistanceToChara = 250;
    Bind({free, path});
    Target(100, 0, 0);   // 60 from the end: 120 against 255
    gMapCameraEvaluateAlgorithm();
    EXPECT_EQ(gMapCameraGetActive(), 1);
    gMapCameraRelease();
    blocks.clear();
    Bind({free, path});
    Target(-900, 0, 0);   // 800 from the start: 1600 against 255
    gMapCameraEvaluateAlgorithm();
    EXPECT_EQ(gMapCameraGetActive(), 0);
}

TEST_F(MapCamera, SwitchesHoldAndActivation) {
    Bind({Follow(-100, 100), Follow(100, 300)});
    Target(0);
    Frame();
    ASSERT_EQ(gMapCameraGetActive(), 0);
    EXPECT_EQ(gMapCameraIsInterpolationNow(), 0) << "the first camera is placed at once";
    EXPECT_EQ(gMapCameraIsChanged(), 0);

    // The target walks into the other area: no change for 30 evaluations.
    Target(200);
    for (int i = 0; i < 30; i++) {
        Frame();
        ASSERT_EQ(gMapCameraGetActive(), 0) << i;
    }
    gMapCameraEvaluateAlgorithm();
    EXPECT_EQ(gMapCameraGetActive(), 1);
    EXPECT_EQ(gMapCameraIsChanged(), 1);
    EXPECT_EQ(gMapCameraIsInterpolationNow(), 1) << "switches between records are eased";
    EXPECT_EQ(Manager.countDisableChangeCamera, 30);

    // Back to the index in effect at the last update: nothing changes.
    gMapCameraSetActive(0);
    EXPECT_EQ(gMapCameraGetActive(), 1);
    EXPECT_EQ(CurrentCameraWork.pCameraParameter, gdMapCameraGetParameter(1));
    gMapCameraSetActive(5);
    EXPECT_EQ(gMapCameraGetActive(), 1) << "no such record";

    // A scene reset forgets the camera; the next one is placed at once.
    gMapCameraSceneReset();
    EXPECT_EQ(gMapCameraGetActive(), -1);
    gMapCameraSetActive(0);
    EXPECT_EQ(gMapCameraIsInterpolationNow(), 0);
    EXPECT_NEAR(CurrentCameraWork.fFovy, 50.0f * kPi / 180.0f, 1e-6f);
}

TEST_F(MapCamera, ForcedFreeCameraWithoutBlocks) {
    Target(0, 0, 0);
    Frame();
    EXPECT_TRUE(rec.calls.empty()) << "nothing bound, nothing forced";
    gMapCameraForceFreeType(1);
    Frame();
    EXPECT_EQ(gMapCameraGetActive(), MAP_CAMERA_INDEX_FREE);
    EXPECT_EQ(CurrentCameraWork.pCameraParameter, &Manager.FreeCameraWork);
    ASSERT_FALSE(rec.calls.empty());
    // Preset 0: 250 away at pitch 15 degrees, behind the target raised 75.
    const zuFVec t = V(0, -75, 0);
    EXPECT_NEAR(mapcam::Dist(CurrentCameraWork.vecPosition, t), 250.0f, 1e-2f);
    EXPECT_VEC_NEAR(CurrentCameraWork.vecTarget, t, 1e-5f);
}

TEST_F(MapCamera, UpdateHandsTheViewOn) {
    CameraRecord r = Follow(-1000, 1000);
    r.param.fdegRoll = 90;
    r.param.ftblFogColor = {0.5f, 0.25f, 1.0f, 0.5f};
    Bind({r});
    Target(10, 0, 0);
    gMapCameraEnableUpdate(0);
    Frame();
    EXPECT_TRUE(rec.calls.empty()) << "update off";
    gMapCameraEnableUpdate(1);
    gMapCameraUpdateMatrix();
    const std::vector<std::string> want = {
        "look 1",
        "fovy 0.87266",
        "near 10.0",
        "far 20000.0",
        "fognearfar 3000.0 15000.0",
        "fogcolor 127.50 63.75 255.00",
        "fogpower 127",
        "roll 1.57080",
        "center 10.000 -150.000 -300.000",   // target raised by 50, plus the follow offset
        "lookat 10.000 -50.000 0.000",
        "vsync",
    };
    EXPECT_EQ(rec.calls, want);

    rec.calls.clear();
    gMapCameraSetDisableFogFlag(1);
    gMapCameraUpdateMatrix();
    EXPECT_TRUE(mapcam::Calls(rec.calls, "fogcolor").empty());
    EXPECT_TRUE(mapcam::Calls(rec.calls, "fogpower").empty());
    EXPECT_EQ(mapcam::Calls(rec.calls, "fognearfar").size(), 1u);

    gMapCameraRelease();
    blocks.clear();
    rec.calls.clear();
    gMapCameraSetDisableFogFlag(0);
    r.param.bFog = 0;
    Bind({r});
    Frame();
    EXPECT_EQ(mapcam::Calls(rec.calls, "fogpower"), std::vector<std::string>{"fogpower 0"});
    EXPECT_TRUE(mapcam::Calls(rec.calls, "fogcolor").empty());
}

TEST_F(MapCamera, DistanceClamp) {
    const struct {
        const char* what;
        zuFVec offset;
        zuFVec want;   // camera position for target (0, 0, 0) raised 50
    } cases[] = {
        {"too far: pulled in to the maximum", V(0, 0, -1000, 0), V(0, -50, -600)},
        {"too near: out to the minimum, keeping its height", V(10, -20, 0, 0), V(22.36068f, -70, 0)},
        {"within: unchanged", V(0, -100, -300, 0), V(0, -150, -300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CameraRecord r = Follow(-1000, 1000);
        r.param.vecFollowOffset = c.offset;
        Bind({r});
        Target(0);
        Frame();
        EXPECT_VEC_NEAR(CurrentCameraWork.vecPosition, c.want, 1e-3f);
        EXPECT_VEC_NEAR(PreCameraWork.vecPosition, c.want, 1e-3f);
        gMapCameraRelease();
        blocks.clear();
    }
}

TEST_F(MapCamera, FirstPersonDistanceIsClampedToFive) {
    gMapCameraForceFreeType(1);
    gMapCameraForceFpsMode(1);
    Target(0);
    Frame();
    // The eye at the eye height.
    EXPECT_VEC_NEAR(CurrentCameraWork.vecPosition, V(0, -77.5f, 0), 1e-4f);
    EXPECT_NEAR(mapcam::Dist(CurrentCameraWork.vecPosition, CurrentCameraWork.vecTarget), 5.0f, 1e-4f);
    // The target runs off: the eye lags (speed 600 per second) while the
    // look-at point keeps up by a quarter, so they part; the clamp brings
    // the eye back to 5.0 on the same line.
    Target(300);
    gMapCameraUpdateMatrix();
    EXPECT_NEAR(mapcam::Dist(CurrentCameraWork.vecPosition, CurrentCameraWork.vecTarget), 5.0f, 1e-3f);
}

TEST_F(MapCamera, EasingBetweenRecords) {
    CameraRecord a = Follow(-1000, 1000), b = Follow(-1000, 1000);
    a.param.fAgility = b.param.fAgility = 100;   // the computed position is the wanted one
    a.param.vecFollowOffset = V(0, 0, -300, 0);
    b.param.vecFollowOffset = V(300, 0, 0, 0);
    b.param.fSpeed = 1000;
    b.param.fFovy = 80;
    Bind({a, b});
    Target(0, 50, 0);   // looks at the origin
    Frame();
    ASSERT_EQ(gMapCameraGetActive(), 0);

    gMapCameraSetActive(1);
    ASSERT_EQ(gMapCameraIsInterpolationNow(), 1);
    CurrentCameraWork.fFovy = 50.0f * kPi / 180.0f;   // still a's view
    rec.calls.clear();
    gMapCameraUpdateMatrix();
    // 1000 / 29.97 of the 424.26 between the two places.
    const float ratio = 1000.0f * mapcam::kFrame / std::sqrt(2.0f * 300.0f * 300.0f);
    const zuFVec shown = V(300 * ratio, 0, -300 + 300 * ratio);
    EXPECT_VEC_NEAR(PreCameraWork.vecPosition, shown, 1e-2f);
    EXPECT_VEC_NEAR(CurrentCameraWork.vecPosition, V(300, 0, 0), 1e-3f);   // the computed place stays
    EXPECT_NEAR(CurrentCameraWork.fFovy, (50.0f + 30.0f * ratio) * kPi / 180.0f, 1e-5f);
    EXPECT_NEAR(CurrentCameraWork.radYaw, std::atan2(shown.x, shown.z), 1e-4f);
    EXPECT_NEAR(CurrentCameraWork.radPitch, 0.0f, 1e-5f);
    EXPECT_EQ(gMapCameraIsInterpolationNow(), 1);

    int frames = 0;
    while (gMapCameraIsInterpolationNow() && frames < 100) {
        gMapCameraUpdateMatrix();
        frames++;
    }
    // 33.37 a frame over the 390.89 left: 11 more frames, and the 12th arrives.
    EXPECT_EQ(frames, 12);
    EXPECT_VEC_NEAR(PreCameraWork.vecPosition, V(300, 0, 0), 1e-3f);
    EXPECT_NEAR(CurrentCameraWork.fFovy, 80.0f * kPi / 180.0f, 1e-6f);

    // Zero distance ends easing at once.
    gMapCameraForceInterpolation();
    gMapCameraUpdateMatrix();
    EXPECT_EQ(gMapCameraIsInterpolationNow(), 0);
}

TEST_F(MapCamera, DebugDrawingDrawsThePaths) {
    Bind(mk::SampleCameras());
    gdMapCameraDrawAll();
    // Three path records: a start and an end sphere each.
    EXPECT_EQ(mapcam::Calls(rec.gl, "sphere").size(), 6u);
    // Strips of at most 63 vertices, each starting where the last ended.
    std::vector<std::vector<std::string>> strips;
    for (const std::string& c : rec.gl) {
        if (c.rfind("begin", 0) == 0) strips.emplace_back();
        else if (c.rfind("vertex", 0) == 0) strips.back().push_back(c);
    }
    ASSERT_EQ(strips.size(), 7u) << "paths of 6, 5 and 8 vertices sampled 20 times each: 2, 2 and 3 strips";
    size_t vertices = 0;
    for (size_t i = 0; i < strips.size(); i++) {
        EXPECT_LE(strips[i].size(), 63u);
        vertices += strips[i].size();
        if (i != 0 && i != 2 && i != 4) {
            EXPECT_EQ(strips[i].front(), strips[i - 1].back()) << i;
        }
    }
    EXPECT_NEAR(static_cast<double>(vertices), (120 + 1 + 1) + (100 + 1 + 1) + (160 + 1 + 2), 3.0);
}

TEST_F(MapCamera, FreeCameraTracesOnlyWhenMovingFarOrCorrecting) {
    gMapCameraForceFreeType(1);
    Target(0);
    Frame();   // placed: 250 away, the target still
    rec.correct = [](const zuFVec*, zuFVec*) { return 1; };   // every way blocked
    const struct {
        const char* what;
        float pending_yaw;
        float target_x;
        bool traces;
    } cases[] = {
        {"still: no tracing", 0.0f, 0.0f, false},
        {"a correction pending", 0.1f, 0.0f, true},
        {"far (250 > 0.75 x 245) and moving", 0.0f, 30.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentCameraWork.addYawTarget = c.pending_yaw;
        CurrentCameraWork.addPitchTarget = 0;
        PreCameraWork.vecPosition = V(0, -75, -250);
        PreCameraWork.vecTarget = V(0, -75, 0);
        Target(c.target_x);
        rec.trace_calls = 0;
        gMapCameraUpdateMatrix();
        EXPECT_EQ(rec.trace_calls > 0, c.traces);
    }
}
