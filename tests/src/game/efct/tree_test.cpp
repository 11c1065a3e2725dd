// Effect instances and their tree: child order and numbers, refused and
// forced types, unison nodes, destruction one node per call with a
// postponing pre-destroy, start, stop, restart, warp and positions.
#include "src/game/efct/efct_frame.h"
#include "tests/src/game/efct/efct_fixture.h"

namespace efcttest {
namespace {

using Tree = EfctTest;

// Two numberings are checked side by side. Children() and EfctBasicGetChildByNo go by place in the
// list, where the newest child comes first, so place 0 is C. core.childNo counts in order of
// creation, so C has 2 and A has 0.
TEST_F(Tree, ChildOrderAndNumbers) {
    EfctInitData* a = Node(TYPE_PLAIN, "A");
    EfctInitData* b = Node(TYPE_PLAIN, "B");
    EfctInitData* c = Node(TYPE_PLAIN, "C");
    EfctInitData* root = Node(TYPE_PLAIN, "R", {a, b, c});
    EfctHeader* h = EfctBasicCreate(root);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Children(h), "C B A");
    EXPECT_STREQ(EfctBasicGetChildByNo(h, 0)->name, "C");
    EXPECT_EQ(EfctBasicGetChildByNo(h, 3), nullptr);
    EfctHeader* hb = EfctBasicGetChildByInitData(h, b);
    EXPECT_EQ(EfctBasicGetChildByInitData(h, a)->core.childNo, 0);
    EXPECT_EQ(hb->core.childNo, 1);
    EXPECT_EQ(EfctBasicGetChildByInitData(h, c)->core.childNo, 2);
    EXPECT_EQ(a->refCount, 1);
    // The count includes the node asked about: B itself, A and C.
    EXPECT_EQ(EfctBasicGetBrotherNums(hb), 3);

    // Taking a child out unlinks it without destroying it, and the numbers above it close up: with
    // B's 1 gone, C drops from 2 to 1 while A keeps 0.
    EXPECT_EQ(EfctBasicDecChild(h, hb), hb);
    EXPECT_EQ(EfctBasicDecChild(h, hb), nullptr) << "no longer a child";
    EXPECT_EQ(Children(h), "C A");
    EXPECT_EQ(EfctBasicGetChildByInitData(h, a)->core.childNo, 0);
    EXPECT_EQ(EfctBasicGetChildByInitData(h, c)->core.childNo, 1);
    EXPECT_EQ(h->core.childNums, 2);
    // B no longer hangs below h, so destroying h would not reach it; it needs a destroy of its
    // own.
    EfctBasicDestroy(hb, 1, 0);

    // A disabled child is not found by number.
    EfctBasicGetChildByNo(h, 1)->core.statusFlg |= EFCT_STATUS_DISABLE;
    // The list is now "C A", so place 1 is A, which was just disabled. It stays linked all the
    // same: destroying h below still brings A's refCount back to 0.
    EXPECT_EQ(EfctBasicGetChildByNo(h, 1), nullptr);
    EXPECT_EQ(EfctBasicDestroy(h, 1, 0), nullptr);
    EXPECT_EQ(root->refCount, 0);
    EXPECT_EQ(a->refCount, 0);
}

// Both a damage type and a node flagged NO_CREATE are refused by the plain create. Two ways round
// that are tried for each: the forcing call, and the plain call while the control's FORCE_CREATE
// flag is set.
TEST_F(Tree, RefusedAndForcedTypes) {
    EfctInitData* dmg = Node(TYPE_DAMAGE, "D");
    EfctInitData* hidden = Node(TYPE_PLAIN, "H");
    hidden->flg = EFCT_INIT_FLG_NO_CREATE;
    EfctInitData* second = Node(EFCT_ID_SECOND + TYPE_PLAIN, "S");
    EfctInitData* unknown = Node(7, "U");   // no operations registered
    for (EfctInitData* n : {dmg, hidden}) {
        SCOPED_TRACE(n->name);
        EXPECT_EQ(EfctBasicCreate(n), nullptr);
        EfctHeader* forced = EfctBasicForceCreate(n);
        ASSERT_NE(forced, nullptr);
        EfctBasicDestroy(forced, 1, 0);
        EfctControlWorkSetFlg(EFCT_CONTROL_FORCE_CREATE, 1);
        EfctHeader* h = EfctBasicCreate(n);
        ASSERT_NE(h, nullptr);
        EfctBasicDestroy(h, 1, 0);
        // The flag belongs to the shared control work, so it must be off again before the next
        // round expects a refusal, and before the unregistered type is tried after the loop.
        EfctControlWorkSetFlg(EFCT_CONTROL_FORCE_CREATE, 0);
    }
    EXPECT_EQ(EfctBasicCreate(unknown), nullptr);
    EfctHeader* s = EfctBasicCreate(second);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->core.id, TYPE_PLAIN) << "the second numbering is stored mapped";
    EfctBasicDestroy(s, 1, 0);
    // A refused child is simply missing.
    EfctHeader* r = EfctBasicCreate(Node(TYPE_PLAIN, "R", {dmg, Node(TYPE_PLAIN, "K")}));
    EXPECT_EQ(Children(r), "K");
    EfctBasicDestroy(r, 1, 0);
}

