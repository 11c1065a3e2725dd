// What the map's surroundings draw: the grid's strips, a texture scroll's
// faded copy (none for a fade below 1/128), and the water pass with and
// without texture masking. Temporary textures never outlive their draw.
#include "env_fixture.h"
#include "src/game/g_map_grid.h"
#include "src/game/g_map_water.h"
#include "src/game/g_tex_scroll.h"
#include "src/game/sys/g_dt.h"
#include "src/gl/gl4zu.h"
#include "src/maplibs/water/zu_water.h"
#include "tests/src/game/draw/draw_fixture.h"

using namespace mk;

// Records each surface the map water hands to the VU1 renderer, with the
// environment texture it has at that moment, and draws it.
namespace waterdraw {
struct Call {
    const zuWaterVU1* water;
    // Taken inside the draw call, because the water's own field is back to its old value once
    // gMapWaterDraw returns.
    int env_texture;
};
std::vector<Call> calls;
}  // namespace waterdraw

extern "C" void __real__ZNK10zuWaterVU19DrawSprPkEP13sceVif1Packet(const zuWaterVU1* self, sceVif1Packet* pk);
// Relies on the linker's --wrap option for this mangled name: calls from other objects land here,
// and the __real_ name reaches the true method. As a member function it gets its object as a first
// argument, hence self. The entry is pushed before the real draw, so it shows the state the draw
// starts with.
extern "C" void __wrap__ZNK10zuWaterVU19DrawSprPkEP13sceVif1Packet(const zuWaterVU1* self, sceVif1Packet* pk) {
    waterdraw::calls.push_back({self, self->m_idTextureEnvMap});
    __real__ZNK10zuWaterVU19DrawSprPkEP13sceVif1Packet(self, pk);
}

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
        const Bytes m = mk::BuildModel(GroupModel(1));
        model = Heap(m);
        sc = SCCreateCharacter(0x3000, model, nullptr);
        // Read last, so that temporaries made by the setup itself belong to the baseline.
        tmp = TexTmpCount();
    }
    void TearDown() override {
        // Counted before the releases below, which could otherwise hide a texture that a draw left
        // behind.
        EXPECT_EQ(TexTmpCount(), tmp) << "temporary textures given back";
        gMapWaterRelease();
        gTexScrollRelease();
        gMapGridRelease();
        // Reset by hand, because the Archive destructor calls DarDel and has to run before
        // DarQuit; left to the member's own destruction it would run after it.
        archive.reset();
        SCDeleteCharacter(sc);
        SCExecDeleteAll();
        // Frees the model block, so it has to wait until the character created from it is gone.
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

// 1/128 is about 0.0078, so 0.005 stays below the limit and 0.5 lies above it. A fade of 3.0,
// beyond full strength, still makes just one copy.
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
        // A single key gives its value at any frame, so the fade does not depend on the time step.
        d.curves[4] = {{fcurves::tConstant, 0, c.fade, 0, 0}};
        gTexScrollBindBinary(sc, Heap(BuildScroll(d)));
        gTexScrollUpdate();
        gTexScrollPreDrawFunction(sc);
        EXPECT_EQ(gTexScrollGetWork()->numTexTmp, c.copies);
        // The copy has to live from the pre-draw call to the post-draw call, and only the latter
        // brings the count back to the baseline.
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
    // Differs from masked only in its alpha, so a missing copy can only come from that.
    clear.env_alpha = 0.0f;
    gMapWaterBindBinary(Heap(BuildWaterMesh(plain)));
    gMapWaterBindBinary(Heap(BuildWaterMesh(masked)));
    gMapWaterBindBinary(Heap(BuildWaterMesh(clear)));
    // The three bound meshes take indexes 0 to 2 in bind order, and this one gets index 3.
    const int hidden = gMapWaterCreate(4, 4, 1.0f);
    waterdraw::calls.clear();
    gMapWaterDraw();
    PrimsNow();
    zuWaterVU1* w[4];
    for (int i = 0; i < 4; i++) w[i] = gdMapWaterGetObjectFormIndex(i);
    ASSERT_EQ(waterdraw::calls.size(), 3u) << "made at run time: not shown";
    EXPECT_EQ(waterdraw::calls[0].water, w[0]);
    EXPECT_EQ(waterdraw::calls[1].water, w[1]);
    EXPECT_NE(waterdraw::calls[1].env_texture, static_cast<int>(TEX)) << "drawn with the masked copy";
    EXPECT_EQ(w[1]->m_idTextureEnvMap, static_cast<int>(TEX)) << "restored after the draw";
    EXPECT_EQ(waterdraw::calls[2].env_texture, static_cast<int>(TEX)) << "alpha 0: no copy";
    gMapWaterSetDisplayFlag(hidden, 1);
    waterdraw::calls.clear();
    gMapWaterDraw();
    PrimsNow();
    ASSERT_EQ(waterdraw::calls.size(), 4u);
    EXPECT_EQ(waterdraw::calls[3].water, w[3]);
}

// Cells 0 and 1 form one strip, cells 3 and 4 the other, which gives 4 + 4 = 8 triangles. Ignoring
// the hole would give 5 cells and 10 triangles.
TEST_F(EnvDraw, GridColumnWithAHoleDrawsTwoStrips) {
    GridDesc g;
    g.nx = 1;
    g.nz = 5;
    g.tweak = [](int, int iz, CellInfo& c) { c.use = iz != 2; };
    void* data;
    archive = envtest::Entry(910, BuildGrid(g), &data);
    gMapGridBindBinary(data);
    // Drops what was recorded so far, so that the count below covers the grid alone.
    GsRecordClear();
    gMapGridDrawAll(0.0f);
    const std::vector<GsPrim> prims = PrimsNow();
    // Two cells, then two: each strip of n cells makes 2n triangles.
    EXPECT_EQ(prims.size(), 8u);
}

}  // namespace
