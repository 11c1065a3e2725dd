// The battle camera: mode changes and their blends, the pre-effect mode, the
// cursor margin box, look-at move times, bounding planes, the forced view,
// a map without camera block and the suspend record.
#include <cmath>
#include <cstring>
#include <memory>

#include "src/game/g_map_camera.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/slg/camera/cam_fakes.h"
#include "tools/lib/mapelem_camera_builder.h"
#include "zu/sys/zu_memory.h"

using camfake::Centre;
using camfake::world;

namespace {

// Two vertical blanks at 59.94 Hz.
constexpr float kDT = 2.0f / 59.94f;

// Record n: the same direction for every mode, the eye 2500 x (n + 1) away,
// a focus extension whose distance grows with n, a box that holds the grid.
mk::CameraRecord ModeRecord(int n) {
    // The bounding box reaches 1e6 units out on each side, so its planes correct no look-at point
    // on the grid unless a test replaces them.
    mk::CameraRecord r = mk::BoxCamera(MAP_CAMERA_TYPE_FIX, {-1e6f, -1e6f, -1e6f, 1}, {1e6f, 1e6f, 1e6f, 1});
    r.param.vecTarget = {0, 0, 0, 1};
    r.param.vecPosition = {0, 300, -400, 1};
    // The distance comes out of this field as 0.2 x fSpeed x 50: 250, 500 and 750 give 2500, 5000
    // and 7500 units for modes 0, 1 and 2.
    r.param.fSpeed = 250.0f * static_cast<float>(n + 1);
    r.param.fFovy = 30.0f + 10.0f * static_cast<float>(n);
    r.param.fAgility = -20.0f;
    r.param.fDistanceTolerance = 100.0f;
    r.focus = true;
    r.focus_data.size = sizeof(FocusParameter);
    for (int i = 0; i < 4; i++) r.focus_data.table[i] = {n + 1, 1000.0f * static_cast<float>(n + 1)};
    return r;
}

// Owns a zuMalloc copy of the block's bytes and frees it on destruction. A copied HeapBlock would
// free the same pointer twice, so the fixture holds it through a unique_ptr.
struct HeapBlock {
    void* data = nullptr;
    explicit HeapBlock(const std::vector<uint8_t>& b) {
        data = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(data, b.data(), b.size());
    }
    ~HeapBlock() { zuFree(data); }
};

// Each test starts from a fresh fake world. TearDown undoes SetUp in reverse and then compares the
// allocator's block count with the one taken before the inits, so a test also fails on memory left
// behind.
class Camera : public testing::Test {
protected:
    void SetUp() override {
        world = camfake::World{};
        blocks = zuMemBlockCount();
        gSetDT(kDT);
        gMapCameraInit();
        SlgTask_Init();
        SlgCamera_Init();
    }
    void TearDown() override {
        SlgCamera_Quit();
        SlgTask_Quit();
        gMapCameraRelease();
        // The test's own block is part of the count and has to go before the comparison, but after
        // the release, which ends the binding to its memory.
        block.reset();
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    // Assigning the new block frees the one bound before, so a test that binds twice calls
    // gMapCameraRelease first.
    void Bind(std::vector<mk::CameraRecord> records = {ModeRecord(0), ModeRecord(1), ModeRecord(2)}) {
        block = std::make_unique<HeapBlock>(mk::CameraBlock(records));
        gMapCameraBindBinary(block->data);
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; i++) SlgCamera_Exec(nullptr);
    }
    // Frames until the blended mode number equals the mode (a blend ended).
    int BlendFrames() {
        // The comparison is exact: a blend has to land on the integer itself. At least one frame
        // runs, so 1 also comes back when no blend was going on; -1 means that none ended within
        // 200 frames.
        for (int n = 1; n <= 200; n++) {
            Frame();
            if (SlgCamera_GetCameraModeRate() == static_cast<float>(SlgCamera_GetCameraMode())) return n;
        }
        return -1;
    }
    // Cursor and forced cell are the same, so the margin box has nothing to catch up with and the
    // camera is settled on cell (v, h) after one frame.
    void Aim(int v, int h) {
        world.cursor = {static_cast<s8>(v), static_cast<s8>(h)};
        const SLGGRID_POS p{static_cast<s8>(v), static_cast<s8>(h)};
        SlgCamera_SetViewGridForce(&p);
        Frame();
    }
    int blocks = 0;
    std::unique_ptr<HeapBlock> block;
};

TEST_F(Camera, ModeBlendMovesTheRateAndFocusContinuously) {
    Bind();
    SlgCamera_SetViewMode(0);
    SlgCamera_SetUp();
    Frame();
    EXPECT_FLOAT_EQ(SlgCamera_GetCamera2DRate(), 1.0f);
    EXPECT_EQ(world.focus[0].second, 1000.0f);

    SlgCamera_SetCameraMode(2, 1.0f);
    float prev = 0.0f;
    int between = 0;
    for (int n = 0; n < 40 && SlgCamera_GetCameraModeRate() < 2.0f; n++) {
        Frame();
        const float rate = SlgCamera_GetCameraModeRate();
        EXPECT_GE(rate, prev);
        prev = rate;
        EXPECT_FLOAT_EQ(SlgCamera_GetCamera2DRate(), 1.0f - rate * 0.25f);
        EXPECT_FLOAT_EQ(world.model_scale, rate);
        if (rate > 0.0f && rate < 2.0f) {
            between++;
            // Focus between the two integer modes around the rate.
            const int lo = static_cast<int>(rate);
            const float f = rate - static_cast<float>(lo);
            // At a rate of 1.25, lo is 1 and f is 0.25: 2000 x 0.75 + 3000 x 0.25 = 2250.
            EXPECT_NEAR(world.focus[3].second, 1000.0f * (lo + 1) * (1 - f) + 1000.0f * (lo + 2) * f, 0.5f);
        }
    }
    EXPECT_GT(between, 20);
    EXPECT_FLOAT_EQ(SlgCamera_GetCameraModeRate(), 2.0f);
    EXPECT_FLOAT_EQ(SlgCamera_GetCamera2DRate(), 0.5f);
    EXPECT_FLOAT_EQ(SlgCamera_GetDistance(), 0.2f * 750.0f * 50.0f);
}

// The restore time depends on how many modes the way back spans: half a second from 0 to 1, a full
// second from 2 to 0. Each zero-time effect change is run out with BlendFrames first, so the
// frames counted are the restore's own.
TEST_F(Camera, PreEffectModeAndItsRestoreTimes) {
    Bind();
    SlgCamera_SetViewMode(1);
    SlgCamera_SetUp();
    // Two effects in a row: the first pre-effect mode is kept.
    SlgCamera_SetCameraModeFromEfct(2, 0.0f);
    BlendFrames();
    SlgCamera_SetCameraModeFromEfct(0, 0.0f);
    BlendFrames();
    SlgCamera_RestorePreEfctCameraMode();
    EXPECT_EQ(SlgCamera_GetCameraMode(), 1);
    const int one_step = BlendFrames();

    SlgCamera_SetViewMode(0);
    SlgCamera_SetCameraModeFromEfct(2, 0.0f);
    BlendFrames();
    SlgCamera_RestorePreEfctCameraMode();
    EXPECT_EQ(SlgCamera_GetCameraMode(), 0);
    const int two_steps = BlendFrames();
    // 0.5 s and 1.0 s at 1/29.97 s a frame, plus the frame that loads the end.
    EXPECT_EQ(one_step, 16);
    EXPECT_EQ(two_steps, 31);

    // Nothing is left to restore.
    SlgCamera_RestorePreEfctCameraMode();
    EXPECT_EQ(SlgCamera_GetCameraMode(), 0);
}

TEST_F(Camera, SameModeStartsNoBlendButDropsAReservedRestore) {
    Bind();
    SlgCamera_SetViewMode(1);
    SlgCamera_SetUp();
    SlgCamera_SetCameraModeFromEfct(2, 0.0f);
    BlendFrames();
    SlgCamera_ReserveRestorePreEfctCameraMode();
    // Mode 2 is already in force, so the five seconds have no effect. The reservation goes, but
    // the kept mode 1 survives: the second reservation below still brings it back.
    SlgCamera_SetCameraMode(2, 5.0f);
    Frame();
    EXPECT_FLOAT_EQ(SlgCamera_GetCameraModeRate(), 2.0f) << "no blend for the mode in force";
    const SLGGRID_POS cell{3, 3};
    SlgCamera_SetViewGrid(&cell);
    EXPECT_EQ(SlgCamera_GetCameraMode(), 2) << "the reservation was dropped";

    // A reservation is carried out by the next target.
    SlgCamera_ReserveRestorePreEfctCameraMode();
    SlgCamera_SetViewGrid(&cell);
    EXPECT_EQ(SlgCamera_GetCameraMode(), 1);
}

TEST_F(Camera, PlayerCyclesModesOnlyOutsideABlend) {
    Bind();
    SlgCamera_SetViewMode(0);
    SlgCamera_SetUp();
    SlgCamera_SetCameraModeFromEfct(1, 1.0f);
    Frame();
    world.push_camera_button = 1;
    Frame(3);
    EXPECT_EQ(SlgCamera_GetCameraMode(), 1) << "refused while the blend runs";
    // Released before the blend ends, since a button still down could cycle the mode inside
    // BlendFrames.
    world.push_camera_button = 0;
    BlendFrames();
    world.push_camera_button = 1;
    Frame();
    world.push_camera_button = 0;
    EXPECT_EQ(SlgCamera_GetCameraMode(), 2);
    // The player's change forgets the effect's mode.
    BlendFrames();
    SlgCamera_RestorePreEfctCameraMode();
    EXPECT_EQ(SlgCamera_GetCameraMode(), 2);

    SlgCamera_SetUserMode(0);
    world.push_camera_button = 1;
    Frame();
    EXPECT_EQ(SlgCamera_GetCameraMode(), 2) << "not in user mode";
}

TEST_F(Camera, CursorMarginBoxByMode) {
    Bind();
    struct Case {
        // dv and dh shift the cursor from the look-at cell (10, 10); v and h are the cell expected
        // afterwards. The camera moves just far enough to bring the cursor back to the edge of the
        // box. In mode 2, with two cells of margin, -4 and -2 put the cursor on (6, 8): v goes to
        // 6 + 2 = 8 and h stays at 10.
        int mode, dv, dh, v, h;
    };
    const Case cases[] = {
        {0, 1, 0, 10, 10}, {0, 2, 0, 11, 10}, {0, -2, 3, 9, 12}, {1, 0, -1, 10, 10},
        {2, 2, 0, 10, 10}, {2, 0, 3, 10, 11}, {2, -4, -2, 8, 10},
    };
    for (const Case& c : cases) {
        SlgCamera_SetViewMode(static_cast<short>(c.mode));
        Aim(10, 10);
        world.cursor = {static_cast<s8>(10 + c.dv), static_cast<s8>(10 + c.dh)};
        Frame(40);
        const zuFVec want = Centre(c.v, c.h);
        EXPECT_FLOAT_EQ(world.look.x, want.x) << c.mode << " " << c.dv << " " << c.dh;
        EXPECT_FLOAT_EQ(world.look.z, want.z) << c.mode << " " << c.dv << " " << c.dh;
    }
}

TEST_F(Camera, LookAtMoveTimes) {
    Bind();
    // With the margin off, the look-at point goes to the cursor's own cell; ten cells of 100 units
    // make the 1000 below.
    SlgCamera_SetCursorMarginMode(0);
    struct Case {
        int mode, cursor_moved, frames;
    };
    // 1000 units: 0.8 s; with the cursor moving 0.08, 0.14, 0.15 s.
    const Case cases[] = {{0, 0, 24}, {0, 1, 3}, {1, 1, 5}, {2, 1, 5}};
    for (const Case& c : cases) {
        SlgCamera_SetViewMode(static_cast<short>(c.mode));
        Aim(0, 0);
        world.cursor = {0, 10};
        world.cursor_moved = c.cursor_moved;
        int n = 1;
        for (; n < 60; n++) {
            Frame();
            if (world.look.x == 1000.0f) break;
        }
        // A frame is about 0.0334 s and the count rounds up: 0.8 s makes 24 frames, 0.08 s makes 3
        // (2.4), 0.14 s and 0.15 s make 5 (4.2 and 4.5).
        EXPECT_EQ(n, c.frames) << c.mode << " " << c.cursor_moved;
        // The look-at point is now at x 1000, so the way back to (0, 0) is again 1000 units, while
        // the cursor's cell is already reached and takes no time. Here the 0.8 s holds with
        // cursor_moved set as well.
        const SLGGRID_POS far{0, 0};
        EXPECT_NEAR(SlgCamera_GetViewMoveTime(&far, c.mode), 0.8f, 1e-5f);
        EXPECT_EQ(SlgCamera_GetViewMoveTime(&world.cursor, c.mode), 0.0f);
    }
}

TEST_F(Camera, HeightFollowsTheCellExceptOverPath2) {
    Bind();
    SlgCamera_SetCursorMarginMode(0);
    Aim(0, 0);
    world.height[{0, 2}] = 200.0f;
    world.height[{0, 4}] = 200.0f;
    world.kind[{0, 4}] = SLG_MAP_TYPE_PATH2;
    world.cursor = {0, 2};
    Frame(40);
    EXPECT_FLOAT_EQ(world.look.y, 200.0f - 50.0f);
    Aim(0, 0);
    world.cursor = {0, 4};
    Frame(40);
    // The x check proves that the view did reach the cell, so the height of 0 is not that of a
    // view that stayed behind.
    EXPECT_FLOAT_EQ(world.look.x, 400.0f);
    EXPECT_FLOAT_EQ(world.look.y, 0.0f - 50.0f);
}

TEST_F(Camera, ForcedViewJumpsEvenToTheSameCell) {
    Bind();
    SlgCamera_SetUp();
    Aim(3, 4);
    // A resumed look-at point away from the cell in force.
    SlgCameraSaveData* s = SlgSavedataGetCamera();
    // Fills the record with values that the resume accepts. The look-at point is changed after
    // this call, which would overwrite an earlier change.
    SlgCamera_MakeSuspendData();
    s->g_at_pos = {900, 0, 900, 1};
    SlgCamera_ResumeData();
    Frame();
    EXPECT_FLOAT_EQ(world.look.x, 900.0f) << "the cell did not change: no move";
    const SLGGRID_POS cell{3, 4};
    SlgCamera_SetViewGridForce(&cell);
    Frame();
    EXPECT_FLOAT_EQ(world.look.x, Centre(3, 4).x);
    EXPECT_FLOAT_EQ(world.look.z, Centre(3, 4).z);
}

TEST_F(Camera, BoundingPlanesCorrectTheFirstThreeViolated) {
    std::vector<mk::CameraRecord> r = {ModeRecord(0), ModeRecord(1), ModeRecord(2)};
    // A plane (a, b, c, d) is violated where ax + by + cz + d > 0. The centre of (7, 7) lies at x
    // 700, z 700 and height 0; the first three planes pull it to x 500, z 300 and y -100, and the
    // usual drop of 50 follows. A fourth correction would give z 200.
    zuFVec* pl = r[1].param.Planes;
    pl[0] = {1, 0, 0, -500};   // x <= 500
    pl[1] = {0, 0, 1, -300};   // z <= 300
    pl[2] = {0, 1, 0, 100};    // y <= -100
    pl[3] = {0, 0, 1, -200};   // violated too, but a fourth
    pl[4] = {0, -1, 0, -1e6f};
    pl[5] = {0, -1, 0, -1e6f};
    Bind(r);
    SlgCamera_SetViewMode(1);
    Aim(7, 7);
    EXPECT_FLOAT_EQ(world.look.x, 500.0f);
    EXPECT_FLOAT_EQ(world.look.y, -100.0f - 50.0f);
    EXPECT_FLOAT_EQ(world.look.z, 300.0f);
}

TEST_F(Camera, WithoutCameraBlockTheLastValuesHold) {
    Bind({ModeRecord(0), ModeRecord(1)});   // fewer than three: no record
    SlgCamera_SetUp();
    Aim(2, 2);
    EXPECT_FLOAT_EQ(world.look.x, 200.0f);
    EXPECT_FLOAT_EQ(SlgCamera_GetDistance(), 0.0f);

    gMapCameraRelease();
    Bind();
    SlgCamera_SetUp();
    // SetUp has read the records by now. After the release a jump still moves the look-at point,
    // while the eye keeps the 5000 units of mode 1.
    gMapCameraRelease();
    Aim(5, 1);
    EXPECT_FLOAT_EQ(world.look.x, 100.0f);
    EXPECT_FLOAT_EQ(world.look.z, 500.0f);
    // The look-at height is 50 below the point from which the eye's distance counts, so the 50 is
    // added back before measuring.
    const float dx = world.eye.x - world.look.x, dy = world.eye.y - (world.look.y + 50.0f),
                dz = world.eye.z - world.look.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.2f * 500.0f * 50.0f, 0.05f);
    EXPECT_EQ(SlgCamera_GetViewPitchManualMax(3000.0f), 0.0f);
}

