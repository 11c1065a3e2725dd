// The drawing entry with the renderers and the task queue replaced by
// recorders (wrap.txt): what ModelDraw hands them, and when.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/vu0/libvu0.h"
#include "src/map3d/light.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_model_cluster.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_model_hit.h"
#include "src/sys/s_model_tex.h"
#include "zu/graph/zu_graphic.h"
#include "zu/vu0/zu_vu0.h"
#include "src/sys/s_tex_fake.h"
#include "tests/src/sys/model/model_fixture.h"
#include "tests/support/wrap_real.h"

namespace {

// A snapshot of the drawing environment at the moment a renderer is entered. ModelDraw restores
// the environment before it returns, so the settings of a pass can be checked only from here.
struct Call {
    std::string what;
    float alpha;
    u64 frame_mask;
    u64 vu1_test;
    u32 fake_level;
};
std::vector<Call> calls;
int buffers_freed;

// The upper half of the GS FRAME register is its write mask, where a set bit protects that bit of
// the frame buffer; the shift keeps just this part.
void Record(const char* what) {
    calls.push_back({what, model_env.alpha, model_env.frame >> 32, model_env.vu1_test, TexFakeLevel()});
}

}  // namespace

extern "C" {
// The names are mangled by hand for the linker's symbol wrapping: _Z13ModelLoadMpg1v is a
// 13-letter name without parameters. Changing the signature of a wrapped function changes its
// symbol, so the matching names here must change with it.
void __real__Z13ModelLoadMpg1v();
void __real__Z15ModelVu1TexLockv();
void __real__Z17ModelVu1TexUnlockv();
void __real__Z17ModelDrawVu1PartsPvP9ModelWork(void*, ModelWork*);
void __real__Z17ModelDrawVu0PartsPvP9ModelWork(void*, ModelWork*);
void __real__Z22ModelDrawAllPartsByVu1PvP9ModelWork(void*, ModelWork*);
void __real__Z12TaskAddFuncPiPFvPvES_(int, void (*)(void*), void*);
void __real__Z14TaskAddDmaSendiiPvi(int, int, void*, int);
}
TEST_WRAP_REAL(__real__Z13ModelLoadMpg1v);
TEST_WRAP_REAL(__real__Z15ModelVu1TexLockv);
TEST_WRAP_REAL(__real__Z17ModelVu1TexUnlockv);
TEST_WRAP_REAL(__real__Z17ModelDrawVu1PartsPvP9ModelWork);
TEST_WRAP_REAL(__real__Z17ModelDrawVu0PartsPvP9ModelWork);
TEST_WRAP_REAL(__real__Z22ModelDrawAllPartsByVu1PvP9ModelWork);
TEST_WRAP_REAL(__real__Z12TaskAddFuncPiPFvPvES_);
TEST_WRAP_REAL(__real__Z14TaskAddDmaSendiiPvi);

