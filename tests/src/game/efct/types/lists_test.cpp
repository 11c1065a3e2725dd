/*
 * Tests the effect draw lists, ribbon parts and effect motions through the real functions. The
 * list tests add, remove and render, then compare the headers collected in rec.drawn. The script
 * tests point an effect's currentTag at a short script and call one instruction function on it.
 * The motion tests share a fixture that builds a model, two animations and a character in the zu
 * heap. Blocks are freed after the effects or characters that use them.
 */
#include <cstring>
#include <vector>

#include "src/game/efct/efct_after3d_render.h"
#include "src/game/efct/efct_after_sea_render.h"
#include "src/game/efct/efct_basic_motion.h"
#include "src/game/efct/efct_inst_screen.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_render_list.h"
#include "src/game/efct/efct_ostrale_parts.h"
#include "src/game/efct/efct_ostrale_parts_epu.h"
#include "src/game/efct/efct_pre_characters_render.h"
#include "src/game/efct/efct_pre_shadow_render.h"
#include "src/game/efct/efct_script.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/anime.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/types/types_fixture.h"
#include "tests/support/efct_inst.h"
#include "tools/lib/anime_builder.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/model_builder.h"
#include "zu/sys/zu_memory.h"

using namespace efcttypes;

namespace {

// The lists keep their node in the header, so the headers are real ones.
EfctHeader headers[8];
EfctHeader* H(int n) { return &headers[n]; }

struct List {
    const char* name;
    void* (*add)(EfctHeader*, int);
    void (*del)(EfctHeader*);
    void (*render)();
};

const List LISTS[] = {
    {"pre-shadow", EfctPreShadowRenderAdd, EfctPreShadowRenderDel, EfctPreShadowRender},
    {"pre-characters", EfctPreCharactersRenderAdd, EfctPreCharactersRenderDel, EfctPreCharactersRender},
    {"after-sea", EfctAfterSeaRenderAdd, EfctAfterSeaRenderDel, EfctAfterSeaRender},
    {"after-3D", EfctAfter3DRenderAdd, EfctAfter3DRenderDel, EfctAfter3DRender},
};

}  // namespace

// The same headers go round all four lists, so each round must leave its list empty for the next.
// A larger number draws earlier, and equal numbers keep the order of addition.
TEST_F(TypesTest, RenderListsDrawByPriorityThenInOrderOfAddition) {
    for (const List& l : LISTS) {
        rec.drawn.clear();
        rec.log.clear();
        l.add(H(1), 5);
        l.add(H(2), 5);
        l.add(H(3), 9);
        l.add(H(4), 1);
        l.add(H(5), 5);
        l.del(H(7));   // not on the list
        l.render();
        // Priorities 5, 5, 9, 1, 5 for headers 1 to 5 put 3 first, then 1, 2 and 5 as added, then
        // 4. Removing header 7, which was never added, must not disturb this.
        EXPECT_EQ(rec.drawn, (std::vector<EfctHeader*>{H(3), H(1), H(2), H(5), H(4)})) << l.name;
        EXPECT_EQ(rec.log, (std::vector<std::string>{"rest env"})) << l.name;
        // Head, middle and tail come off; the only node empties the list.
        for (int n : {3, 2, 4}) l.del(H(n));
        rec.drawn.clear();
        l.render();
        EXPECT_EQ(rec.drawn, (std::vector<EfctHeader*>{H(1), H(5)})) << l.name;
        l.del(H(1));
        l.del(H(5));
        l.add(H(6), 0);
        l.del(H(6));
        rec.drawn.clear();
        l.render();
        EXPECT_TRUE(rec.drawn.empty()) << l.name;
    }
}

// ---- ribbon parts ----

TEST(OstralePartsHeight, HoldsLinearAndPastTheLastKey) {
    const EfctOstralePartsHKey one[1] = {{1, 0.5f, 7.0f}};
    // A key's first member decides how the span after it runs: 1 goes linearly to the next key, 0
    // holds. So time 0.5 gives 5, halfway from 0 to 10, while 1.5 stays at 10 instead of reaching
    // 15.
    const EfctOstralePartsHKey keys[3] = {{1, 0.0f, 0.0f}, {0, 1.0f, 10.0f}, {1, 2.0f, 20.0f}};
    struct Case {
        const EfctOstralePartsHKey* k;
        int n;
        float t, h;
    };
    // A single key gives its height before and after its own time, and no keys at all give 0.
    for (const Case& c : {Case{one, 1, 0.0f, 7.0f}, Case{one, 1, 9.0f, 7.0f}, Case{keys, 3, 0.5f, 5.0f},
                          Case{keys, 3, 1.0f, 10.0f}, Case{keys, 3, 1.5f, 10.0f}, Case{keys, 3, 3.0f, 20.0f},
                          Case{nullptr, 0, 1.0f, 0.0f}})
        EXPECT_FLOAT_EQ(EfctOstralePartsGetHeight(c.k, c.n, c.t), c.h) << c.n << " " << c.t;
}