// Entries outside the counted table (a level past 3 asks for entry -1)
// make none.
TEST_F(Tree, UnisonNodeMakesOneChild) {
    struct Case {
        int level;
        int kids;
        // Names of the children expected, as Children() prints them; empty when the node is made
        // without a child.
        const char* made;
    } cases[] = {{2, 4, "1"}, {0, 4, "0"}, {1, 4, "2"}, {3, 4, "0"}, {1, 2, ""}, {4, 4, ""}};
    // The children are named by their index, so the result shows which entry was picked: 3 minus
    // the level. Level 2 gives entry 1 and level 1 gives entry 2, which does not exist with only
    // two children. Level 0 is the exception and takes entry 0, not 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<EfctInitData*> kids;
        for (int i = 0; i < c.kids; i++) kids.push_back(Node(TYPE_PLAIN, std::to_string(i).c_str()));
        EfctControlWorkGetWork()->currentUnisonAttackLevel = static_cast<s8>(c.level);
        EfctHeader* h = EfctBasicCreate(Node(TYPE_NODE, "N", kids, {}, {1}));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Children(h), c.made);
        EfctBasicDestroy(h, 1, 0);
    }
    // The table counts one child: the word after it is not a child of this node.
    EfctInitData* one = Node(TYPE_NODE, "N", {Node(TYPE_PLAIN, "0"), Node(TYPE_PLAIN, "1")}, {}, {1});
    // Level 2 asks for entry 1. Its pointer is still there and valid, so only the comparison with
    // childNums keeps that child from being made.
    one->childNums = 1;
    EfctControlWorkGetWork()->currentUnisonAttackLevel = 2;
    EfctHeader* h = EfctBasicCreate(one);
    EXPECT_EQ(Children(h), "");
    EfctBasicDestroy(h, 1, 0);
    // Without bit 0 every child is made.
    EfctHeader* all = EfctBasicCreate(Node(TYPE_NODE, "N", {Node(TYPE_PLAIN, "a"), Node(TYPE_PLAIN, "b")}, {}, {0}));
    EXPECT_EQ(Children(all), "b a");
    EfctBasicDestroy(all, 1, 0);
}

