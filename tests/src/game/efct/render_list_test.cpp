// Drawing order: render-priority levels, the depth sort inside a level, the
// node pool's limit.
#include <string>
#include <vector>

#include "src/game/efct/efct_render_list.h"
#include "tests/src/game/efct/efct_fixture.h"
#include "zu/scene/zu_scene.h"

namespace efcttest {
namespace {

// Runs effects through the real update and render. Drawn turns the log into a string, so that a
// test states the drawing order as names.
class RenderList : public EfctTest {
protected:
    void SetUp() override {
        EfctTest::SetUp();
        rec.realRender = true;
        scene_ = static_cast<zuScene*>(Alloc(sizeof(zuScene)));
        zuInitSceneContext(scene_);
        zuSetSceneContext(scene_);
        // Starts as all zeros, so only the diagonal has to be filled in.
        zuMat identity = {};
        for (int i = 0; i < 4; i++) identity.m[i][i] = 1.0f;
        zuSetWorldViewMatrix(&identity);   // view depth = world z
    }
    void TearDown() override {
        // Cleared before the base fixture goes, so the library no longer points to this test's
        // scene.
        zuSetSceneContext(nullptr);
        EfctTest::TearDown();
    }
    // Creates and starts a plain effect at depth z. The flags are added after the start, in time
    // for the update in Drawn.
    EfctHeader* At(const char* name, float z, u32 flg = 0) {
        names_.push_back(name);
        EfctHeader* h = EfctBasicCreate(Node(TYPE_PLAIN, names_.back().c_str()));
        EfctBasicStart(h);
        const zuFVec pos = {0, 0, z, 1};
        EfctBasicSetWorldPos(h, &pos);
        h->core.flg |= flg;
        return h;
    }
    // The order of the draw of one frame.
    std::string Drawn() {
        // The update is what asks for the render nodes. The log is cleared after it, so that only
        // entries of the render call remain.
        EfctControlWorkUpdate();
        rec.log.clear();
        EfctControlWorkRender();
        std::string s;
        for (const std::string& e : rec.log)
            if (e.rfind("render ", 0) == 0) s += e.substr(7) + " ";
        return s;
    }
    std::vector<std::string> names_;
    zuScene* scene_ = nullptr;
};

TEST_F(RenderList, FarthestFirst) {
    At("A", 10);
    At("B", 30);
    At("C", 20);
    // The view looks along +z, so the largest z is the farthest: 30, 20, 10.
    EXPECT_EQ(Drawn(), "B C A ");
}

TEST_F(RenderList, TiesAndTheNoSortFlag) {
    // The list is updated in order of creation: P gets its node before Q.
    At("P", 5);
    At("Q", 5);
    At("N", -5);
    At("Z", 50, EFCT_FLG_NO_ZSORT);
    At("F", 1);
    const std::string drawn = Drawn();
    // By depth this is 5, 5, 1, 0, -5. Z stands at 50 but is sorted as 0, between F and N.
    EXPECT_EQ(drawn, "Q P F Z N ") << "ties in reverse order of their nodes; Z at depth 0";
}

TEST_F(RenderList, PoolGivesOutAtMost255NodesAFrame) {
    // More requests than top-level effects can exist: priority chains ask too.
    EfctHeader* h = At("E", 1);
    EfctControlWorkClearRender();
    int given = 0;
    // The same effect asks each time. Of 300 requests 255 get a node and the remaining 45 get
    // null.
    for (int i = 0; i < 300; i++)
        if (EfctControlWorkAddRender(h)) given++;
    EXPECT_EQ(given, EFCT_RENDER_PRIORITY_MAX);
    int nodes = 0;
    // The outer loop goes from level to level, the inner one down the chain of equal priority,
    // which starts with the level's own head.
    for (EfctRenderPriority* l = EfctControlWorkGetTopPriority(); l; l = EfctControlWorkGetNextPriority(l))
        for (EfctRenderPriority* n = l; n; n = EfctControlWorkGetChildRenderPriority(n)) nodes++;
    EXPECT_EQ(nodes, 255) << "all in one level";
    EfctControlWorkClearRender();
    EXPECT_NE(EfctControlWorkAddRender(h), nullptr) << "the next frame starts a fresh pool";
    // With the render flag off a request returns null even though the pool has just been emptied.
    EfctControlWorkSetFlg(EFCT_CONTROL_RENDER, 0);
    EfctControlWorkClearRender();
    EXPECT_EQ(EfctControlWorkAddRender(h), nullptr) << "drawing is off";
}

TEST_F(RenderList, ANodeFromAnEarlierFrameIsNotTakenFromItsNewHolder) {
    EfctHeader* old = At("O", 1);
    EfctHeader* now = At("N", 1);
    old->renderPriority = EfctControlWorkAddRender(old);
    // Empties the pool but leaves the pointer in old as it was, so old and now hold the same node
    // after the next request.
    EfctControlWorkClearRender();
    now->renderPriority = EfctControlWorkAddRender(now);
    ASSERT_EQ(now->renderPriority, old->renderPriority) << "the pool's first node again";
    // Destroying old may remove a node only if that node still belongs to it. Otherwise now would
    // vanish from this frame's list.
    EfctBasicDestroy(old, 1, 0);
    EXPECT_EQ(EfctControlWorkGetTopPriority(), now->renderPriority);
}

TEST_F(RenderList, LevelsFromHighestAndRemoval) {
    EfctControlWork* w = EfctControlWorkGetWork();
    EfctHeader* h[5];
    for (int i = 0; i < 5; i++) h[i] = At("L", 0);
    const int pri[5] = {1, 3, 1, 2, 3};
    EfctRenderPriority* node[5];
    for (int i = 0; i < 5; i++) {
        // The steps of EfctControlWorkAddRender done by hand, so that each node can be given its
        // own priority before it is linked.
        node[i] = EfctControlWorkGetFreePriority(w);
        EfctRenderPrioritySetUp(node[i], h[i]);
        node[i]->pri = pri[i];
        EfctControlWorkAddRenderList(w, node[i]);
        // EfctControlWorkDelRender finds the node through this pointer.
        h[i]->renderPriority = node[i];
    }
    // Writes each level as its priority and one x per node, so two nodes at priority 3 give
    // "3:xx".
    auto shape = [] {
        std::string s;
        for (EfctRenderPriority* l = EfctControlWorkGetTopPriority(); l; l = EfctControlWorkGetNextPriority(l)) {
            s += std::to_string(l->pri) + ":";
            for (EfctRenderPriority* n = l; n; n = EfctControlWorkGetChildRenderPriority(n)) s += "x";
            s += " ";
        }
        return s;
    };
    EXPECT_EQ(shape(), "3:xx 2:x 1:xx ");
    EfctControlWorkDelRender(h[1]);   // head of the first level, with a further node
    // The next node of the chain moves up as the head and must take over the link to level 2.
    EXPECT_EQ(EfctControlWorkGetTopPriority(), node[4]);
    EXPECT_EQ(shape(), "3:x 2:x 1:xx ");
    EfctControlWorkDelRender(h[3]);   // a level of one node
    EXPECT_EQ(shape(), "3:x 1:xx ");
    EfctControlWorkDelRender(h[2]);   // inside a chain
    EXPECT_EQ(shape(), "3:x 1:x ");
    // node[2] has just left the chain of node[0], so there is nothing to unlink and the result is
    // null.
    EXPECT_EQ(EfctControlWorkDelSamePriorityLink(node[0], node[2]), nullptr);
    EfctControlWorkDelRender(h[4]);
    EfctControlWorkDelRender(h[0]);
    EXPECT_EQ(EfctControlWorkGetTopPriority(), nullptr);
}

}  // namespace
}  // namespace efcttest