TEST_F(TypesTest, OstralePartsFadeOutRunsOnInTheSameFrame) {
    struct Data {
        EfctOstralePartsInitData d;
        EfctOstrale2InitData ribbon;
    };
    // Parts data and ribbon data share one zeroed block, which must outlive the effect because its
    // work points at the ribbon data.
    auto* data = static_cast<Data*>(zuCalloc(1, sizeof(Data)));
    data->d.ostraleType = 4;
    data->ribbon.pointNums = 4;
    data->d.ostraleInitData.set(&data->ribbon);
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(51);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(51), "osp0");
    EXPECT_EQ(f->createFunc(nullptr), nullptr);
    EfctHeader* h = f->createFunc(&data->d);
    ASSERT_NE(h, nullptr);
    h->core.id = 51;
    EXPECT_EQ(reinterpret_cast<EfctOstralePartsWork*>(h)->ostrale.initData, &data->ribbon);
    EXPECT_EQ(f->renderFunc(h), 1);
    const std::vector<u32> words = script({inst(0x8000, 0.5f), inst(0)});
    auto* code = static_cast<u32*>(zuCalloc(static_cast<int>(words.size()), 4));
    std::memcpy(code, words.data(), words.size() * 4);
    h->core.currentTag = reinterpret_cast<EfctTag*>(code);
    // One call has to pass the 0x8000 instruction and go on to the next: EFCT_RET_END shows the
    // end was reached without waiting for another frame.
    EXPECT_EQ(f->funcTable[0](h), EFCT_RET_END);
    EXPECT_EQ(reinterpret_cast<u32*>(h->core.currentTag), code + 2);
    EfctBasicDestroy(h, 1, 0);
    zuFree(code);
    zuFree(data);
}

// ---- effect motions ----

namespace {

// Builds n nodes in a line, each the child of the one before. Chain(2) gives parents -1 and 0 and
// y offsets 0 and 10.
mk::ModelDesc Chain(int n) {
    mk::ModelDesc d;
    for (int i = 0; i < n; i++) {
        d.initial.push_back(mk::Translate(0, 10.0f * i, 0));
        d.parents.push_back(static_cast<s16>(i - 1));
    }
    d.n_groups = 0;
    return d;
}

// Each frame has two keys to match the two nodes of Chain(2), and the first key's x equals the
// frame number.
std::vector<u8> Anime(int frames) {
    mk::AnimeDesc d;
    d.roots = {true};
    for (int f = 0; f < frames; f++) {
        std::vector<mk::AnimeKey> keys(2);
        for (mk::AnimeKey& k : keys) k.type = TYPE_ROT_TRANS;
        keys[0].t[0] = static_cast<float>(f);
        d.frames.push_back(keys);
    }
    return mk::BuildAnime(d);
}

// The caller owns the returned block and must give it to zuFree.
void* Heap(const std::vector<u8>& b) {
    void* p = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(p, b.data(), b.size());
    return p;
}

class MotionTest : public TypesTest {
protected:
    void SetUp() override {
        TypesTest::SetUp();
        zuInitAnime3d();
        zuAnime3dSetDF(1.0f);
        ClusterAnimeInit();
        InitSubMan();
        model_ = Heap(mk::BuildModel(Chain(2)));
        walk_ = Heap(Anime(30));
        other_ = Heap(Anime(10));
        sc_ = SCCreateCharacter(SC_PRI_CHARA, model_, nullptr);
    }
    // The character is deleted before the model and animations it was given are freed.
    void TearDown() override {
        QuitSubMan();
        SCExecDeleteAll();
        for (void* p : {model_, walk_, other_}) zuFree(p);
        TypesTest::TearDown();
    }
    void* model_ = nullptr;
    void* walk_ = nullptr;
    void* other_ = nullptr;
    SubCharacter* sc_ = nullptr;
};

}  // namespace

