// What the map's surroundings draw: the grid's strips, a texture scroll's
// faded copy (none for a fade below 1/128), and the water pass with and
// without texture masking. Temporary textures never outlive their draw.
#include "env_fixture.h"
#include "src/game/g_map_grid.h"
#include "src/game/g_map_water.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/sys/g_dt.h"
#include "src/gl/gl4zu.h"
#include "src/maplibs/water/water.h"
#include "tests/src/game/draw/draw_fixture.h"

using namespace mkmap;

namespace {

constexpr u_int TEX = 0x1000;

class EnvDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        DarInit();
        _gl4zu_init();
        gTexScrollInit();
        gMapWaterInit();
        gSetDT(1.0f / 30.0f);
        Make({TEX, 64, 32, 0});
        const Bytes m = mkmodel::BuildModel(GroupModel(1));
        model = Heap(m);
        sc = SCCreateCharacter(0x3000, model, nullptr);
        tmp = TexTmpCount();
    }
    void TearDown() override {
        EXPECT_EQ(TexTmpCount(), tmp) << "temporary textures given back";
        gMapWaterRelease();
        gTexScrollRelease();
        gMapGridRelease();
        archive.reset();
        SCDeleteCharacter(sc);
        SCExecDeleteAll();
        Heap.Free();
        DarQuit();
        DrawTest::TearDown();
    }
    envtest::HeapCopies Heap;
    std::unique_ptr<envtest::Archive> archive;
    void* model = nullptr;
    SubCharacter* sc = nullptr;
    int tmp = 0;
};

TEST_F(EnvDraw, ScrollFadeMakesACopyOnlyAboveOneIn128) {
    struct Case {
        float fade;
        int copies;
    } cases[] = {{0.005f, 0}, {0.0f, 0}, {0.5f, 1}, {3.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        gTexScrollRelease();
        ScrollDesc d;
        d.texture = TEX;
        d.curves[4] = {{fcurves::tConstant, 0, c.fade, 0, 0}};
        gTexScrollBindBinary(sc, Heap(BuildScroll(d)));
        gTexScrollUpdate();
        gTexScrollPreDrawFunction(sc);
        EXPECT_EQ(gTexScrollGetWork()->numTexTmp, c.copies);
        EXPECT_EQ(TexTmpCount(), tmp + c.copies);
        PrimsNow();
        gTexScrollPostDrawFunction(sc);
        EXPECT_EQ(TexTmpCount(), tmp);
    }
}

TEST_F(EnvDraw, WaterMaskingTakesATemporaryEnvironmentOnlyWithAlpha) {
    WaterDesc plain, masked, clear;
    masked.masking = clear.masking = true;
    masked.env_texture = clear.env_texture = static_cast<s32>(TEX);
    clear.env_alpha = 0.0f;
    gMapWaterBindBinary(Heap(BuildWaterMesh(plain)));
    gMapWaterBindBinary(Heap(BuildWaterMesh(masked)));
    gMapWaterBindBinary(Heap(BuildWaterMesh(clear)));
    const int hidden = gMapWaterCreate(2, 2, 1.0f);
    gMapWaterDraw();
    PrimsNow();
    zuWaterVU1* w[4];
    for (int i = 0; i < 4; i++) w[i] = gdMapWaterGetObjectFormIndex(i);
    EXPECT_EQ(w[0]->m_numDraw, 1);
    EXPECT_EQ(w[1]->m_numDraw, 1);
    EXPECT_NE(w[1]->m_idTextureEnvMapDrawn, static_cast<int>(TEX)) << "drawn with the masked copy";
    EXPECT_EQ(w[1]->m_idTextureEnvMap, static_cast<int>(TEX)) << "restored after the draw";
    EXPECT_EQ(w[2]->m_idTextureEnvMapDrawn, static_cast<int>(TEX)) << "alpha 0: no copy";
    EXPECT_EQ(w[3]->m_numDraw, 0) << "made at run time: not shown";
    gMapWaterSetDisplayFlag(hidden, 1);
    gMapWaterDraw();
    EXPECT_EQ(w[3]->m_numDraw, 1);
}

TEST_F(EnvDraw, GridColumnWithAHoleDrawsTwoStrips) {
    GridDesc g;
    g.nx = 1;
    g.nz = 5;
    g.tweak = [](int, int iz, CellInfo& c) { c.use = iz != 2; };
    void* data;
    archive = envtest::Entry(910, BuildGrid(g), &data);
    gMapGridBindBinary(data);
    GsRecordClear();
    gMapGridDrawAll(0.0f);
    const std::vector<GsPrim> prims = PrimsNow();
    // Two cells, then two: each strip of n cells makes 2n triangles.
    EXPECT_EQ(prims.size(), 8u);
}

}  // namespace
