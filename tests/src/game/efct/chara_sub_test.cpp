/*
 * Checks the queries that turn a node or null number of a character into a matrix or a point. The
 * fixture writes the node matrices and the character's own matrix by hand, all plain translations,
 * so an expected world position is a simple sum. The tests then cover characters without the model
 * bit, node numbers inside and outside the skeleton, nulls resolved to their nodes, and the lumbar
 * point. Each test gets a new character and may overwrite its matrices freely.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

#include "src/game/efct/efct_chara_sub.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "tools/lib/model_builder.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// A character of three nodes with null 7 on node 2; node i's model-space
// matrix a translation by (i, 10 i, 0), the character's own by (100, 0, 0).
class EfctCharaSub : public testing::Test {
protected:
    void SetUp() override {
        std::memset(&scene_, 0, sizeof scene_);
        zuInitSceneContext(&scene_);
        zuSetSceneContext(&scene_);
        zuInitAnime3d();
        ClusterAnimeInit();
        InitViewMan();
        InitSubMan();
        mk::ModelDesc d;
        for (int i = 0; i < 3; i++) {
            d.initial.push_back(mk::Translate(0, 10.0f * i, 0));
            // These initial matrices only describe the model; the parents -1, 0, 1 make the nodes
            // a single chain with node 0 as its root.
            d.parents.push_back(static_cast<s16>(i - 1));
        }
        d.funcs = {{2, 7}};
        d.n_groups = 0;
        const std::vector<u8> bytes = mk::BuildModel(d);
        model_ = zuMalloc(static_cast<int>(bytes.size()));
        std::memcpy(model_, bytes.data(), bytes.size());
        sc_ = SCCreateCharacter(SC_PRI_CHARA, model_, nullptr);
        ASSERT_NE(sc_, nullptr);
        nodes_ = ModelWorkMatrices(SCModelWorkAdr(sc_));
        // nodes_ points into the character's own model work, so these writes are what the queries
        // read. With the character at x 100, node 2 lies at (102, 20, 0) in the world.
        for (int i = 0; i < 3; i++) nodes_[i] = mk::Translate(static_cast<float>(i), 10.0f * i, 0);
        sc_->mat = mk::Translate(100, 0, 0);
    }
    void TearDown() override {
        QuitSubMan();
        // The characters refer to the model's memory, so they are deleted before it is freed.
        SCExecDeleteAll();
        zuFree(model_);
        zuSetSceneContext(nullptr);
    }

    zuScene scene_;
    void* model_ = nullptr;
    SubCharacter* sc_ = nullptr;
    zuMat* nodes_ = nullptr;
};

// Compares the bytes, with no tolerance, which suits matrices that should be exact copies.
bool same(const zuMat& a, const zuMat& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(EfctCharaSub, WithoutTheModelBitEveryQueryFails) {
    SubCharacter* bare = SCCreateNoModelCharacter(SC_PRI_EFFECT);
    // sc_ still has its model data and loses only the status bit, while bare never had a model.
    // Both must be refused alike, so the bit decides and not the data.
    sc_->status &= ~SCB_WITH_MODEL;
    for (SubCharacter* s : {sc_, bare}) {
        // Recognizable values put in beforehand show that a refused query leaves its output
        // untouched.
        zuMat m = mk::Translate(1, 2, 3);
        zuFVec v = {4, 5, 6, 7};
        const std::function<int()> queries[] = {
            [&] { return EfctSCGetNullMat(&m, s, 7); },      [&] { return EfctSCGetLocalNullMat(&m, s, 7); },
            [&] { return EfctSCGetSkeltonMat(&m, s, 0); },   [&] { return EfctSCGetLocalSkeltonMat(&m, s, 0); },
            [&] { return EfctSCGetNullPos(&v, s, 7); },      [&] { return EfctSCGetSkeltonPos(&v, s, 0); },
            [&] { return EfctSCGetLumberPos(&v, s); },
        };
        for (const auto& q : queries) EXPECT_EQ(q(), 0);
        EXPECT_TRUE(same(m, mk::Translate(1, 2, 3)));
        EXPECT_EQ(v.x, 4.0f);
        // 0 is also the number of the root node, so a caller cannot tell this answer from a real
        // one and has to check the model bit first. With a model, an unknown null gives -1.
        EXPECT_EQ(EfctSCGetSkeltonNoByNullID(s, 7), 0) << "0, not -1";
    }
    sc_->status |= SCB_WITH_MODEL;
}

TEST_F(EfctCharaSub, NodesWithinTheSkeletonAndNulls) {
    const struct {
        int skNo;
        int ok;
    } cases[] = {{0, 1}, {2, 1}, {3, 0}, {-1, 0}, {INT_MIN, 0}};
    // The cases are both ends of the valid range 0 to 2, the first number past it, and negative
    // ones down to INT_MIN.
    for (const auto& c : cases) {
        zuMat local = {}, world = {};
        zuFVec pos = {};
        EXPECT_EQ(EfctSCGetLocalSkeltonMat(&local, sc_, c.skNo), c.ok) << c.skNo;
        EXPECT_EQ(EfctSCGetSkeltonMat(&world, sc_, c.skNo), c.ok) << c.skNo;
        EXPECT_EQ(EfctSCGetSkeltonPos(&pos, sc_, c.skNo), c.ok) << c.skNo;
        if (!c.ok) continue;
        EXPECT_TRUE(same(local, nodes_[c.skNo]));
        EXPECT_EQ(pos.x, 100.0f + c.skNo);
        EXPECT_EQ(pos.y, 10.0f * c.skNo);
        EXPECT_EQ(pos.w, 1.0f);
        EXPECT_EQ(world.v[3].x, pos.x);
    }
    EXPECT_EQ(EfctSCGetSkeltonNoByNullID(sc_, 7), 2);
    EXPECT_EQ(EfctSCGetSkeltonNoByNullID(sc_, 99), -1);
    zuMat null = {}, node = {}, local = {};
    EXPECT_EQ(EfctSCGetNullMat(&null, sc_, 7), 1);
    EXPECT_EQ(EfctSCGetSkeltonMat(&node, sc_, 2), 1);
    EXPECT_TRUE(same(null, node));
    EXPECT_EQ(EfctSCGetLocalNullMat(&local, sc_, 7), 1);
    EXPECT_TRUE(same(local, nodes_[2]));
    zuFVec head = {};
    EXPECT_EQ(EfctSCGetNullPos(&head, sc_, 7), 1);
    EXPECT_EQ(head.x, 102.0f);
    EXPECT_EQ(EfctSCGetNullMat(&null, sc_, 99), 0);
    EXPECT_EQ(EfctSCGetNullPos(&head, sc_, 99), 0);
    // Returns the address inside the work's matrix array, not a copy, so writing through it moves
    // the node.
    EXPECT_EQ(ModelSkeltonMatrix(SCModelWorkAdr(sc_), 1), nodes_ + 1);
    EXPECT_EQ(ModelSkeltonMatrix(nullptr, 1), nullptr);
}

TEST_F(EfctCharaSub, LumbarPointAtTheCharactersOwnHeight) {
    // Standing on a floor raised to 40, hips 90 above the model's origin.
    nodes_[0] = mk::Translate(5, 90, 3);
    sc_->mat = mk::Translate(100, 40, 0);
    sc_->pos.y = 40.0f;
    zuFVec hip = {}, lumbar = {};
    EXPECT_EQ(EfctSCGetSkeltonPos(&hip, sc_, 0), 1);
    // Node 0 gives x and z, 100 + 5 and 0 + 3, but its 90 above the origin is left out: the hip is
    // at 90 + 40 = 130, the lumbar point at the character's 40.
    EXPECT_EQ(EfctSCGetLumberPos(&lumbar, sc_), 1);
    EXPECT_EQ(hip.y, 130.0f);
    EXPECT_EQ(lumbar.x, 105.0f);
    EXPECT_EQ(lumbar.y, 40.0f);
    EXPECT_EQ(lumbar.z, 3.0f);
}

}  // namespace
