#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/map3d/clani.h"
#include "tools/lib/model_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

// An animation file in the engine heap.
struct HeapAnime {
    void* data;
    u32 size;
    explicit HeapAnime(const std::vector<u8>& bytes) : size(static_cast<u32>(bytes.size())) {
        data = zuMalloc(static_cast<int>(bytes.size()));
        std::memcpy(data, bytes.data(), bytes.size());
    }
    ~HeapAnime() { zuFree(data); }
    HeapAnime(const HeapAnime&) = delete;
    HeapAnime& operator=(const HeapAnime&) = delete;
};

class ClusterAnimeTest : public testing::Test {
protected:
    void SetUp() override { ClusterAnimeInit(); }
    void TearDown() override { ClusterAnimeTini(); }

    // Weight of cluster 0 after one step to frame t (set by hand).
    static float WeightAt(ClusterAnime* ca, float t, int loop = 1) {
        ClusterAnimeSetFrame(ca, t);
        ClusterAnimeExec(ca, loop);
        return ca->weights[0];
    }
};

// 30 frames; cluster 0 ramps 0 -> 1 over frames 0-10 and falls to 0.5 at 29.
HeapAnime* Face() {
    return new HeapAnime(mk::BuildClusterAnime(30, 1, {{{0, 0}, {10, 4096}, {29, 2048}}, {{0, 4096}}}));
}