// EfctBasicDestroyRecursive returns the root as long as something is left and null once the root
// itself is gone, so a caller repeats it until null. Three children need three calls, and the root
// goes in a later one.
TEST_F(Tree, DestroyOneNodePerCall) {
    EfctInitData* root = Node(TYPE_PLAIN, "R", {Node(TYPE_PLAIN, "A"), Node(TYPE_PLAIN, "B"), Node(TYPE_PLAIN, "C")});
    EfctHeader* h = EfctBasicCreate(root);
    for (int i = 0; i < 3; i++) EXPECT_EQ(EfctBasicDestroyRecursive(h, 1, 0), h) << i;
    EXPECT_EQ(h->core.childNums, 0);
    // With the answer 0 the root is kept however often the call is repeated; it goes in the first
    // call after the answer turns to 1.
    rec.preDestroyAnswer = 0;
    EXPECT_EQ(EfctBasicDestroyRecursive(h, 1, 0), h) << "postponed";
    EXPECT_EQ(EfctBasicDestroyRecursive(h, 1, 0), h);
    rec.preDestroyAnswer = 1;
    EXPECT_EQ(EfctBasicDestroyRecursive(h, 1, 0), nullptr);
    EXPECT_EQ(EfctControlWorkGetWork()->efctNums, 0u);

    // At once, the pre-destroy cannot hold the tree.
    rec.preDestroyAnswer = 0;
    EfctHeader* g = EfctBasicCreate(root);
    EXPECT_EQ(EfctBasicDestroy(g, 1, 0), nullptr);
    EXPECT_EQ(root->refCount, 0);
    // Deepest first, a postponing grandchild holds its parent.
    EfctHeader* t = EfctBasicCreate(Node(TYPE_PLAIN, "T", {Node(TYPE_PLAIN, "P", {Node(TYPE_PLAIN, "G")})}));
    // The answer is still 0 here, so G stays and P keeps its one child. Once the answer is 1, a
    // single call removes G, P and T, where EfctBasicDestroyRecursive would take one node at a
    // time.
    EXPECT_EQ(EfctBasicDestroyRecursive2(t, 1, 0, 5), t);
    EXPECT_EQ(EfctBasicGetChildByNo(t, 0)->core.childNums, 1);
    rec.preDestroyAnswer = 1;
    EXPECT_EQ(EfctBasicDestroyRecursive2(t, 1, 0, 5), nullptr);
}

// How deep each call reaches differs: start touches the root alone, warp the root and its direct
// child, and restart all three levels.
TEST_F(Tree, StartStopRestartWarp) {
    EfctHeader* h = EfctBasicCreate(Node(TYPE_PLAIN, "R", {Node(TYPE_PLAIN, "A", {Node(TYPE_PLAIN, "G")})}));
    EfctHeader* a = EfctBasicGetChildByNo(h, 0);
    EfctHeader* g = EfctBasicGetChildByNo(a, 0);
    h->core.time = 3.0f;
    EXPECT_EQ(EfctBasicStart(h), h);
    EXPECT_EQ(h->core.time, 0.0f);
    EXPECT_EQ(h->core.flg & (EFCT_FLG_START | EFCT_FLG_VISIBLE), EFCT_FLG_START | EFCT_FLG_VISIBLE);
    EXPECT_EQ(a->core.flg, 0u) << "children are not started";

    EXPECT_EQ(EfctBasicWarp(h), h);
    EXPECT_TRUE(h->core.flg & EFCT_FLG_WARP);
    EXPECT_TRUE(a->core.flg & EFCT_FLG_WARP);
    EXPECT_FALSE(g->core.flg & EFCT_FLG_WARP);

    // The test type has no stop: the machine clears the bits, and reports null.
    EXPECT_EQ(EfctBasicStop(h), nullptr);
    EXPECT_EQ(h->core.flg & (EFCT_FLG_START | EFCT_FLG_VISIBLE | EFCT_FLG_INST), 0u);

    // Dirties the state first, so that the restart has something to clear. The exact comparisons
    // below then show that KEEP is the one bit of flg to survive, and that hide and pause are gone
    // from statusFlg.
    h->core.flg |= EFCT_FLG_KEEP | EFCT_FLG_WARP | EFCT_FLG_VISIBLE | 0x5;
    h->core.statusFlg |= EFCT_STATUS_HIDE | EFCT_STATUS_PAUSE;
    h->vel = zuFVec{1, 2, 3, 0};
    h->core.step = 4;
    rec.log.clear();
    EXPECT_EQ(EfctBasicRestartOnly(h), h);
    EXPECT_EQ(h->core.flg, EFCT_FLG_KEEP);
    EXPECT_EQ(h->core.statusFlg, EFCT_STATUS_OWN_FRAME);
    EXPECT_EQ(h->vel.x, 0.0f);
    EXPECT_EQ(h->core.step, 0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"restart G", "restart A", "restart R"})) << "children first";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(Tree, Positions) {
    EfctHeader* h = EfctBasicCreate(Node(TYPE_PLAIN, "R"));
    EfctHeader* c = EfctBasicCreate(Node(TYPE_PLAIN, "C"));
    EfctBasicAddChild(h, c);
    // Both effects entered the control's list when created; adding C below R takes it out again,
    // leaving one.
    EXPECT_EQ(EfctControlWorkGetWork()->efctNums, 1u) << "a child leaves the list";
    EfctFrameAddChild(h->frame, c->frame);
    const zuFVec rot{0.0f, 1.0f, 0.0f, 0.0f};
    EfctFrameRotateXYZ(h->frame, &rot);
    const zuFVec t{1, 2, 3, 1};
    EfctBasicSetLocalPos(h, &t);
    const zuFVec w{5, 5, 5, 1};
    EXPECT_EQ(EfctBasicSetWorldPos(c, &w), 1);
    zuFVec local;
    EfctBasicGetLocalPos(c, &local);
    // The local position is the plain difference from the parent's: 5-1, 5-2 and 5-3. The parent's
    // turn of 1 about y does not enter into it.
    EXPECT_FLOAT_EQ(local.x, 4.0f);
    EXPECT_FLOAT_EQ(local.y, 3.0f);
    EXPECT_FLOAT_EQ(local.z, 2.0f);
    zuFVec world;
    EXPECT_EQ(EfctBasicGetWorldPos(h, &world), 1);
    EXPECT_FLOAT_EQ(world.z, 3.0f);
    EXPECT_EQ(EfctBasicGetWorldPos(nullptr, &world), 0);
    EXPECT_EQ(EfctBasicSetLocalPos(h, nullptr), 0);

    EfctBasicPrepareWarp(h);
    // The matrix is kept in tmpMat with the position in its last row, so m[3][0] is the x of 1 set
    // above.
    EXPECT_FLOAT_EQ(h->tmpMat.m[3][0], 1.0f);
    EfctBasicDestroy(h, 1, 0);
}

