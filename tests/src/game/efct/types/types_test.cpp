/*
 * Covers draw hooks on a character and the small effect types: nodes, flash and sphere, plus type
 * records loaded from a binary. The hook tests put callbacks on a character and read the order of
 * calls from the shared log. The type tests build zeroed data with a few keys, create an effect,
 * step it by hand and compare the result. In the last test, damaged binaries must either lose
 * their children or be refused untouched.
 */
#include <cstring>

#include "src/game/efct/efct_basic_node_epu.h"
#include "src/game/efct/efct_chara_render.h"
#include "src/game/efct/efct_flash.h"
#include "src/game/efct/efct_flash_epu.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_sphere.h"
#include "src/game/efct/efct_sphere_epu.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/types/types_fixture.h"
#include "tests/support/efct_node.h"
#include "tools/lib/efct_builder.h"
#include "zu/sys/zu_memory.h"

using namespace efcttypes;

namespace {

// The hooks write to the same log as the wrapped engine calls, so one list shows the order of
// both.
std::vector<std::string>* callLog() { return &rec.log; }

// Stand for the draw functions a character had before hooks were set; they must still run, and
// must be back in place after the last hook goes.
void own_pre(SubCharacter*) { callLog()->push_back("own pre"); }
void own_post(SubCharacter*) { callLog()->push_back("own post"); }

// Each N makes a separate function, so the log tells which hook ran.
template <int N>
int hook(EfctHeader*) {
    callLog()->push_back("hook " + std::to_string(N));
    return 1;
}

class HookTest : public TypesTest {
protected:
    void SetUp() override {
        TypesTest::SetUp();
        // Zeroed, so efct_work starts null; the tests use that field to see whether hook
        // bookkeeping exists.
        sc_ = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
        sc_->pre_draw_function = own_pre;
        sc_->post_draw_function = own_post;
    }
    void TearDown() override {
        // Freed before the base counts the heap blocks.
        zuFree(sc_);
        TypesTest::TearDown();
    }
    SubCharacter* sc_ = nullptr;
};

}  // namespace

TEST_F(HookTest, PreAndPostHooksComeOffInAnyOrder) {
    void* pre = EfctSetCharaPreRender(sc_, hook<1>, nullptr, 0);
    void* post = EfctSetCharaPostRender(sc_, hook<2>, nullptr, 0);
    ASSERT_NE(pre, nullptr);
    ASSERT_NE(post, nullptr);
    // Setting a hook puts the engine's dispatcher in the character's function pointer; the former
    // function is kept and called by the dispatcher.
    EXPECT_EQ(sc_->pre_draw_function, EfctBasicCharaPreRender);
    EXPECT_EQ(sc_->post_draw_function, EfctBasicCharaPostRender);

    // Removing the pre hook restores only the pre function. The bookkeeping stays, because the
    // post hook still needs it to find its callback and own_post.
    EfctClearCharaPreRender(pre);
    EXPECT_EQ(sc_->pre_draw_function, own_pre);
    EXPECT_EQ(sc_->post_draw_function, EfctBasicCharaPostRender);
    ASSERT_NE(sc_->efct_work, nullptr);
    sc_->post_draw_function(sc_);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"hook 2", "rest env", "own post"}));

    EfctClearCharaPostRender(post);
    EXPECT_EQ(sc_->pre_draw_function, own_pre);
    EXPECT_EQ(sc_->post_draw_function, own_post);
    // With the last hook gone the bookkeeping is released and both of the character's functions
    // are back.
    EXPECT_EQ(sc_->efct_work, nullptr);
    EXPECT_EQ(EfctBasicCharaRenderWorkNums(), 0);
    EXPECT_EQ(EfctSetCharaPreRender(nullptr, hook<1>, nullptr, 0), nullptr);
}

TEST_F(HookTest, HooksRunNewestFirstInsideTheModelDrawing) {
    void* a = EfctSetCharaPreRender(sc_, hook<1>, nullptr, 0);
    // The last argument is 1 for this hook alone, yet the model calls enclose the whole pass: hook
    // 1 and the character's own function also run between them. With 0 for both hooks they do not
    // appear.
    void* b = EfctSetCharaPreRender(sc_, hook<2>, nullptr, 1);
    EfctBasicCharaPreRender(sc_);
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"model post", "hook 2", "hook 1", "rest env", "own pre", "model pre"}));
    EfctClearCharaPreRender(b);
    EfctClearCharaPreRender(a);
    EXPECT_EQ(sc_->pre_draw_function, own_pre);
}