extern "C" {
void __wrap__Z13ModelLoadMpg1v() { Record("mpg1"); }
void __wrap__Z15ModelVu1TexLockv() { Record("lock"); }
void __wrap__Z17ModelVu1TexUnlockv() { Record("unlock"); }
void __wrap__Z17ModelDrawVu1PartsPvP9ModelWork(void*, ModelWork*) { Record("vu1"); }
void __wrap__Z17ModelDrawVu0PartsPvP9ModelWork(void*, ModelWork*) { Record("vu0"); }
void __wrap__Z22ModelDrawAllPartsByVu1PvP9ModelWork(void*, ModelWork*) { Record("all"); }
// Expecting the matrices here also fixes the order inside ModelDraw: the viewer has to run before
// the common work is released.
void __wrap__Z19DrawAllSkeletonHitsPvP9ModelWork(void*, ModelWork*) {
    // The viewer reads the skeleton matrices of the draw's common work.
    EXPECT_TRUE(model_common_work && model_common_work->skeleton_matrices);
    Record("hits");
}
void __wrap__Z12TaskAddFuncPiPFvPvES_(int chno, void (*func)(void*), void* data) {
    // The common-work buffer is freed behind the VIF1 work.
    EXPECT_EQ(chno, 1);
    EXPECT_EQ(func, &BufFree);
    // The recorder takes the place of the queue, so nothing would run the function later. Calling
    // it at once returns the buffer and keeps the buffers from piling up over repeated draws.
    func(data);
    buffers_freed++;
}
// Checks the packet word by word. The DIRECT code sits in the upper half of the DMA tag and
// reaches VIF1 only with tag transfer on, hence tte 1. Words 4 to 7 are the GIF tag, and words 8
// to 11 the first register write, with the data in front and the register address in word 10.
void __wrap__Z14TaskAddDmaSendiiPvi(int chno, int tte, void* packet, int buf_flag) {
    EXPECT_EQ(chno, 1);
    EXPECT_EQ(tte, 1);
    EXPECT_EQ(buf_flag, 0);
    const u32* w = static_cast<const u32*>(packet);
    EXPECT_EQ(w[0], 0x70000006u);     // END, 6 quadwords
    EXPECT_EQ(w[3], 0x50000005u);     // DIRECT 5
    EXPECT_EQ(w[8], 0x5800Du);        // TEST_1
    EXPECT_EQ(w[10], 0x47u);
    Record("post");
}
}