TEST_F(Camera, SuspendRecordRoundTripAndRefusals) {
    Bind();
    SlgCamera_SetViewMode(2);
    SlgCamera_SetCameraMode(0, 0.0f);   // old mode 2
    Aim(6, 9);
    SlgCamera_SetViewPitch(0.3f);
    SlgCamera_MakeSuspendData();
    SlgCameraSaveData saved = *SlgSavedataGetCamera();
    EXPECT_EQ(saved.mode, 0);
    EXPECT_EQ(saved.old_mode, 2);
    EXPECT_EQ(saved.gpos_cursor.v, 6);
    EXPECT_EQ(saved.gpos_cursor.h, 9);
    EXPECT_FLOAT_EQ(saved.pitch, 0.3f);
    EXPECT_FLOAT_EQ(saved.g_at_pos.x, 900.0f);

    // Quit and Init come between saving and resuming, so that the values read back have to come
    // from the record.
    SlgCamera_Quit();
    SlgCamera_Init();
    SlgCamera_ResumeData();
    EXPECT_EQ(SlgCamera_GetCameraMode(), 0);
    EXPECT_FLOAT_EQ(SlgCamera_GetViewPitch(), 0.3f);
    SlgCamera_RestoreOldCameraMode(0.0f);
    EXPECT_EQ(SlgCamera_GetCameraMode(), 2);

    // A stored mode outside the table leaves the mode; the rest is read.
    SlgCameraSaveData* s = SlgSavedataGetCamera();
    *s = saved;
    // The table holds modes 0 to 2. A bad old mode refuses the whole record, but a bad mode is
    // skipped and the pitch still changes from 0.3 to 0.1.
    s->mode = 7;
    s->pitch = 0.1f;
    SlgCamera_ResumeData();
    EXPECT_EQ(SlgCamera_GetCameraMode(), 2);
    EXPECT_FLOAT_EQ(SlgCamera_GetViewPitch(), 0.1f);

    // A cell off the grid, a bad old mode or a broken float refuse the record.
    struct Bad {
        s8 v, h;
        u_char old_mode;
        float yaw;
    };
    // Each row spoils one field and leaves the others valid, so a refusal can be put down to that
    // field.
    const Bad bad[] = {{80, 0, 1, 0.0f}, {0, -1, 1, 0.0f}, {0, 0, 3, 0.0f}, {0, 0, 1, NAN}};
    for (const Bad& b : bad) {
        *s = saved;
        s->gpos_cursor = {b.v, b.h};
        s->old_mode = b.old_mode;
        s->yaw = b.yaw;
        // The pitch tells the outcome: 0.2 would mean that the record was taken, 0.1 is the value
        // left by the resume before.
        s->pitch = 0.2f;
        SlgCamera_ResumeData();
        EXPECT_FLOAT_EQ(SlgCamera_GetViewPitch(), 0.1f) << int(b.v) << " " << int(b.h);
    }
}