// A handle already removed is not read: it is looked up first.
TEST_F(HookTest, RemovingARemovedHookChangesNothing) {
    void* a = EfctSetCharaPreRender(sc_, hook<1>, nullptr, 0);
    void* b = EfctSetCharaPreRender(sc_, hook<2>, nullptr, 0);
    EfctClearCharaPreRender(a);
    EfctClearCharaPreRender(a);
    // A pre handle given to the post removal is not found there either, so hook 2 stays in place.
    EfctClearCharaPostRender(a);
    EXPECT_EQ(sc_->pre_draw_function, EfctBasicCharaPreRender);
    EfctBasicCharaPreRender(sc_);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"hook 2", "rest env", "own pre"}));
    EfctClearCharaPreRender(b);
    // By now the bookkeeping itself is gone, and the lookup still has to end without a match.
    EfctClearCharaPreRender(b);
    EXPECT_EQ(sc_->efct_work, nullptr);
}

// ---- node, flash, sphere ----

TEST_F(TypesTest, NodeTypesShareOneTable) {
    struct Case {
        int id;
        const char* prefix;
    };
    EfctNodeInitData data{};
    for (const Case& c : {Case{25, "nd00"}, Case{29, "nd04"}, Case{63, "grd0"}, Case{64, "grd1"}, Case{65, "grd4"}}) {
        const EfctBasicFunc* f = EfctControlWorkGetFuncTable(c.id);
        ASSERT_NE(f, nullptr) << c.id;
        EXPECT_STREQ(EfctControlWorkGetFilePrefix(c.id), c.prefix);
        // Null data must be refused with null, not with a half-made header.
        EXPECT_EQ(f->createFunc(nullptr), nullptr);
        EfctHeader* h = f->createFunc(&data);
        ASSERT_NE(h, nullptr);
        EXPECT_NE(h->posKey, nullptr);
        EXPECT_NE(h->frame, nullptr);
        // The create function is called directly, so the test sets the type id itself before the
        // destruction.
        h->core.id = static_cast<u16>(c.id);
        EfctBasicDestroy(h, 1, 0);
    }
}

namespace {

// Data and key tables share one block, so a single zuFree releases them together.
struct FlashData {
    EfctFlashInitData d;
    EfctFlashSizeKey size[2];
    EfctRGBAKey color[1];
};

// The caller frees the result, and not before the flash made from it is destroyed, as the keys lie
// inside the block.
FlashData* MakeFlash(s32 flg) {
    auto* f = static_cast<FlashData*>(zuCalloc(1, sizeof(FlashData)));
    f->d.flg = flg;
    f->d.sizeKeyNums = 2;
    // Size 10 at time 0 and 30 at time 1, so halfway the radius is 20; with the end rate of 2 the
    // light then reaches 40.
    f->size[0] = {1, 1, 0.0f, 10.0f};
    f->size[1] = {1, 1, 1.0f, 30.0f};
    f->d.sizeKey.set(f->size);
    f->d.fStartRate = 1.0f;
    f->d.fEndRate = 2.0f;
    f->color[0] = {0, 0.0f, 255, 128, 0, 255};
    f->d.colorKey.set(f->color);
    f->d.colorKeyNums = 1;
    return f;
}

}  // namespace

TEST_F(TypesTest, FlashLightsTheSceneUnlessItsDataSayNot) {
    // Compared as a difference, since the scene may hold lights already.
    const int lights = zu_scene_global_work.current->light_n;
    for (s32 flg : {0, 1}) {
        FlashData* data = MakeFlash(flg);
        EfctHeader* h = EfctFlashCreate(&data->d);
        ASSERT_NE(h, nullptr);
        h->core.id = 5;
        EXPECT_EQ(zu_scene_global_work.current->light_n, lights + (flg ? 0 : 1)) << flg;
        // The time is set by hand because the type's update is called directly and reads the keys
        // at this time.
        h->core.time = 0.5f;
        EfctFlashUpdate(h, 0.5f);
        EXPECT_FLOAT_EQ(reinterpret_cast<EfctFlashWork*>(h)->r, 20.0f);
        rec.log.clear();
        EfctFlashRender(h);
        EXPECT_EQ(rec.log, (std::vector<std::string>{"circle (0 0 0) r 20 rgba ff0080ff n 64"}));
        if (!flg) {
            EXPECT_FLOAT_EQ(reinterpret_cast<EfctFlashWork*>(h)->light.f_end, 40.0f);
        }
        // A restart clears the header's type bits; the light still leaves the
        // scene with the flash.
        EfctBasicRestart(h);
        EfctBasicDestroy(h, 1, 0);
        EXPECT_EQ(zu_scene_global_work.current->light_n, lights) << flg;
        zuFree(data);
    }
    EXPECT_EQ(EfctFlashCreate(nullptr), nullptr);
}

