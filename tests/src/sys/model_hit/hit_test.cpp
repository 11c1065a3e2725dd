// Model hit shapes: the stored entries and the red wire viewer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gs/gs_regs.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_model_hit.h"
#include "tests/zu/graph/display/display_fixture.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

// A model of two skeletons: the first carries one shape of every kind (and one
// of a kind past the table), the second none.
struct HitModel {
    std::vector<u8> bytes;
    void* model = nullptr;
    // The pointer is still null if build was never reached.
    ~HitModel() {
        if (model) zuFree(model);
    }
};

// Stores v at a byte offset, growing the buffer with zeros when needed. The memcpy matters because
// the shape records start at entry + 2, which is not a multiple of 4.
template <class T>
void put(std::vector<u8>& b, size_t at, const T& v) {
    if (b.size() < at + sizeof v) b.resize(at + sizeof v);
    std::memcpy(b.data() + at, &v, sizeof v);
}

// Lays out the header, two entry offsets at 0x80, one s16 for each skeleton at 0x88, and the first
// skeleton's entry at 0x90: a count, a 4-byte record for each shape, then the bodies. It returns
// void because ASSERT_EQ needs that.
void build(HitModel& hm, const std::vector<std::pair<u8, std::vector<float>>>& shapes) {
    std::vector<u8>& b = hm.bytes;
    b.assign(sizeof(Model), 0);
    Model m{};
    m.id = 0xFFFF0000u;
    m.revision = 6;
    m.n_skeletons = 2;
    m.hits_offset = 0x80;
    m.skeleton_structure_offset = 0x88;
    const u32 entry = 0x90;
    put(b, 0x80, entry);
    // Offset 0 stands for a skeleton without shapes.
    put(b, 0x84, u32{0});
    put(b, 0x88, s16{-1});
    put(b, 0x8A, s16{0});
    put(b, entry, static_cast<u16>(shapes.size()));
    // Bodies start at the next multiple of 16 after the records. With nine shapes the records end
    // at 0x90 + 2 + 36 = 0xB6, so the first body is at 0xC0.
    u32 body = (entry + 2 + 4 * static_cast<u32>(shapes.size()) + 15) & ~15u;
    for (size_t i = 0; i < shapes.size(); i++) {
        // The body offset counts from the entry, not from the file: 0xC0 is stored as 0x30. The
        // ids start at 100, so an id cannot be mistaken for an index.
        const ModelHitEntryData rec = {shapes[i].first, static_cast<u8>(100 + i), static_cast<u16>(body - entry)};
        put(b, entry + 2 + 4 * i, rec);
        for (size_t k = 0; k < shapes[i].second.size(); k++) put(b, body + 4 * k, shapes[i].second[k]);
        // A shape without floats takes no room and shares its offset with the next one.
        body += static_cast<u32>(16 * ((shapes[i].second.size() * 4 + 15) / 16));
    }
    // The extra quadword keeps even an empty last shape's offset inside the file.
    b.resize(body + 16);
    put(b, 0, m);
    hm.model = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(hm.model, b.data(), b.size());
    ASSERT_EQ(ModelCheck(hm.model, static_cast<u32>(b.size())), 1);
}

// The index equals the kind for the first eight rows, but index 8 holds kind 9. The tests pick
// shapes by index.
const std::vector<std::pair<u8, std::vector<float>>> ALL_KINDS = {
    {0, {}},
    {1, {0, 0, 0, 10, 0, 1, 0, 50}},                                // cylinder along y
    {2, {0, 0, 0, 20}},                                             // sphere
    {3, {-5, -5, -5, 0, 5, 5, 5, 0}},                               // box around the origin
    {4, {-5, -5, -5, 0, 5, 5, 5, 0, 10, 0, 0, 0}},                  // box around a point
    {5, {1, 0, 0, 4, 0, 1, 0, 4, 0, 0, 1, 4, 0, 0, 0, 0}},          // oriented box
    {6, {0, 0, 0, 0}},                                              // point
    {7, {0, 0, 0, 0, 0, 1, 0, 10}},                                 // segment
    {9, {0, 0, 0, 0}},                                              // outside the table
};

