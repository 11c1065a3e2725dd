// The streak renderer: its camera-distance shell, and the blocks it sends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_p_r_batch.h"
#include "src/game/efct/efct_p_r_line.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_sprpk.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tests/src/game/efct/renderers/spad_fixture.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// The clamp is called directly here, so these tests need the camera matrices but no render work or
// packet.
class LineDistance : public DrawTest {};

// A camera at (cx, 0, 0) looking along world axes.
void PlaceCamera(float cx) {
    // The two matrices have to stay inverses of each other. The first takes world points to view
    // space by subtracting the camera position, the second adds it again. With the camera at x =
    // 10, world x = 12 becomes view x = 2, and a clamped view x of 5 goes back to world x = 15.
    // Setting just one of them would leave the result shifted by cx.
    zuMat* now = CameraNowMatrix();
    zuMat* back = CameraMatrixR();
    *now = zu_unit_matrix;
    *back = zu_unit_matrix;
    now->m[3][0] = -cx;
    back->m[3][0] = cx;
}

TEST_F(LineDistance, PositionsArePulledIntoTheShellAlongTheLineOfSight) {
    const struct {
        float camera, x, minDist, maxDist, drawnX;
    } cases[] = {
        {0.0f, 2.0f, 5.0f, 50.0f, 5.0f},       // too near: out to 5
        {0.0f, 100.0f, 5.0f, 50.0f, 50.0f},    // too far: in to 50
        {0.0f, 10.0f, 5.0f, 50.0f, 10.0f},     // inside the shell: as it is
        {10.0f, 12.0f, 5.0f, 50.0f, 15.0f},    // the shell goes with the camera
        {0.0f, 0.0f, 5.0f, 50.0f, 0.0f},       // on the camera: no line of sight, kept
    };
    // The particles lie on the x axis, so the distance from the camera is |x - camera| and the
    // expected values can be read off directly. The last case has distance 0, where scaling to the
    // shell would divide by zero, so the position has to come back unchanged.
    for (const auto& c : cases) {
        PlaceCamera(c.camera);
        const zuFVec pos = {c.x, 0.0f, 0.0f, 1.0f};
        const zuFVec drawn = EfctPLineClampDistance(pos, nullptr, nullptr, c.minDist, c.maxDist);
        EXPECT_FLOAT_EQ(drawn.x, c.drawnX) << "camera " << c.camera << ", particle " << c.x;
        EXPECT_FLOAT_EQ(drawn.y, 0.0f);
        EXPECT_FLOAT_EQ(pos.x, c.x) << "the particle keeps its own position";
    }
}

TEST_F(LineDistance, LocalParticlesComeBackInTheirOwnSpace) {
    PlaceCamera(0.0f);
    // Local space shifted by (0, 0, 10): local (0, 0, -8) is world (0, 0, 2).
    zuMat l = zu_unit_matrix, inv = zu_unit_matrix;
    // Translation sits in row 3, so l adds 10 to z on the way to world space and inv takes it off
    // again. World z = 2 is nearer than 5 and moves out to z = 5, which in local space is 5 - 10 =
    // -5.
    l.m[3][2] = 10.0f;
    inv.m[3][2] = -10.0f;
    const zuFVec drawn = EfctPLineClampDistance(zuFVec{0.0f, 0.0f, -8.0f, 1.0f}, &l, &inv, 5.0f, 50.0f);
    EXPECT_FLOAT_EQ(drawn.z, -5.0f);
}

// One record with its keys in an engine-heap block.
struct LineRecord {
    // The key arrays hold one entry each, so the matching key counts in d must not go above 1.
    EfctPLineInitData d;
    EfctFloatKey width[1], length[1], minDist[1], maxDist[1];
    EfctRGBAKey color[1];
    EfctAnimKey anim[1];
    char name[8];
};