namespace {

class ModelDrawTest : public SceneTest {
protected:
    // Each test starts inside an open frame, as ModelDraw expects ModelDrawPre to have run. That
    // call itself records "mpg1 lock", so the log is cleared once more afterwards.
    void SetUp() override {
        zuGraphicInit();
        SceneTest::SetUp();
        zuSetFarClip(100000.0f);
        BufInit();
        TexFakeInit();
        LightInit();
        calls.clear();
        buffers_freed = 0;
        ModelDrawPre();
        calls.clear();
    }
    void TearDown() override {
        TexFakeQuit();
        SceneTest::TearDown();
    }
    static zuMat At(float x, float y, float z) { return mk::Translate(x, y, z); }
    // Joins the recorded names with single spaces, so one string comparison checks both which
    // renderers ran and their order. An empty string means nothing was drawn.
    static std::string Sequence() {
        std::string s;
        for (const Call& c : calls) s += (s.empty() ? "" : " ") + c.what;
        return s;
    }
};

// The setters first move the environment away from its defaults, so that the values after
// ModelEnvReset show what it restores and what it leaves alone.
TEST_F(ModelDrawTest, EnvironmentResets) {
    ModelEnvSetTEST(0);
    ModelEnvSetALPHA(1);
    ModelEnvSetFBA(1);
    ModelEnvSetTFX(~0ull);
    EXPECT_EQ(model_env.vu1_tfx, 3ull << 35);   // only bits 35-36 are kept
    ModelEnvSetBackclip(1, 1);
    ModelEnvSetScissoring(0);
    ModelEnvSetTransparency(0.25f);
    ModelEnvSetConstantRGBA(1, 2, 3, 4);
    ModelEnvReset();
    // In the GS TEST layout this passes alpha greater than 0x50 and depth greater or equal. The
    // VU0 value 0x5000D differs in its alpha reference of 0 and in what happens to failing pixels.
    EXPECT_EQ(model_env.vu1_test, 0x5150Du);
    EXPECT_EQ(model_env.vu0_test, 0x5000Du);
    EXPECT_EQ(model_env.vu1_alpha, 0x44u);
    EXPECT_EQ(model_env.vu0_fba, 0u);
    EXPECT_EQ(model_env.vu0_tfx, 0u);
    EXPECT_EQ(model_env.vu1_backclip_force, 0);
    EXPECT_EQ(model_env.vu1_backclip_value, 1);   // kept
    EXPECT_EQ(model_env.scissoring, 1);
    EXPECT_EQ(model_env.transparency, 1.0f);
    EXPECT_EQ(model_env.constant_rgba_force, 0);
    EXPECT_EQ(model_env.rgba.z, 3.0f);            // kept

    // The TEST sub-fields replace only their own bits.
    ModelEnvSetVu1ATST(0x0D);
    // The alpha part is bits 0 to 13, so 0x5150D becomes 0x5000D and the depth bits stay.
    EXPECT_EQ(model_env.vu1_test, 0x5000Du);
    // The depth part is bits 16 to 18 and the destination alpha part bits 14 and 15. Both setters
    // act on the VU1 and the VU0 value: 0x5000D becomes 0x3000D, then 0x3400D.
    ModelEnvSetZTST(0x30000);
    ModelEnvSetDATST(0x4000);
    EXPECT_EQ(model_env.vu1_test, 0x3400Du);
    EXPECT_EQ(model_env.vu0_test, 0x3400Du);
    ModelEnvResetVu1ATST();
    ModelEnvResetZTST();
    ModelEnvResetDATST();
    EXPECT_EQ(model_env.vu1_test, 0x5150Du);
}

TEST_F(ModelDrawTest, FrameBracket) {
    // A value other than the default, so that the 1.0 below can come only from ModelDrawPre.
    ModelEnvSetTransparency(0.0f);
    ModelDrawPre();
    EXPECT_EQ(Sequence(), "mpg1 lock");
    EXPECT_EQ(model_env.transparency, 1.0f);
    EXPECT_EQ(model_junk.old_tex_no, 0xFFFFFFFFu);
    EXPECT_EQ(model_junk.xyz_max.z, static_cast<float>(zuGraphicBufferZmax()));
    calls.clear();
    ModelDrawPost();
    // The closing packet is queued before the texture lock is released.
    EXPECT_EQ(Sequence(), "post unlock");
}

// clip_info is a 24-bit history of 6-bit clip codes. Each draw shifts it left by six and puts the
// new code in the low bits; code 0x01 means wholly beyond the positive x side.
TEST_F(ModelDrawTest, BoxCullingKeepsAClipHistory) {
    HeapModel m(mk::QuadModel());
    HeapWork hw(m.model);
    const zuMat front = At(0, 0, 1000), right = At(1e6f, 0, 1000);
    ModelDraw(m.model, hw.work, &front, nullptr, nullptr);
    EXPECT_EQ(Sequence(), "vu1 vu0");
    EXPECT_EQ(hw.work->clip_info, 0u);
    EXPECT_EQ(model_junk.view_clip_or, 0);
    EXPECT_EQ(buffers_freed, 1);

    calls.clear();
    // The seeded 0x2A moves up by one place, and the culled draw adds 0x01 below it, giving 0xA81.
    hw.work->clip_info = 0x2A;   // an older code, to see it move up
    ModelDraw(m.model, hw.work, &right, nullptr, nullptr);
    EXPECT_EQ(Sequence(), "");   // culled: nothing drawn
    EXPECT_EQ(hw.work->clip_info, (0x2Au << 6) | 0x01u);
    EXPECT_EQ(model_junk.view_clip_and, 0x01);
    EXPECT_EQ(model_common_work, nullptr);
    EXPECT_EQ(buffers_freed, 1);   // no buffer taken

    // The history keeps four codes.
    for (int i = 0; i < 4; i++) ModelDraw(m.model, hw.work, &right, nullptr, nullptr);
    EXPECT_EQ(hw.work->clip_info, 0x041041u);
}

TEST_F(ModelDrawTest, ModelWithoutBoxIsNeverCulled) {
    HeapModel boxed(mk::QuadModel());
    HeapWork bw(boxed.model);
    mk::ModelDesc d = mk::QuadModel();
    d.has_box = false;
    HeapModel m(d);
    HeapWork hw(m.model);
    const zuMat right = At(1e6f, 0, 1000);
    // The boxed model leaves "wholly beyond x" in the clip bytes...
    ModelDraw(boxed.model, bw.work, &right, nullptr, nullptr);
    ASSERT_EQ(model_junk.view_clip_and, 0x01);
    hw.work->clip_info = 0x3;
    // The culled draw above recorded nothing, so the sequence below belongs to this call alone.
    // Without a box the code added to the history is 0, so 0x3 becomes 0xC0.
    ModelDraw(m.model, hw.work, &right, nullptr, nullptr);
    EXPECT_EQ(Sequence(), "vu1 vu0");
    EXPECT_EQ(hw.work->clip_info, 0x3u << 6);
    // ...which the box-less model does not inherit: it crosses every plane.
    EXPECT_EQ(model_junk.view_clip_and, 0);
    EXPECT_EQ(model_junk.view_clip_or, 0x3F);
    EXPECT_EQ(model_junk.gs_clip_and, 0);
    EXPECT_EQ(model_junk.gs_clip_or, 0x3F);
}

// The environment picks the passes. Anything transparent, or VU0 parts sent through VU1, goes to
// the single renderer for all parts; depth first puts that renderer in front of the two normal
// ones. At 0.005 the alpha is 0.005 * 128 = 0.64, less than one step, so nothing is drawn.
TEST_F(ModelDrawTest, PassesByEnvironment) {
    HeapModel m(mk::TwoGroupModel());
    HeapWork hw(m.model);
    ModelWorkSetTexFake(m.model, hw.work, 0x1000, 0x2000);
    const zuMat front = At(0, 0, 1000);
    struct Case {
        const char* name;
        float transparency;
        int z_first;
        int vu0_by_vu1;
        const char* sequence;
    } cases[] = {
        {"opaque", 1.0f, 0, 0, "vu1 vu0"},
        {"half transparent", 0.5f, 0, 0, "all"},
        {"sorted parts through VU1", 1.0f, 0, 1, "all"},
        {"depth first", 1.0f, 1, 0, "all vu1 vu0"},
        {"invisible", 0.0f, 0, 0, ""},
        {"below one alpha step", 0.005f, 0, 0, ""},
    };
    for (const Case& c : cases) {
        calls.clear();
        ModelEnvReset();
        ModelEnvSetTransparency(c.transparency);
        ModelEnvSetUpdateZFirst(c.z_first);
        ModelEnvSetDrawVu0PolygonByVu1(c.vu0_by_vu1);
        ModelDraw(m.model, hw.work, &front, nullptr, nullptr);
        EXPECT_EQ(Sequence(), c.sequence) << c.name;
        // The substitution level is 1 while a renderer runs and back to 0 after ModelDraw, so one
        // model's replaced textures do not carry over to the next.
        for (const Call& call : calls) EXPECT_EQ(call.fake_level, 1u) << c.name;   // substitutions installed
        EXPECT_EQ(TexFakeLevel(), 0u) << c.name;
        EXPECT_EQ(model_env.vu1_test, 0x5150Du) << c.name;                        // restored
    }
    // Transparency 0.5: alpha 64 and the alpha test "greater than 0".
    calls.clear();
    ModelEnvReset();
    ModelEnvSetTransparency(0.5f);
    ModelDraw(m.model, hw.work, &front, nullptr, nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].alpha, 64.0f);
    // An alpha of 64 is not above the usual reference of 0x50, which is 80, so the normal test
    // would fail it. The reference therefore drops to 0 for this pass.
    EXPECT_EQ(calls[0].vu1_test, 0x5000Du);
    EXPECT_EQ(calls[0].frame_mask, 0u);
    // Depth first: colour writes masked in the first pass only.
    calls.clear();
    ModelEnvReset();
    ModelEnvSetUpdateZFirst(1);
    ModelDraw(m.model, hw.work, &front, nullptr, nullptr);
    ASSERT_EQ(calls.size(), 3u);
    // The mask covers the 24 colour bits and leaves the alpha byte of the frame writable.
    EXPECT_EQ(calls[0].frame_mask, 0xFFFFFFu);
    EXPECT_EQ(calls[0].alpha, 128.0f);
    EXPECT_EQ(calls[1].frame_mask, 0u);
}