TEST_F(Camera, ManualCameraAndItsLimits) {
    std::vector<mk::CameraRecord> r = {ModeRecord(0), ModeRecord(1), ModeRecord(2)};
    r[2].param.fmaxLimitPitch = 2.0f;
    Bind(r);
    SlgCamera_SetUp();
    SlgCamera_LockSwitch(0);
    const zuFVec at{100, 0, 200, 1};
    SlgCamera_SetAtPosManual(&at);
    SlgCamera_SetViewDistanceManual(1000.0f);
    Frame();
    EXPECT_FLOAT_EQ(world.model_scale, 0.0f);
    EXPECT_FLOAT_EQ(world.look.x, 100.0f);
    EXPECT_FLOAT_EQ(world.look.z, 200.0f) << "no height difference in manual frames";
    // At yaw 0 the eye lies on the +z side, 200 + 1000 = 1200. The quarter turn below puts it at x
    // 100 - 1000 = -900.
    EXPECT_NEAR(world.eye.z, 1200.0f, 1e-3f);
    SlgCamera_SetViewYawManual(static_cast<float>(M_PI) / 2.0f);
    Frame();
    EXPECT_NEAR(world.eye.x, 100.0f - 1000.0f, 1e-3f);
    EXPECT_NEAR(world.eye.z, 200.0f, 1e-3f);

    // Limits between the near (2500) and far (7500) records, by distance:
    // the base pitch of (0, 300, -400) is -atan(300 / 400).
    const float base = -std::atan2(300.0f, 400.0f);
    EXPECT_NEAR(SlgCamera_GetViewPitchManualMax(2500.0f), 1.0f - base, 1e-5f);
    // 5000 is halfway from 2500 to 7500, so the limit is halfway from 1.0 to 2.0. Subtracting the
    // base of about -0.6435 gives 1.5 + 0.6435 = 2.1435.
    EXPECT_NEAR(SlgCamera_GetViewPitchManualMax(5000.0f), 1.5f - base, 1e-5f);
    EXPECT_NEAR(SlgCamera_GetViewPitchManualMin(7500.0f), -0.5f - base, 1e-5f);
    EXPECT_FLOAT_EQ(SlgCamera_GetDistanceManualMax(), 7500.0f);
}

