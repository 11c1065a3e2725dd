// Effect frames: dirty counts through the tree, world matrices recomputed
// root first, removal keeping the world place, characters that follow a
// frame, the hips modes, and the root table's bound.
#include <vector>

#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_frame.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/efct_fixture.h"
#include "zu/sys/zu_memory.h"

namespace efcttest {
namespace {

// The effect camera's own frames leave the root table, which these tests count.
class Frame : public EfctTest {
protected:
    void SetUp() override {
        EfctTest::SetUp();
        EfctBasicCameraClear();
    }
};

TEST_F(Frame, ChildUnderDirtyParentStaysDirtyUntilBothUpdate) {
    EfctFrame* p = EfctFrameCreate();
    EfctFrame* c = EfctFrameCreate();
    const zuFVec t{0, 1, 0, 1};
    EfctFrameTranslate(p, &t);
    EfctFrameAddChild(p, c);
    EXPECT_EQ(EfctFrameWorkGetFrameWork()->rootFrameNums, 1);
    EfctFrameUpdate(p);
    EXPECT_EQ(p->dirtyFlg, 0);
    EXPECT_EQ(c->dirtyFlg, 1);
    EXPECT_EQ(EfctFrameUpdate(c), 1);
    EXPECT_EQ(c->dirtyFlg, 0);
    EXPECT_EQ(EfctFrameUpdate(c), 0) << "clean: nothing recomputed";
    EfctFrameDestroy(c);
    EfctFrameDestroy(p);
}

TEST_F(Frame, GrandchildLTMRecomputesRootFirst) {
    EfctFrame* r = EfctFrameCreate();
    EfctFrame* c = EfctFrameCreate();
    EfctFrame* g = EfctFrameCreate();
    EfctFrameAddChild(r, c);
    EfctFrameAddChild(c, g);
    EfctFrameUpdateAllChild(r);
    const zuFVec a{1, 0, 0, 1}, b{0, 2, 0, 1}, d{0, 0, 3, 1};
    EfctFrameTranslate(c, &b);
    EfctFrameTranslate(g, &d);
    EfctFrameUpdateAllChild(r);
    EfctFrameTranslate(r, &a);
    EXPECT_TRUE(c->dirtyFlg && g->dirtyFlg) << "a root's move marks its descendants";
    const zuMat* m = EfctFrameGetLTM(g);
    EXPECT_FLOAT_EQ(m->m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m->m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(m->m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(c->LTM.m[3][0], 1.0f);
    EXPECT_EQ(r->dirtyFlg + c->dirtyFlg + g->dirtyFlg, 0);

    // Taken out keeping its place in the world.
    EfctFrameRemoveChildKeepLTM(c);
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(g->root, c);
    EXPECT_FLOAT_EQ(c->matrix.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(EfctFrameGetLTM(g)->m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(EfctFrameGetLTM(g)->m[3][0], 1.0f);
    EXPECT_EQ(EfctFrameWorkGetFrameWork()->rootFrameNums, 2);

    // Clearing a root makes its children roots.
    EfctFrameDestroy(c);
    EXPECT_EQ(g->parent, nullptr);
    EXPECT_EQ(g->root, g);
    EXPECT_NE(g->list, nullptr);
    EfctFrameDestroy(g);
    EfctFrameDestroy(r);
    EXPECT_EQ(EfctFrameNumsGet(), 0);
}

TEST_F(Frame, CharactersFollowAndAreFollowed) {
    SubCharacter* sc = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
    sc->scale = 2.0f;
    sc->pos = zuFVec{4, 5, 6, 1};
    for (int i = 0; i < 4; i++) sc->mat.m[i][i] = 3.0f;
    sc->mat.v[3] = zuFVec{7, 8, 9, 1};
    EfctFrame* f = EfctFrameCreate();
    EfctFrameAttachSCMat(f, sc);
    EXPECT_FLOAT_EQ(f->matrix.m[0][0], 1.0f) << "scale removed";
    EXPECT_FLOAT_EQ(f->matrix.m[3][1], 8.0f);
    EfctFrameAttachSCPos(f, sc);
    EXPECT_FLOAT_EQ(f->matrix.m[3][2], 6.0f);

    // Mode 8: the character follows every pass, also a clean frame.
    EfctFrame* d = EfctFrameCreate();
    const zuFVec t{1, 1, 1, 1};
    EfctFrameTranslate(d, &t);
    EfctFrameAttachSCMatToMe(d, sc);
    EfctFrameWorkUpdate();
    EXPECT_FLOAT_EQ(sc->pos.x, 1.0f);
    EXPECT_FLOAT_EQ(sc->mat.m[0][0], 2.0f);
    sc->pos = zuFVec{};
    EfctFrameWorkUpdate();
    EXPECT_FLOAT_EQ(sc->pos.y, 1.0f);
    EXPECT_EQ(d->dirtyFlg, 0);

    // Null frames and characters are accepted.
    EfctFrameAttachSCPos(nullptr, sc);
    EfctFrameAttachSCPos(f, nullptr);
    EXPECT_EQ(EfctFrameGetLTM(nullptr), nullptr);
    EfctFrameDestroy(d);
    EfctFrameDestroy(f);
    zuFree(sc);
}

TEST_F(Frame, RootTableHolds528) {
    std::vector<EfctFrame*> frames;
    for (int i = 0; i < EFCT_ROOT_FRAME_MAX + 1; i++) frames.push_back(EfctFrameCreate());
    EfctFrameWork* w = EfctFrameWorkGetFrameWork();
    EXPECT_EQ(w->rootFrameNums, EFCT_ROOT_FRAME_MAX);
    EXPECT_EQ(frames.back()->list, nullptr) << "the 529th is not entered";
    EXPECT_EQ(EfctFrameWorkAddToRootFrameTable(w, frames.back()), -1);
    // A freed slot is used again.
    EfctFrameDestroy(frames[10]);
    EXPECT_EQ(EfctFrameWorkAddToRootFrameTable(w, frames.back()), EFCT_ROOT_FRAME_MAX);
    EXPECT_EQ(frames.back()->list, &w->rootFrameListTable[10]);
    frames.erase(frames.begin() + 10);
    for (EfctFrame* f : frames) EfctFrameDestroy(f);
    EXPECT_EQ(w->rootFrameNums, 0);
}

}  // namespace
}  // namespace efcttest