int hook_calls;
int light_checks;
// Checks that the data pointer given at registration comes back unchanged, and records itself so
// that its place after the parts can be seen.
int Hook(void*, ModelWork*, void* data) {
    hook_calls++;
    EXPECT_EQ(data, &hook_calls);
    Record("hook");
    return 0;
}
// The model stands at z 1000, so both points must arrive with the model's placement applied.
int LightCheck(zuFVec* a, zuFVec* b) {
    light_checks++;
    EXPECT_EQ(a->z, 1000.0f);
    EXPECT_EQ(b->z, 1000.0f);
    return 0;
}

TEST_F(ModelDrawTest, HookAndLightCheckFollowTheParts) {
    HeapModel m(mk::QuadModel());
    HeapWork hw(m.model);
    hook_calls = light_checks = 0;
    ModelWorkSetDrawHook(hw.work, Hook, &hook_calls);
    ModelWorkSetLightCheckCallback(hw.work, 0, LightCheck);
    const zuMat front = At(0, 0, 1000);
    ModelDraw(m.model, hw.work, &front, nullptr, nullptr);
    EXPECT_EQ(Sequence(), "vu1 vu0 hook");
    EXPECT_EQ(light_checks, 1);

    // Old revisions and foreign files draw nothing.
    calls.clear();
    // Changes the header in place and draws again. The hook count stays at 1, which shows that the
    // refused model skips the hook as well as the parts.
    m.header()->revision = 5;
    ModelDraw(m.model, hw.work, &front, nullptr, nullptr);
    EXPECT_EQ(Sequence(), "");
    EXPECT_EQ(hook_calls, 1);
}