TEST_F(Camera, AngleLimitsAndOffsets) {
    Bind();
    SlgCamera_SetCursorMarginMode(0);
    Aim(0, 0);
    // Limits narrowed by the camera margin (pitch -0.5..1.0, yaw -20..20 degrees).
    SlgCamera_SetViewPitch(5.0f);
    // The margin is 0.05 radians: 1.0 - 0.05 here, and for the yaw 0.05 x 57.2958 = 2.86479
    // degrees, so -20 becomes about -17.135 degrees or -0.2991 radians.
    EXPECT_FLOAT_EQ(SlgCamera_GetViewPitch(), 0.95f);
    SlgCamera_SetViewYaw(-1.0f);
    EXPECT_NEAR(SlgCamera_GetViewYaw(), (-20.0f + 2.86479f) / 57.2958f, 1e-6f);
    SlgCamera_SetCameraMarginMode(0);
    SlgCamera_SetViewPitch(5.0f);
    EXPECT_FLOAT_EQ(SlgCamera_GetViewPitch(), 1.0f);
    EXPECT_FLOAT_EQ(SlgCamera_GetViewPitchMax(1), 1.0f);
    EXPECT_EQ(SlgCamera_GetViewPitchMax(3), 0.0f);

    auto eye_distance = [] {
        const float dx = world.eye.x - world.look.x, dy = world.eye.y - (world.look.y + 50.0f),
                    dz = world.eye.z - world.look.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    Frame();
    EXPECT_NEAR(eye_distance(), 5000.0f, 0.05f);
    // A distance offset brings the eye 50 units nearer per step.
    SlgCamera_SetViewDistOffsetMode(1);
    // Ten steps of 50 take 500 units off the 5000 of mode 1.
    SlgCamera_SetViewDistOffset(10.0f);
    Frame(2);
    EXPECT_NEAR(eye_distance(), 4500.0f, 0.05f);
    // A translation offset moves look-at point and eye over its time.
    SlgCamera_SetTranslationOffsetMode(1);
    const zuFVec shift{100, 0, 0, 0};
    SlgCamera_SetTranslationOffsetbyTime(&shift, 0.5f);
    // 0.5 s is about 15 frames: after 8 the shift is partway, and after 17 it is complete.
    Frame(8);
    EXPECT_GT(world.look.x, 0.0f);
    EXPECT_LT(world.look.x, 100.0f);
    Frame(9);
    EXPECT_FLOAT_EQ(world.look.x, 100.0f);
    // The position offset moves only the look-at point.
    const float eye_z = world.eye.z;
    const zuFVec off{0, 0, 30, 0};
    SlgCamera_SetViewGridOffset(&off);
    SlgCamera_SetViewPosOffsetMode(1);
    Frame();
    EXPECT_FLOAT_EQ(world.look.z, 30.0f);
    EXPECT_FLOAT_EQ(world.eye.z, eye_z);
}

TEST_F(Camera, StageIntroductionTakesTheFourthRecordWhenThereIsOne) {
    std::vector<mk::CameraRecord> r = {ModeRecord(0), ModeRecord(1), ModeRecord(2)};
    // 60 differs from the 30 and 50 of the other two records, which shows that record 1 is the one
    // taken when there are three.
    r[1].param.fFovy = 60.0f;
    r[1].param.bFog = 0;
    Bind(r);
    SlgCamera_StageIntroductionInit();
    EXPECT_NEAR(world.fovy, 60.0f * static_cast<float>(M_PI) / 180.0f, 1e-6f);
    EXPECT_EQ(world.fog_power, 0);

    gMapCameraRelease();
    r.push_back(ModeRecord(0));
    r[3].param.fFovy = 90.0f;
    r[3].param.ftblFogColor = {0.5f, 0.5f, 0.5f, 0.5f};
    Bind(r);
    SlgCamera_StageIntroductionInit();
    EXPECT_NEAR(world.fovy, static_cast<float>(M_PI) / 2.0f, 1e-6f);
    EXPECT_EQ(world.fog_power, 127);
    EXPECT_EQ(world.focus_mode, 2);
}

}  // namespace