class Hits : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        TaskStart();
        zuInitSceneContext(&scene_);
        zuSetSceneContext(&scene_);
        zuMat wv{};
        for (int i = 0; i < 4; i++) wv.m[i][i] = 1.0f;
        zuSetWorldViewMatrix(&wv);
        // The screen range in x and y is 1024 to 3072, centred on 2048; z is left practically
        // unbounded.
        model_junk.xyz_min = {1024.0f, 1024.0f, -1e30f, 0.0f};
        model_junk.xyz_max = {3072.0f, 3072.0f, 1e30f, 0.0f};
        // The skeletons in front of the eye.
        matrices_ = static_cast<zuMat*>(zuMalloc(2 * sizeof(zuMat)));
        for (int s = 0; s < 2; s++) {
            matrices_[s] = zuMat{};
            for (int i = 0; i < 4; i++) matrices_[s].m[i][i] = 1.0f;
            // Translation in row 3: a shape at its skeleton's origin lies 1000 in front of the
            // eye.
            matrices_[s].m[3][2] = 1000.0f;
        }
        common_.skeleton_matrices = matrices_;
        // The draw finds the matrices through this global, so a test can move a skeleton by
        // changing matrices_ after the model is built.
        model_common_work = &common_;
    }
    void TearDown() override {
        // The global points at a member of this fixture, so it is cleared before that member goes
        // away.
        model_common_work = nullptr;
        zuFree(matrices_);
        DisplayTest::TearDown();
    }
    std::vector<GsPrim> DrawHits(void* model) {
        // Old records are cleared so that the count returned belongs to this pass alone.
        GsRecordClear();
        DrawAllSkeletonHits(model, nullptr);
        return PrimsNow();
    }
    zuScene scene_{};
    zuMat* matrices_ = nullptr;
    ModelCommonWork common_{};
};

TEST_F(Hits, EntriesAnswerByIndexAndRefuseWhatIsNotThere) {
    HitModel hm;
    build(hm, ALL_KINDS);
    const ModelHitEntry* e = ModelSkeletonHitEntry(hm.model, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ModelHitEntryNData(e), 9);
    EXPECT_EQ(ModelHitEntryNthKind(e, 1), MODEL_HIT_CYLINDER);
    EXPECT_EQ(ModelHitEntryNthId(e, 2), 102);
    const float* sphere = static_cast<const float*>(ModelHitEntryNthBody(e, 2));
    EXPECT_EQ(sphere[3], 20.0f);
    // Nine shapes have indices 0 to 8, so 9 is the first one past the end. Kind and id then answer
    // 0, and the body null.
    EXPECT_EQ(ModelHitEntryNthKind(e, 9), 0);
    EXPECT_EQ(ModelHitEntryNthId(e, -1), 0);
    EXPECT_EQ(ModelHitEntryNthBody(e, 9), nullptr);
    EXPECT_EQ(ModelSkeletonHitEntry(hm.model, 1), nullptr) << "offset 0";
    EXPECT_EQ(ModelSkeletonHitEntry(hm.model, 2), nullptr) << "past the skeletons";
    EXPECT_EQ(ModelHitEntryNData(nullptr), 0);
    Model* m = static_cast<Model*>(hm.model);
    // Changed in the heap copy after the check, so the lookup itself has to notice the missing
    // table.
    m->hits_offset = 0;
    EXPECT_EQ(ModelSkeletonHitEntry(hm.model, 0), nullptr) << "no table";
}

