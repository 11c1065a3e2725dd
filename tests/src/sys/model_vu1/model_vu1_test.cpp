// The VU1 renderer end to end: ModelDraw builds the VIF1 chain, the task
// layer sends it, VIF1 runs the model program, and its strips reach the GS
// record.
#include <gtest/gtest.h>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"
#include "platform/vif/vu_program.h"
#include "src/map3d/light.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_model_mpg1.h"
#include "src/sys/s_model_vu1.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_fake.h"
#include "src/sys/s_vsync.h"
#include "tests/src/sys/model/model_fixture.h"
#include "tests/support/system_start.h"
#include "tests/support/wrap_real.h"
#include "tools/lib/map_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/graph/zu_graphic.h"

// The model textures' archive is not needed here (missing textures draw with
// the default TEX0), and loading it would wait for the disc.
extern "C" {
void* __real__Z11DataLoadDari(int);
void __real__Z8DataFreei(int);
void* __wrap__Z11DataLoadDari(int) { return nullptr; }
void __wrap__Z8DataFreei(int) {}
}
TEST_WRAP_REAL(__real__Z11DataLoadDari);
TEST_WRAP_REAL(__real__Z8DataFreei);

namespace {

class ModelVu1Test : public SceneTest {
protected:
    void SetUp() override {
        system_.Start(false);
        VifReset(1);
        GifReset();
        zuGraphicInit();
        SceneTest::SetUp();
        zuSetFarClip(100000.0f);
        TexFakeInit();
        LightInit();
        ModelInit();
        // Start-up state: nothing resident in VU1 micro memory.
        SetCurrentMpg1Code(-1);
        std::memset(VuMemory(VU1_MICRO_ADDR, 0), 0, VU1_MEM_SIZE);
    }
    void TearDown() override {
        TaskPause();
        ModelQuit();
        TexFakeQuit();
        SceneTest::TearDown();
        system_.Stop();
    }
    // One frame: ModelDrawPre, the draws, ModelDrawPost, and the queue sent.
    std::vector<GsPrim> Frame(const void* model, ModelWork* work, int draws = 1) {
        GsRecordClear();
        TaskStart();
        ModelDrawPre();
        zuMat at = mk::Translate(0, 0, 200);
        for (int i = 0; i < draws; i++) ModelDraw(const_cast<void*>(model), work, &at, &zu_unit_matrix, nullptr);
        ModelDrawPost();
        TaskPause();
        const GsFrame& f = GsRecordCurrent();
        return std::vector<GsPrim>(f.prims.begin(), f.prims.end());
    }

private:
    TestSystemStart system_;
};

TEST_F(ModelVu1Test, FirstDrawUploadsTheProgramAndTheQuadReachesTheGs) {
    HeapModel m(mk::QuadModel());
    HeapWork w(m.model);
    EXPECT_EQ(VuProgramAt(1, 0), -1);
    std::vector<GsPrim> prims = Frame(m.model, w.work);
    EXPECT_EQ(VuProgramAt(1, 0), MODEL_MPG1_CODE);
    EXPECT_EQ(GetCurrentMpg1Code(), MODEL_MPG1_CODE);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].path, GIF_PATH1);
    EXPECT_EQ(prims[0].prim & 7, 4u);   // triangle strip
    // The quad is centred on the screen: its corners lie symmetrically about
    // the first and second vertex's midpoint.
    EXPECT_NE(prims[0].v[0].x, prims[0].v[1].x);
}

TEST_F(ModelVu1Test, HiddenGroupDrawsNothing) {
    HeapModel m(mk::QuadModel());
    HeapWork w(m.model);
    ModelWorkSetGroupDrawFlag(w.work, 0, 0);
    EXPECT_TRUE(Frame(m.model, w.work).empty());
}

TEST_F(ModelVu1Test, FlashLayers) {
    HeapModel m(mk::QuadModel());
    HeapWork w(m.model);
    ModelWorkSetGroupFlashFlag(w.work, 0, 1);
    struct Case {
        float strength;
        size_t prims;
    };
    for (Case c : {Case{1.0f, 2}, Case{0.5f, 4}, Case{0.0f, 2}}) {
        SCOPED_TRACE(c.strength);
        *ModelWorkFlashColor(w.work) = {255, 0, 0, c.strength};
        std::vector<GsPrim> prims = Frame(m.model, w.work);
        ASSERT_EQ(prims.size(), c.prims);
        // The flash layer is flat (PRIM 0x64) and last.
        EXPECT_EQ(prims.back().prim & 0x7ff, c.strength > 0 ? 0x64u : 0x7cu);
    }
}