TEST_F(ModelDrawTest, HitViewerDrawsOnlyWithItsFlag) {
    HeapModel m(mk::QuadModel());
    HeapWork hw(m.model);
    const zuMat front = At(0, 0, 1000);
    EXPECT_EQ(ModelHitsViewFlag(), 0) << "off after start-up";
    ModelDraw(m.model, hw.work, &front, nullptr, nullptr);
    EXPECT_EQ(Sequence(), "vu1 vu0");
    calls.clear();
    ModelSetHitsViewFlag(1);
    ModelDraw(m.model, hw.work, &front, nullptr, nullptr);
    // The flag is global, so it is switched off before the check; left on, it would add "hits" to
    // the sequences of later tests.
    ModelSetHitsViewFlag(0);
    EXPECT_EQ(Sequence(), "vu1 vu0 hits");
}

// Matrices computed through the scratchpad (and, past 256, in memory) equal
// the direct products.
void ExpectMatricesDirect(const void* model, ModelWork* w, const zuMat& mwm) {
    zuMat mvm;
    zuVu0MulMatrix(&mvm, zuGetWorldViewMatrix(), &mwm);
    // Copying the third column into the fourth makes w equal to the view depth z, the divisor for
    // perspective.
    for (int r = 0; r < 4; r++) mvm.m[r][3] = mvm.m[r][2];
    const int ns = ModelNSkeletons(model), np = ModelNSkeletonPairs(model);
    std::vector<zuMat> view(static_cast<size_t>(ns));
    for (int i = 0; i < ns; i++) {
        zuVu0MulMatrix(&view[static_cast<size_t>(i)], &mvm, &w->matrices[i]);
        ASSERT_EQ(std::memcmp(&model_common_work->skeleton_matrices[i], &view[static_cast<size_t>(i)], 64), 0)
            << "skeleton " << i;
    }
    for (int j = 0; j < np; j++) {
        zuMat env;
        // An envelope matrix is the view matrix of the pair's child skeleton times the default
        // matrix stored at the same index as the pair.
        zuVu0MulMatrix(&env, &view[static_cast<size_t>(ModelSkeletonPairs(model)[j].child_no)],
                       &ModelDefaultPcms(model)[j]);
        ASSERT_EQ(std::memcmp(&model_common_work->envelope_matrices[j], &env, 64), 0) << "pair " << j;
    }
}

