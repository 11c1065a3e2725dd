// The projected cloud shadow: the per-frame texture and projection entry, the
// scrolling copies, and the orthographic projector.
#include "src/game/g_proj_cloud.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_model_tex.h"
#include "tests/src/game/draw/draw_fixture.h"

namespace {

class ProjCloud : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        ModelTexProjReset();
        temps = TexTmpCount();
    }
    void TearDown() override {
        gProjCloudQuit();
        EXPECT_EQ(TexTmpCount(), temps);
        DrawTest::TearDown();
    }
    int temps = 0;
};

// (s, t) of world point p through a texture matrix (row vectors).
std::pair<float, float> ST(const zuMat& m, float x, float y, float z) {
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1]};
}

TEST_F(ProjCloud, NothingHappensWithoutTheBlockOrWithProjectionOff) {
    gProjCloudMakeTexture();
    gProjCloudFreeTexTmp();
    EXPECT_EQ(gProjCloudGetUpdateFlag(), 0);
    gProjCloudInit();
    ModelTexProjNew();   // someone else's entry stays
    gProjCloudMakeTexture();
    gProjCloudFreeTexTmp();
    EXPECT_EQ(ModelTexProjNEntries(), 1);
    EXPECT_EQ(TexTmpCount(), temps);
    EXPECT_EQ(gProjCloudGetWork()->count, 0.0f);
}

TEST_F(ProjCloud, ScrollingCopiesWrapAndTheEntryProjectsTheFramesTexture) {
    gProjCloudInit();
    zuFVec pos = {0.0f, -500.0f, 0.0f, 0.0f};
    gProjCloudSetPosition(&pos);
    ProjCloudWork* w = gProjCloudGetWork();
    ASSERT_EQ(w->enable_projection, 1u);
    w->count = 100.2f - gGetDT() * 12.8f;
    GsRecordClear();
    gProjCloudMakeTexture();
    const std::vector<GsPrim> prims = PrimsNow();
    ASSERT_EQ(prims.size(), 3u) << "the fill and two copies";
    // Target 128 wide, pixel offset 8: x = (p - 64) * 16 + 0x8000 - 8.
    auto gx = [](int p) { return (p - 64) * 16 + 0x8000 - 8; };
    EXPECT_EQ(prims[1].v[0].x, gx(100));
    EXPECT_EQ(prims[1].v[1].x, gx(228));
    EXPECT_EQ(prims[2].v[0].x, gx(-28));
    EXPECT_EQ(prims[2].v[1].x, gx(100));
    EXPECT_EQ(Writes(GS_ALPHA_1).front(), 0x8000000044ul);

    ASSERT_NE(w->tex_tmp_id, 0u);
    ASSERT_EQ(ModelTexProjNEntries(), 1);
    ModelTexProjNthValid(0);
    EXPECT_EQ(ModelTexProjTexNo(), w->tex_tmp_id);
    EXPECT_EQ(ModelTexProjALPHA(), 0x42u);
    EXPECT_EQ(ModelTexProjBoundingBox()[1].x, 1000.0f);
    EXPECT_EQ(TexTmpCount(), temps + 1);

    gProjCloudFreeTexTmp();
    EXPECT_EQ(ModelTexProjNEntries(), 0);
    EXPECT_EQ(w->tex_tmp_id, 0u);
    EXPECT_EQ(TexTmpCount(), temps);

    // Without auto generation the set texture is projected and none is made.
    gProjCloudSetAutoGenMode(2);
    gProjCloudSetTextureNo(4242);
    gProjCloudMakeTexture();
    ModelTexProjNthValid(0);
    EXPECT_EQ(ModelTexProjTexNo(), 4242u);
    EXPECT_EQ(TexTmpCount(), temps);
    gProjCloudFreeTexTmp();
}

TEST(ProjCloudMatrix, OrthographicProjectorMapsTheSquareOntoTheTexture) {
    zuMat mat, clip;
    zuFVec box[2];
    // Straight down: the up vector falls back to +z.
    const zuFVec down = {0.0f, 1.0f, 0.0f, 0.0f}, pos = {0.0f, -500.0f, 0.0f, 0.0f};
    gTexProjMakeOrthoMatrix(&mat, &clip, box, &down, &pos, 50.0f, 300.0f, 1500.0f);
    const struct {
        float x, y, z, s, t;
    } cases[] = {
        {0, 0, 0, 0.5f, 0.5f},
        {0, 200, 0, 0.5f, 0.5f},   // depth along the projector does not move it
        {750, 0, 0, 0.25f, 0.5f},
        {0, 0, 750, 0.5f, 0.25f},
        {-1500, 0, -1500, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        auto [s, t] = ST(mat, c.x, c.y, c.z);
        EXPECT_NEAR(s, c.s, 1e-5f) << c.x << "," << c.z;
        EXPECT_NEAR(t, c.t, 1e-5f) << c.x << "," << c.z;
    }
    // The clip matrix is the projector's view: depth from the projector.
    EXPECT_NEAR(0 * clip.m[0][2] + 0 * clip.m[1][2] + 0 * clip.m[2][2] + clip.m[3][2], 500.0f, 1e-3f);
    EXPECT_EQ(box[0].x, -1000.0f);

    // A slanted projector keeps an orthonormal basis.
    const zuFVec slant = {1.0f, 1.0f, 0.0f, 0.0f};
    gTexProjMakeOrthoMatrix(&mat, &clip, box, &slant, &pos, 0, 0, 100.0f);
    for (int a = 0; a < 3; a++)
        for (int b = 0; b < 3; b++) {
            float d = 0;
            for (int i = 0; i < 3; i++) d += clip.m[i][a] * clip.m[i][b];
            EXPECT_NEAR(d, a == b ? 1.0f : 0.0f, 1e-5f) << a << b;
        }
}

}  // namespace