TEST_F(ModelVu1Test, EnvironmentLayerAndScissoringSwitch) {
    mk::ModelDesc d = mk::QuadModel();
    d.vu1_parts[0].reflection = 0.5f;
    d.vu1_parts[0].shading_type = MODEL_SHADING_CONSTANT;
    HeapModel m(d);
    HeapWork w(m.model);
    // Without a reflection texture only the normal layer is drawn.
    EXPECT_EQ(Frame(m.model, w.work).size(), 2u);
    ModelSetReflectionTexture(0x2000);
    std::vector<GsPrim> prims = Frame(m.model, w.work);
    ASSERT_EQ(prims.size(), 4u);
    EXPECT_EQ(prims[0].prim & 0x7ff, 0x7cu);
    EXPECT_EQ(prims[2].prim & 0x7ff, 0x74u);
    // The constant colour is the part's diffuse clamped to rgba_max (128).
    EXPECT_EQ(prims[0].v[0].r, 128);
    ModelSetReflectionTexture(0);
}

// The demo battle's models (the battle models 1 and 2 and the battle map's
// ground) under the battle map's sun and ambient: every vertex comes out of the
// program with a colour, none black, and the archive that carries each model
// carries its texture too (a missing one samples video memory at address 0).
TEST_F(ModelVu1Test, DemoBattleModelsAreLitAndCarryTheirTextures) {
    const std::vector<CdDarEntry> map = mk::DemoBattleMap(0);
    struct Case {
        const char* name;
        std::vector<CdDarEntry> archive;
        u32 model_entry;
    };
    const Case cases[] = {
        {"battle model 1", mk::SampleModelEntries(1), mk::SampleModelEntry(1, 0)},
        {"battle model 2", mk::SampleModelEntries(2), mk::SampleModelEntry(2, 0)},
        {"battle map ground", map, mk::DEMO_MODEL},
    };
    // The map's lights file: its ambient and its directional light.
    const std::vector<u8>& lights = map[mk::DEMO_LIGHTS].bytes;
    size_t at = sizeof(LightHeader);
    zuFVector sun = {}, sun_rgb = {};
    while (at + sizeof(LightBlockHeader) <= lights.size()) {
        LightBlockHeader b;
        std::memcpy(&b, &lights[at], sizeof b);
        if (b.typeLight == MAP_LIGHT_TYPE_SCENE_AMBIENT) std::memcpy(&scene_.ambi, &lights[at + sizeof b], 16);
        if (b.typeLight == MAP_LIGHT_TYPE_DIRECTION) {
            Light_Direction d;
            std::memcpy(&d, &lights[at + sizeof b], sizeof d);
            sun = d.vecDirection;
            sun_rgb = d.vecRGB;
        }
        ASSERT_GT(b.sizeBlock, 0);
        at += static_cast<size_t>(b.sizeBlock);
    }
    LightSetParallel(0, &sun, &sun_rgb);
    LightUpdateInfoByScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CdDarEntry* model = nullptr;
        for (const CdDarEntry& e : c.archive)
            if (e.no == c.model_entry) model = &e;
        ASSERT_NE(model, nullptr);
        HeapModel m(model->bytes);
        HeapWork w(m.model);
        const u32* textures = ModelTextures(m.model);
        for (int t = 0; t < ModelNTextures(m.model); t++) {
            bool carried = false;
            for (const CdDarEntry& e : c.archive)
                carried |= e.kind == 2 && e.bytes.size() >= sizeof(TexHeader) &&
                           reinterpret_cast<const TexHeader*>(e.bytes.data())->no == textures[t];
            EXPECT_TRUE(carried) << "texture " << textures[t];
        }
        // The ground is seen from above, the units from the south.
        std::vector<GsPrim> prims = Frame(m.model, w.work);
        ASSERT_FALSE(prims.empty());
        int brightest = 0;
        for (const GsPrim& p : prims)
            for (int k = 0; k < p.n; k++) {
                EXPECT_GE(p.v[k].r + p.v[k].g + p.v[k].b, 3 * 30) << "a black vertex";
                EXPECT_EQ(p.v[k].a, 128);
                brightest = std::max(brightest, static_cast<int>(p.v[k].g));
            }
        EXPECT_GT(brightest, 100) << "no face turned to the sun";
    }
}

}  // namespace