TEST_F(Hits, EveryKindDrawsItsRedWire) {
    struct Case {
        const char* name;
        size_t shape;    // index in ALL_KINDS
        // Each segment of a strip counts as one primitive: a cylinder gives 8 + 8 + 8 and a sphere
        // 3 * 8.
        size_t lines;
        int prim;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0},
        {"cylinder: two circles of 8 segments and 8 joins", 1, 24, GS_PRIM_LINESTRIP},
        {"sphere: three circles", 2, 24, GS_PRIM_LINESTRIP},
        {"box 0", 3, 12, GS_PRIM_LINE},
        {"box 1", 4, 12, GS_PRIM_LINE},
        {"oriented box", 5, 12, GS_PRIM_LINE},
        {"point: three lines", 6, 3, GS_PRIM_LINE},
        {"segment", 7, 0, 0},
        {"kind past the table", 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitModel hm;
        // A model with this single shape, so every line counted comes from it.
        build(hm, {ALL_KINDS[c.shape]});
        std::vector<GsPrim> prims = DrawHits(hm.model);
        ASSERT_EQ(prims.size(), c.lines);
        if (prims.empty()) continue;
        // The low three bits of PRIM hold the primitive type.
        EXPECT_EQ(prims[0].prim & 7, c.prim);
        for (const GsPrim& p : prims) {
            EXPECT_EQ(p.v[1].r, 0xE0);
            EXPECT_EQ(p.v[1].g, 0x40);
            EXPECT_EQ(p.v[1].a, 0x80);
        }
    }
    HitModel all;
    build(all, ALL_KINDS);
    EXPECT_EQ(DrawHits(all.model).size(), size_t{24 + 24 + 12 + 12 + 12 + 3}) << "all shapes in one pass";
}

TEST_F(Hits, DepthTakesTheFixedPointConversionOfXAndY) {
    HitModel hm;
    build(hm, {ALL_KINDS[6]});
    std::vector<GsPrim> prims = DrawHits(hm.model);
    ASSERT_EQ(prims.size(), size_t{3});
    zuMat screen;
    // The world view matrix is the identity here, so view-screen times skeleton is the full
    // transform of the point.
    zuVu0MulMatrix(&screen, zuGetViewScreenMatrix(), &matrices_[0]);
    zuFVec p = {0, 0, 0, 1}, s;
    zuVu0RotTransPers(&s, &screen, &p);
    // Guards the comparison below, which would say little if the depth were close to 0.
    ASSERT_GT(s.z, 1.0f);
    // Z is scaled by 16 just as x and y are for their four fraction bits: a depth of 100.5 would
    // be stored as 1608.
    EXPECT_EQ(prims[0].v[0].z, static_cast<u32>(s.z * 16.0f)) << "the x arm lies at the point's depth";
}

TEST_F(Hits, LinesLeavingTheScreenRangeAreDropped) {
    // The skeleton near the right edge: the point's +x arm and its near z arm
    // (pushed outwards by the perspective) end outside; only the y arm stays.
    HitModel hm;
    build(hm, {ALL_KINDS[6]});
    // This is 1024 * 1000 / 640 = 1600: at depth 1000, x = 1600 lands on 2048 + 640 * 1.6 = 3072.
    const float edge = (3072.0f - 2048.0f) * 1000.0f / 640.0f;   // view x at the right bound
    matrices_[0].m[3][0] = edge - 30.0f;
    std::vector<GsPrim> prims = DrawHits(hm.model);
    ASSERT_EQ(prims.size(), size_t{1});
    // Equal x at both ends identifies the upright arm.
    EXPECT_EQ(prims[0].v[0].x, prims[0].v[1].x);
    // The strip of a sphere crossing the bound loses only the segments with an
    // outside end, and no segment joins two circles.
    HitModel sp;
    build(sp, {ALL_KINDS[2]});
    // The centre is at 1590 and the radius is 20, so the sphere reaches past 1600 on one side and
    // stays well inside on the other.
    matrices_[0].m[3][0] = edge - 10.0f;
    prims = DrawHits(sp.model);
    EXPECT_GT(prims.size(), size_t{0});
    EXPECT_LT(prims.size(), size_t{24});
    for (const GsPrim& p : prims) {
        // GS coordinates carry four fraction bits, so the bound is scaled by 16 too.
        EXPECT_LT(p.v[0].x, 3072 * 16);
        EXPECT_LT(p.v[1].x, 3072 * 16);
    }
}

}  // namespace