TEST_F(TypesTest, SphereSpansTheWholeSphereWithoutLatitudeKeys) {
    struct Data {
        EfctSphereInitData d;
        EfctSphereRKeyData r[1];
    };
    auto* data = static_cast<Data*>(zuCalloc(1, sizeof(Data)));
    // The one radius key holds 2 and comes out as a radius of 100. No latitude keys are set, so
    // the angles must run from 0 to π.
    data->r[0] = {1, 1, 0.0f, 2.0f};
    data->d.radiusKey.set(data->r);
    data->d.radiusKeyNums = 1;
    data->d.uLoopVel = 0.5f;
    data->d.vLoopVel = -1.0f;
    EfctHeader* h = EfctSphereCreate(&data->d);
    ASSERT_NE(h, nullptr);
    h->core.id = 13;
    // Two steps of 0.5 s make one second: the u offset reaches 0.5 and the v offset -1, which is
    // not wrapped back to 0.
    EfctSphereUpdate(h, 0.5f);
    EfctSphereUpdate(h, 0.5f);
    auto* w = reinterpret_cast<EfctSphereWork*>(h);
    EXPECT_FLOAT_EQ(w->radius, 100.0f);
    EXPECT_EQ(w->startSheeta, 0.0f);
    EXPECT_FLOAT_EQ(w->endSheeta, 3.14159265f);
    EXPECT_FLOAT_EQ(w->uDiff, 0.5f);
    EXPECT_FLOAT_EQ(w->vDiff, -1.0f);
    EXPECT_EQ(EfctSphereRender(h), 1);
    EfctBasicDestroy(h, 1, 0);
    zuFree(data);
}

// ---- stored type records ----

TEST_F(TypesTest, StoredTypeRecordsLoadAndRefusedOnesMakeNoInstance) {
    struct Case {
        mk::EfctRecordBreak how;
        // An offset past the end costs only the children: the root still loads, with an empty list
        // of names.
        const char* children;   // "" none, null: the binary refused whole
    };
    for (const Case& c : {Case{mk::EfctRecordBreak::None, "ribbon sphere flash"},
                          Case{mk::EfctRecordBreak::OffsetPastEnd, ""},
                          // The keys run on into the next record, which is rewritten.
                          Case{mk::EfctRecordBreak::CountPastTable, nullptr},
                          // The last name runs on into the next node, which is rewritten.
                          Case{mk::EfctRecordBreak::NoTerminator, nullptr}}) {
        const mk::Bytes b = mk::EfctSampleTypesBinary(c.how);
        std::vector<void*> binary;
        EfctInitData* root = EfctTestAttachBinary(binary, b);
        if (!c.children) {
            EXPECT_EQ(root, nullptr);
            // Checks run before the loader changes the binary, so a refused one must still match
            // the source bytes.
            EXPECT_EQ(std::memcmp(binary[0], b.data(), b.size()), 0) << "nothing rewritten";
            zuFree(binary[0]);
            continue;
        }
        ASSERT_NE(root, nullptr);
        EfctHeader* h = EfctBasicCreate(root);
        ASSERT_NE(h, nullptr);
        std::string names;
        // Joins the children's names in list order, which makes a missing or misplaced child
        // visible in one comparison.
        for (EfctHeader* k = h->child; k; k = k->next) names += std::string(names.empty() ? "" : " ") + k->name;
        EXPECT_EQ(names, c.children);
        EfctBasicStart(h);
        // Steps the tree for half a second without drawing, so the loaded keys are actually read.
        for (int f = 0; f < 5; f++) EfctBasicUpdateMainWithoutRender(h, 0.1f);
        EfctBasicDestroy(h, 1, 0);
        // The binary is the test's to free, after the effect created from it is destroyed.
        zuFree(binary[0]);
    }
}