TEST_F(ModelDrawTest, SkeletonAndEnvelopeMatrices) {
    zuMat wv = mk::Translate(3, -2, 50);
    // Pure translations give the same product in either order. The extra 0.5 makes a swapped
    // multiplication visible.
    wv.m[0][1] = 0.5f;
    zuSetWorldViewMatrix(&wv);
    const zuMat mwm = At(10, 20, 30);
    for (const mk::ModelDesc& d : {mk::BigSkeletonModel(), mk::QuadModel()}) {
        mk::ModelDesc small = d;
        HeapModel m(small);
        HeapWork hw(m.model);
        ModelInitCW();
        ModelAllocCW(m.model);
        ModelUpdateMatrices(m.model, hw.work, &mwm);
        // Must come after ModelUpdateMatrices, because the envelopes are built from the skeleton
        // matrices it computes.
        ModelUpdateEnvelopeMatrices(m.model, hw.work);
        ExpectMatricesDirect(m.model, hw.work, mwm);
        zuMat top;
        zuVu0MulMatrix(&top, &mwm, &hw.work->matrices[0]);
        EXPECT_EQ(std::memcmp(&model_common_work->top_world_matrix, &top, 64), 0);
        ModelFreeCW();
    }
    // A small model with pairs: envelopes through the scratchpad as well.
    mk::ModelDesc d = mk::BigSkeletonModel();
    d.initial.resize(40);
    d.parents.resize(40);
    // The pairs still name skeletons of the larger model. The remainder brings each child below
    // 40, since a larger number would index past the shortened skeleton list.
    for (SkeletonPair& p : d.pairs) p.child_no = static_cast<s16>(p.child_no % 40);
    HeapModel m(d);
    HeapWork hw(m.model);
    ModelInitCW();
    ModelAllocCW(m.model);
    ModelUpdateMatrices(m.model, hw.work, &mwm);
    ModelUpdateEnvelopeMatrices(m.model, hw.work);
    ExpectMatricesDirect(m.model, hw.work, mwm);
    ModelFreeCW();
}

TEST_F(ModelDrawTest, ClusterNodes) {
    HeapModel m(mk::ClusterModel());
    HeapWork hw(m.model);
    ModelInitCW();
    ModelAllocCW(m.model);
    // The pointer is taken once and stays good for both updates, as they write to the same
    // common-work buffer until ModelFreeCW.
    const zuIVec* nodes = reinterpret_cast<const zuIVec*>(model_common_work->cluster_nodes);
    ModelUpdateClusters(m.model, hw.work);   // no weight: the defaults
    EXPECT_EQ(model_junk.cluster_nodes, model_common_work->cluster_nodes);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(nodes[i].x, 16 * i);
        EXPECT_EQ(nodes[i].y, -16 * i);
        EXPECT_EQ(nodes[i].z, 32);
    }
    hw.work->cluster_weights[0] = 0.5f;       // moves node 3 by half of (16, 0, 0)
    ModelUpdateClusters(m.model, hw.work);
    EXPECT_EQ(nodes[3].x, 48 + 8);
    EXPECT_EQ(nodes[3].y, -48);
    EXPECT_EQ(nodes[3].z, 32);
    // Node 2 is not in the weighted cluster and keeps its default.
    EXPECT_EQ(nodes[2].x, 32);
    ModelFreeCW();
}

TEST_F(ModelDrawTest, ClusterNodesBeyondTheScratchpad) {
    mk::ModelDesc d = mk::ClusterModel();
    d.cluster_nodes.clear();
    for (int i = 0; i < 1000; i++) d.cluster_nodes.push_back({static_cast<s16>(i), static_cast<s16>(-i), 1});
    // Each entry is an x, y, z offset and the node it moves. Node 900 is in both clusters, so
    // their weighted offsets have to add up: y is -900 + 0.5 * 16 + 0.25 * 64 = -876.
    d.clusters = {{{32, 0, -16, 3}, {16, 16, 0, 900}}, {{0, 64, 0, 900}}};
    HeapModel m(d);
    ASSERT_EQ(ModelCheck(m.model, m.size), 1);
    HeapWork hw(m.model);
    ModelInitCW();
    ModelAllocCW(m.model);
    const zuIVec* nodes = reinterpret_cast<const zuIVec*>(model_common_work->cluster_nodes);
    hw.work->cluster_weights[0] = 0.5f;
    hw.work->cluster_weights[1] = 0.25f;
    ModelUpdateClusters(m.model, hw.work);
    EXPECT_EQ(nodes[3].x, 3 + 16);
    EXPECT_EQ(nodes[3].z, 1 - 8);
    EXPECT_EQ(nodes[900].x, 900 + 8);
    EXPECT_EQ(nodes[900].y, -900 + 8 + 16);
    // The last node and node 767 belong to no cluster, so they show that the long list was copied
    // whole and in place.
    EXPECT_EQ(nodes[999].x, 999);
    EXPECT_EQ(nodes[767].y, -767);
    ModelFreeCW();
}