// The caller passes the same slot and root until the result is not 0. The first call makes R, the
// second A and B, the third G; the fourth finds nothing left to make and puts the tree in the
// control's list.
TEST_F(Tree, IncrementalCreationAddsOneGenerationPerCall) {
    EfctInitData* root = Node(TYPE_PLAIN, "R", {Node(TYPE_PLAIN, "A", {Node(TYPE_PLAIN, "G")}), Node(TYPE_PLAIN, "B")});
    EfctHeader* slot = nullptr;
    EXPECT_EQ(EfctBasicCreateRecursive(&slot, root), 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->core.childNums, 0);
    EXPECT_EQ(EfctBasicCreateRecursive(&slot, root), 0);
    EXPECT_EQ(Children(slot), "B A");
    EXPECT_EQ(EfctBasicCreateRecursive(&slot, root), 0);
    EXPECT_EQ(Children(EfctBasicGetChildByNo(slot, 1)), "G");
    // An unfinished tree is held by the slot alone, so nothing that walks the control's list can
    // meet it half built.
    EXPECT_EQ(EfctControlWorkGetWork()->efctNums, 0u);
    EXPECT_NE(EfctBasicCreateRecursive(&slot, root), 0);
    EXPECT_EQ(EfctControlWorkGetWork()->efctHeaderListTop, slot);
    EfctBasicDestroy(slot, 1, 0);
}

// Each tree here is a single node, so n->refCount equals the number of live trees and would show
// one left over from the refused create.
TEST_F(Tree, ListHoldsAtMost128) {
    EfctInitData* n = Node(TYPE_PLAIN, "N");
    std::vector<EfctHeader*> made;
    for (int i = 0; i < EFCT_HEADER_MAX; i++) made.push_back(EfctBasicCreate(n));
    EXPECT_EQ(EfctBasicCreate(n), nullptr);
    EXPECT_EQ(n->refCount, EFCT_HEADER_MAX) << "the refused tree is destroyed";
    EXPECT_EQ(EfctControlWorkSetEfct(made[0]), -1);
    for (EfctHeader* h : made) EfctBasicDestroy(h, 1, 0);
}

}  // namespace
}  // namespace efcttest