TEST_F(ClusterAnimeTest, LinearKeys) {
    HeapAnime* a = Face();
    ASSERT_EQ(ClusterAnimeCheck(a->data, a->size), 1);
    ClusterAnime* ca = ClusterAnimeNew(2);
    ClusterAnimeSet(ca, a->data);
    struct Case {
        float t;
        float w;
    } cases[] = {{0.0f, 0.0f}, {5.0f, 0.5f}, {10.0f, 1.0f}, {10.5f, 1.0f - 0.5f * 0.5f / 19.0f}, {29.0f, 0.5f},
                 // The wrap interval runs from the last key back to the first.
                 {29.5f, 0.25f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WeightAt(ca, c.t), c.w) << c.t;
    EXPECT_FLOAT_EQ(ca->weights[1], 1.0f);   // a single key holds its weight
    float out[2] = {-1.0f, -1.0f};
    EXPECT_EQ(ClusterAnimeGetWeights(ca, out), out);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    ClusterAnimeDelete(ca);
    delete a;
}

TEST_F(ClusterAnimeTest, Timing) {
    HeapAnime* a = Face();
    ClusterAnime* ca = ClusterAnimeNew(2);
    ClusterAnimeSetFPS(30.0f);
    ClusterAnimeSetDT(0.5f);   // 15 frames a step
    ClusterAnimeSet(ca, a->data);
    EXPECT_EQ(ClusterAnimeIsRunning(ca), 1);

    // The step after Set evaluates frame 0 without advancing.
    EXPECT_EQ(ClusterAnimeExec(ca, 1), 0);
    EXPECT_EQ(ca->frame_no, 0.0f);
    EXPECT_EQ(ClusterAnimeExec(ca, 1), 0);
    EXPECT_EQ(ca->frame_no, 15.0f);
    // Looping: 30 -> one subtraction of the length.
    EXPECT_EQ(ClusterAnimeExec(ca, 1), 0);
    EXPECT_EQ(ca->frame_no, 0.0f);

    // SetFrame holds one step, then time runs again.
    ClusterAnimeSetDF(2.0f);
    ClusterAnimeSetFrame(ca, 10.0f);
    ClusterAnimeExec(ca, 0);
    EXPECT_EQ(ca->frame_no, 10.0f);
    EXPECT_FLOAT_EQ(ca->weights[0], 1.0f);
    ClusterAnimeExec(ca, 0);
    EXPECT_EQ(ca->frame_no, 12.0f);

    // Without looping the step that passes frame 29 clamps and reports the end.
    ClusterAnimeSetSpeed(ca, 10.0f);
    EXPECT_EQ(ClusterAnimeExec(ca, 0), 1);
    EXPECT_EQ(ca->frame_no, 29.0f);
    ClusterAnimeReset(ca);
    EXPECT_EQ(ClusterAnimeExec(ca, 0), 0);
    EXPECT_EQ(ca->frame_no, 0.0f);

    EXPECT_EQ(ClusterAnimeExec(nullptr, 0), 1);
    ClusterAnimeSet(ca, nullptr);
    EXPECT_EQ(ClusterAnimeIsRunning(ca), 0);
    EXPECT_EQ(ca->weights[1], 0.0f);
    EXPECT_EQ(ClusterAnimeExec(ca, 1), 1);
    ClusterAnimeDelete(ca);
    delete a;
}

TEST_F(ClusterAnimeTest, OtherRevisionsAnimateNothing) {
    for (u16 revision : {0, 2}) {
        HeapAnime a(mk::BuildClusterAnime(30, revision, {{{0, 4096}, {29, 4096}}}));
        ClusterAnime* ca = ClusterAnimeNew(1);
        ClusterAnimeSet(ca, a.data);
        EXPECT_EQ(WeightAt(ca, 5.0f), 0.0f) << revision;
        ClusterAnimeDelete(ca);
    }
}

TEST_F(ClusterAnimeTest, SetIgnoresForeignFiles) {
    HeapAnime good(mk::BuildClusterAnime(30, 1, {{{0, 4096}}}));
    HeapAnime two(mk::BuildClusterAnime(30, 1, {{{0, 0}}, {{0, 0}}}));
    ClusterAnime* ca = ClusterAnimeNew(1);
    ClusterAnimeSet(ca, good.data);
    ClusterAnimeSet(ca, two.data);          // cluster count differs
    EXPECT_EQ(ca->data, good.data);
    *static_cast<u32*>(two.data) = 0x12345678;
    ClusterAnimeSet(ca, two.data);          // wrong id
    EXPECT_EQ(ca->data, good.data);
    ClusterAnimeDelete(ca);
    ClusterAnimeDelete(ca);                 // unused slot: ignored
}

// Key lists that break the order still give a weight and return.
TEST_F(ClusterAnimeTest, MalformedKeysTerminate) {
    HeapAnime late(mk::BuildClusterAnime(30, 1, {{{5, 1000}, {10, 3000}}}));
    HeapAnime shuffled(mk::BuildClusterAnime(30, 1, {{{0, 0}, {20, 4096}, {3, 100}, {15, 2000}, {29, 0}}}));
    ClusterAnime* ca = ClusterAnimeNew(1);
    ClusterAnimeSet(ca, late.data);
    EXPECT_FLOAT_EQ(WeightAt(ca, 2.0f), 1000.0f / 4096.0f);   // before the first key
    EXPECT_FLOAT_EQ(WeightAt(ca, 20.0f), 3000.0f / 4096.0f);  // after the last
    ClusterAnimeSet(ca, shuffled.data);
    for (float t = 0.0f; t < 30.0f; t += 0.5f) {
        const float w = WeightAt(ca, t);
        EXPECT_TRUE(w >= -1.0f && w <= 1.0f) << t;
    }
    ClusterAnimeDelete(ca);
}

TEST_F(ClusterAnimeTest, CheckRefusesListsOutsideTheFile) {
    std::vector<u8> bytes = mk::BuildClusterAnime(30, 1, {{{0, 0}, {29, 4096}}});
    HeapAnime ok(bytes);
    EXPECT_EQ(ClusterAnimeCheck(ok.data, ok.size), 1);
    EXPECT_EQ(ClusterAnimeCheck(ok.data, 12), 0);
    EXPECT_EQ(ClusterAnimeCheck(ok.data, 22), 0);   // key list cut short
    HeapAnime bad(bytes);
    static_cast<u32*>(bad.data)[4] = 0x10000;       // offset past the end
    EXPECT_EQ(ClusterAnimeCheck(bad.data, bad.size), 0);
}

TEST_F(ClusterAnimeTest, PoolHoldsOneHundred) {
    std::vector<ClusterAnime*> all;
    for (int i = 0; i < 100; i++) {
        ClusterAnime* ca = ClusterAnimeNew(i % 3);
        ASSERT_NE(ca, nullptr) << i;
        all.push_back(ca);
    }
    EXPECT_EQ(ClusterAnimeNew(1), nullptr);
    ClusterAnimeDelete(all[42]);
    EXPECT_EQ(ClusterAnimeNew(2), all[42]);
    ClusterAnimeTini();   // frees every weight array
    EXPECT_NE(ClusterAnimeNew(0), nullptr);
}

}  // namespace