class LineRender : public SpadRenderTest {
protected:
    void SetUp() override {
        SpadRenderTest::SetUp();
        // Zeroed memory leaves the fields of the record that SetUp does not fill at 0. The tests
        // change keys through rec_ before they call Create.
        rec_ = static_cast<LineRecord*>(zuCalloc(1, sizeof(LineRecord)));
        EfctPLineInitData& d = rec_->d;
        rec_->width[0] = {0, 0.0f, 2.0f};
        rec_->length[0] = {0, 0.0f, 10.0f};
        rec_->minDist[0] = {0, 0.0f, 1.0f};
        rec_->maxDist[0] = {0, 0.0f, 1000.0f};
        rec_->color[0] = {ANIM_KEY_INTERFLAT, 0.0f, 200, 100, 50, 128};
        rec_->anim[0] = {ANIM_KEY_INTERFLAT, 0.0f, 1, 0, 0.0f, 0.0f};
        std::strcpy(rec_->name, "rain");
        d.outWidthKey.set(rec_->width);
        d.lengthKey.set(rec_->length);
        d.minDistKey.set(rec_->minDist);
        d.maxDistKey.set(rec_->maxDist);
        d.colorKey.set(rec_->color);
        d.animNoKey.set(rec_->anim);
        // The counts belong to the pointers set above. A count of 0 means the key is missing,
        // whatever the pointer holds.
        d.outWidthKeyNums = d.lengthKeyNums = d.minDistKeyNums = d.maxDistKeyNums = d.colorKeyNums = 1;
        d.animNoKeyNums = 1;
        d.texDataName.set(rec_->name);
        init_.type = EFCT_P_LINE;
        init_.renderInitData.set(&d);
    }
    // The render work goes first because it was set up from init_, which points into the record.
    // The record is freed after that, and the base fixture closes down last.
    void TearDown() override {
        EfctParticleRenderWorkDestroy(&rw_);
        zuFree(rec_);
        SpadRenderTest::TearDown();
    }
    // No frame is passed, and the renderer still has to get its renderFunc. The 16 slots are more
    // than the three particles that the largest list here uses.
    void Create() { EfctParticleRenderWorkInit(&rw_, &init_, nullptr, 16); }
    // The screen offset of a view offset (dx, dy) at depth z.
    static float ExpectedX(float dx, float z) { return zuGetViewScreenMatrix24()->d[0][0] * dx / z; }
    static float ExpectedY(float dy, float z) { return zuGetViewScreenMatrix24()->d[0][1] * dy / z; }

    LineRecord* rec_ = nullptr;
    EfctParticleRenderInitData init_{};
    EfctParticleRenderWork rw_{};
};

TEST_F(LineRender, AStreakIsANearTriangleAndAFarStripOf176And272Bytes) {
    sceVif1Packet pk;
    ASSERT_TRUE(EfctPLowSpadPacketOpen(&pk, "test"));
    const zuFVec o = {0.0f, 0.0f, 50.0f, 50.0f};
    const zuFVec st = {0.0f, 0.0f, 1.0f, 1.0f};
    // The streak starts at o, is 2 units wide at x = 5 and 4 units wide at its far end, x = 10.
    // The near triangle joins o to the two half points. The strip runs over the two half points
    // and three far points, five vertices and so three triangles.
    const zuFVec half[2] = {{5.0f, -1.0f, 0, 0}, {5.0f, 1.0f, 0, 0}};
    const zuFVec out[3] = {{10.0f, -2.0f, 0, 0}, {10.0f, 0.0f, 0, 0}, {10.0f, 2.0f, 0, 0}};
    // pCurrent counts 32-bit words, hence the factor 4 when the difference is compared with a size
    // in bytes.
    u_int* before = pk.pCurrent;
    DrawPLine(&pk, nullptr, &st, 0x80FFFFFFu, 0.0f, 4.0f, 10.0f, 1.0f, half, out, &o);
    EXPECT_EQ((pk.pCurrent - before) * 4, 176 + 272);
    // Far corners off the screen drop the strip and keep the triangle.
    const zuFVec far[3] = {{1e6f, -2.0f, 0, 0}, {1e6f, 0.0f, 0, 0}, {1e6f, 2.0f, 0, 0}};
    // The start is taken again because the first streak's 448 bytes are already in the packet.
    before = pk.pCurrent;
    DrawPLine(&pk, nullptr, &st, 0x80FFFFFFu, 0.0f, 4.0f, 10.0f, 1.0f, half, far, &o);
    EXPECT_EQ((pk.pCurrent - before) * 4, 176);
    SprPkExec();
}