TEST_F(ModelDrawTest, PartBounds) {
    mk::ModelDesc d = mk::QuadModel();
    d.vu1_parts.push_back(mk::Quad(5000, 0, 0));   // crosses the view's sides at z = 1000
    d.vu1_parts.push_back(mk::Quad(10, 0, 0));
    d.vu1_parts[2].has_bound = false;
    HeapModel m(d);
    HeapWork hw(m.model);
    struct Case {
        float x;
        // In check, 1 means wholly outside, 2 wholly inside with no scissoring needed, and 0 that
        // the part must be drawn with scissoring. A part without a bound gives 0 at either
        // position, since nothing is known about its extent.
        int clipped, check[3];
    } cases[] = {{0.0f, 0, {2, 0, 0}}, {1e6f, 1, {1, 1, 0}}};
    for (const Case& c : cases) {
        const zuMat mwm = At(c.x, 0, 1000);
        ModelInitCW();
        // ModelDraw is bypassed here, so the view matrix is filled in by hand, after ModelInitCW
        // and before the matrices are updated.
        model_common_work->vcm = *zuGetViewDrawMatrix();
        ModelAllocCW(m.model);
        ModelUpdateMatrices(m.model, hw.work, &mwm);
        const Part* p = ModelVu1Parts(m.model);
        EXPECT_EQ(ModelPartBoundIsClipped(p), c.clipped) << c.x;
        for (int i = 0; i < 3; i++, p = ModelNextPart(p)) {
            EXPECT_EQ(ModelPartBoundIsClippedAndIsNeedScissor(p), c.check[i]) << c.x << " part " << i;
        }
        EXPECT_EQ(ModelPartBoundIsClipped(ModelNextPart(ModelNextPart(ModelVu1Parts(m.model)))), 0);   // no bound
        ModelFreeCW();
    }
}

TEST_F(ModelDrawTest, MatricesParentAndReflection) {
    mk::ModelDesc d = mk::BigSkeletonModel();
    d.pairs = {{4, 1}, {4, 2}, {7, 2}, {9, 3}};
    // There is one default matrix per pair, so the list is cut to the same four entries.
    d.pcms.resize(4);
    HeapModel m(d);
    // Skeleton 2 is the second number of two pairs, {4, 2} and {7, 2}; the later pair decides,
    // giving 7.
    EXPECT_EQ(ModelMatricesParent(m.model, 2), 7);
    EXPECT_EQ(ModelMatricesParent(m.model, 3), 9);
    EXPECT_EQ(ModelMatricesParent(m.model, 1), 4);
    EXPECT_EQ(ModelMatricesParent(m.model, 5), 4);

    const zuFVec rot = {0.0f, 0.0f, 1.5707964f, 0.0f};
    ModelSetReflectionTextureRot(&rot);
    zuMat r;
    const float a[4] = {rot.x, rot.y, rot.z, 0.0f};
    sceVu0RotMatrix(r.m, zu_unit_matrix.m, a);
    // The stored matrix is the transpose of the rotation, which for a pure rotation is its
    // inverse. For this quarter turn about z the two elements are of opposite sign, so an
    // untransposed copy would fail.
    EXPECT_EQ(model_junk.reflection_mat.m[0][1], r.m[1][0]);
    EXPECT_EQ(model_junk.reflection_mat.m[1][0], r.m[0][1]);
}

}  // namespace