TEST_F(MotionTest, CheckEndOnceAnotherAnimationReplacedTheMotion) {
    ASSERT_NE(sc_, nullptr);
    EfctMotionData m{};
    m.flag = EFCT_MOTION_LOOP;
    m.animeSpeed = 1.0f;
    m.motionData.set(walk_);
    EfctBasicMotionStart(sc_, &m);
    EXPECT_EQ(EfctBasicMotionCheckEnd(sc_, &m), 0);
    EXPECT_TRUE(IsSCLoopAnime(sc_));
    // The motion loops and no time passes, so the 1 below comes from the other animation taking
    // its place. A null character or motion counts as not ended.
    SCSetAnime(sc_, other_, 1);
    EXPECT_EQ(EfctBasicMotionCheckEnd(sc_, &m), 1);
    EXPECT_EQ(EfctBasicMotionCheckEnd(nullptr, &m), 0);
    EXPECT_EQ(EfctBasicMotionCheckEnd(sc_, nullptr), 0);
}

TEST_F(MotionTest, AnimeTimeByFramesAndSpeedAZeroSpeedCountingAsOne) {
    gInitRefreshRate();
    gSetIPF(2);
    EfctMotionData m{};
    m.motionData.set(walk_);
    const int frames = zuGetAnime3dFrames(walk_);
    ASSERT_EQ(frames, 30);
    struct Case {
        float speed;
        int frames;
    };
    // At speed 2 the 30 frames last as long as 15; speed 0 gives the same time as speed 1.
    for (const Case& c : {Case{1.0f, frames}, Case{2.0f, frames / 2}, Case{0.0f, frames}}) {
        m.animeSpeed = c.speed;
        // If the conversion returned 0, the comparison below could pass on 0 against 0.
        EXPECT_GT(gGetFtoT(c.frames), 0.0f);
        EXPECT_FLOAT_EQ(EfctBasicMotionGetAnimeTime(&m), gGetFtoT(c.frames)) << c.speed;
    }
    EXPECT_EQ(EfctBasicMotionGetMotionData(nullptr), nullptr);
    EXPECT_EQ(EfctBasicMotionGetAnimeTime(nullptr), 0.0f);
}

TEST_F(MotionTest, SetAnimeFrameShowsThePoseAndLeavesItStill) {
    EfctMotionData m{};
    m.animeSpeed = 1.0f;
    m.motionData.set(walk_);
    // Frame 12 must be current afterwards with the execution bit clear, so the pose does not run
    // on.
    EfctBasicMotionSetAnimeFrame(sc_, &m, 12, 0);
    EXPECT_EQ(SCNowAnimeFrame(sc_), 12);
    EXPECT_FALSE(sc_->status & SCB_ANIME_EXEC);
}

// An effect moved onto the after-sea list leaves the drawing of the other
// effects (the frame never draws that list), and its destruction takes it
// off the list.
TEST_F(TypesTest, AnEffectOnTheAfterSeaListLeavesItWhenDestroyed) {
    const mk::Bytes b = mk::EfctSampleTypesBinary();
    void* copy = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(copy, b.data(), b.size());
    auto* bin = static_cast<EfctBinaryHeader*>(copy);
    EfctInitData* root = EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bin->binSize), 0);
    EfctHeader* h = EfctBasicCreate(root);
    ASSERT_NE(h, nullptr);
    EfctBasicStart(h);

    // The instruction reads its operands through currentTag, so the tag points at this script for
    // one call and is then put back, letting the update below continue the effect's own script.
    const std::vector<u32> words = script({inst(160, 3), inst(0)});
    auto* code = static_cast<u32*>(zuCalloc(static_cast<int>(words.size()), 4));
    std::memcpy(code, words.data(), words.size() * 4);
    EfctTag* keep = h->core.currentTag;
    h->core.currentTag = reinterpret_cast<EfctTag*>(code);
    EfctBasicInstAfterSeaRender(h);
    h->core.currentTag = keep;
    EXPECT_NE(h->afterSeaRender, nullptr);
    EXPECT_TRUE(h->core.flg & EFCT_FLG_RENDER_HOOK);
    EfctControlWorkClearRender();
    EfctBasicUpdate(h, 0.1f);
    EXPECT_EQ(h->renderPriority, nullptr);
    EfctAfterSeaRender();
    EXPECT_EQ(rec.drawn, (std::vector<EfctHeader*>{h}));

    // Destroying the effect takes its node off the list.
    EfctBasicDestroy(h, 1, 0);
    rec.drawn.clear();
    EfctAfterSeaRender();
    EXPECT_TRUE(rec.drawn.empty());
    zuFree(code);
    zuFree(copy);
}