TEST_F(LineRender, StreaksTurnWithTheParticleInTheScreenPlane) {
    Create();
    ASSERT_NE(rw_.renderFunc, nullptr);
    const float z = 50.0f;
    const struct {
        // A cRot of 402 carries the far middle from (10, 0) to (0, 10) in view offsets, a quarter
        // turn. The length of 10 comes from the length key.
        s16 cRot;
        float farX, farY;   // the far middle, view offsets
    } cases[] = {{0, 10.0f, 0.0f}, {402, 0.0f, 10.0f}};
    for (const auto& c : cases) {
        MakeList(1, z);
        parts_[0].cRot = c.cRot;
        Draw(&rw_, parts_.data());
        const auto& prims = GsRecordCurrent().prims;
        // The count is 4 in both passes of the loop, so the record must hold just the primitives
        // of the latest Draw. Otherwise prims[0] would still be the streak of the first case.
        ASSERT_EQ(Prims(), 4) << "one near triangle, three strip triangles";
        const GsVertex& tip = prims[0].v[0];
        EXPECT_NEAR(ScreenX(tip), 0.0f, 0.1f);
        EXPECT_NEAR(ScreenY(tip), 0.0f, 0.1f);
        // The strip's first triangle ends on the far middle.
        const GsVertex& mid = prims[1].v[2];
        EXPECT_NEAR(ScreenX(mid), ExpectedX(c.farX, z), 0.2f) << "cRot " << c.cRot;
        EXPECT_NEAR(ScreenY(mid), ExpectedY(c.farY, z), 0.2f) << "cRot " << c.cRot;
        EXPECT_EQ(tip.r, 200);
        EXPECT_EQ(tip.a, 128);
    }
}

TEST_F(LineRender, TheShellMovesTheDrawnPointAlongTheLineOfSight) {
    // The camera's near plane lies about 16 units out.
    rec_->minDist[0].f = 20.0f;
    // Both limits are set before Create, so the render work is built from the changed keys. A
    // minimum of 20 keeps the clamped streak beyond the near plane, where the particle at z = 2
    // would not be by itself.
    rec_->maxDist[0].f = 50.0f;
    Create();
    const struct {
        float z, drawnZ;
    } cases[] = {{2.0f, 20.0f}, {100.0f, 50.0f}, {30.0f, 30.0f}};
    for (const auto& c : cases) {
        MakeList(1, c.z);
        Draw(&rw_, parts_.data());
        ASSERT_EQ(Prims(), 4) << "at " << c.z;
        // A vertex's q is 1 / z, so its inverse gives the depth used for drawing: 2 moves out to
        // 20, 100 comes in to 50, and 30 stays.
        EXPECT_FLOAT_EQ(1.0f / GsRecordCurrent().prims[0].v[0].q, c.drawnZ) << "at " << c.z;
        EXPECT_FLOAT_EQ(parts_[0].pos.z, c.z) << "the particle keeps its place";
    }
}

TEST_F(LineRender, OneUploadPerTextureThenTheIgnoredRegister) {
    Create();
    MakeList(3, 50.0f);
    parts_[1].fadeAlpha = 0;   // not drawn, no blocks
    Draw(&rw_, parts_.data());
    // Two of the three particles are visible, with four triangles each. The two share one texture,
    // so the upload and the TEX0 write are expected once for the whole list.
    EXPECT_EQ(Prims(), 8);
    EXPECT_EQ(spad::Fake().uploads, std::vector<u32>{11}) << "object 1's texture, once";
    EXPECT_EQ(Writes(GS_TEX0_1), std::vector<uint64_t>{0x5000u + 11});
    EXPECT_EQ(GsRecordCurrent().noop_writes, 1u);
    EXPECT_EQ(Writes(GS_ZBUF_1).size(), 1u);
    // The animation past its end marks the particle.
    spad::Fake().inside = 0;
    Draw(&rw_, parts_.data());
    EXPECT_TRUE(parts_[0].flag & PARTICLE_ANIM_END);
}

}  // namespace
