// Effect tree services: walk order and stopping, search by name and type,
// transparency of particle and light leaves, the character draw hooks, the
// camera-quake claim, branch targets and the end of the children's scripts.
#include <string>

#include "src/game/efct/efct_light.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_tree.h"
#include "tests/src/game/efct/battle/battle_fixture.h"
#include "tests/support/efct_inst.h"

namespace efctbattle {
namespace {

using TreeServices = BattleTest;

// Searches by name with the plain type as default. It returns null when nothing matches, so a test
// that uses the result directly relies on the node being there.
EfctHeader* Named(EfctHeader* root, const char* name, int id = TYPE_PLAIN) {
    return EfctBasicSearchChildByName(root, id, name);
}

// A is created before B, yet B and its child are visited first, because the newest child comes
// first and is walked to the bottom.
TEST_F(TreeServices, WalkIsDepthFirstNewestChildFirstAndStops) {
    EfctInitData* b = Node(TYPE_PLAIN, "B", {Node(TYPE_PLAIN, "B1")});
    EfctHeader* r = EfctBasicCreate(Node(TYPE_PLAIN, "R", {Node(TYPE_PLAIN, "A"), b}));
    ASSERT_NE(r, nullptr);
    struct Walk {
        std::string seen;
        std::string stopAt;
    } w;
    // The lambda captures nothing, since it is passed on as a callback; what it collects travels
    // through the data pointer.
    auto cb = [](EfctHeader* h, void* d) -> EfctHeader* {
        auto* w = static_cast<Walk*>(d);
        w->seen += h->name;
        return w->stopAt == h->name ? nullptr : h;
    };
    EXPECT_NE(EfctBasicExecAllChild(r, cb, &w), nullptr);
    EXPECT_EQ(w.seen, "RBB1A");
    // Empties the trace and sets the stop name; B1 and A must then be missing from it.
    w = {"", "B"};
    EXPECT_EQ(EfctBasicExecAllChild(r, cb, &w), nullptr);
    EXPECT_EQ(w.seen, "RB") << "a null stops the whole walk";
    EXPECT_EQ(EfctBasicExecAllChild(nullptr, cb, &w), nullptr);

    // The last argument sets or clears the bit, and the root is included along with its
    // descendants.
    EfctBasicSetAllChildStatusFlg(r, 0x100000, 1);
    EXPECT_TRUE(Named(r, "B1")->core.statusFlg & 0x100000);
    EfctBasicSetAllChildStatusFlg(r, 0x100000, 0);
    EXPECT_FALSE(r->core.statusFlg & 0x100000);
}

TEST_F(TreeServices, SearchNeedsNameAndType) {
    EfctHeader* r = EfctBasicCreate(
        Node(TYPE_PLAIN, "R", {Node(TYPE_PLAIN, "X"), Node(TYPE_PLAIN, "Y", {Node(TYPE_PLAIN, "X")})}));
    // Y is newer than the direct child X, so its whole branch is searched first and the X below it
    // wins.
    EfctHeader* x = Named(r, "X");
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->parent->name, "Y") << "the first in walk order";
    EXPECT_EQ(Named(r, "X", TYPE_MAGIC), nullptr);
    EXPECT_EQ(Named(r, "Z"), nullptr);
    // A null name finds nothing, even though the type matches.
    EXPECT_EQ(EfctBasicSearchChildByName(r, TYPE_PLAIN, nullptr), nullptr);
}

TEST_F(TreeServices, TransparencyReachesParticleAndLightLeavesOnly) {
    // Node type 2 is read as particle parts and 16 as light parts. The root is itself of type 2 to
    // show that it is skipped, and M stands between to show that deeper levels are reached.
    EfctHeader* r = EfctBasicCreate(Node(2, "R", {Node(TYPE_PLAIN, "M", {Node(2, "P"), Node(16, "L")})}));
    // The recording type gives particle parts no work: each gets a blank one.
    for (EfctHeader* h : {r, Named(r, "P", 2)})
        reinterpret_cast<EfctParticleParts*>(h)->particleWork =
            static_cast<EfctParticleWork*>(Alloc(sizeof(EfctParticleWork)));
    EfctParticleWork* root = EfctParticlePartsWork(r);
    EfctParticleWork* p = EfctParticlePartsWork(Named(r, "P", 2));
    EfctLightWork* l = EfctLightPartsWork(Named(r, "L", 16));
    EfctBasicSetTransparency(r, 1.0f, 0.0f, 1);
    EXPECT_EQ(p->transparency_start, 1.0f);
    EXPECT_TRUE(p->flag & PARTICLE_WORK_TRANSPARENCY);
    EXPECT_EQ(l->transparency_start, 1.0f);
    EXPECT_TRUE(l->flg & EFCT_LIGHT_FLG_TRANSPARENCY_FORCE);
    EXPECT_EQ(root->transparency_start, 0.0f) << "the root is not changed";

    // Equal start and end values mean no fade: both are stored as 0 rather than 0.5, and the flag
    // stays although the last argument is 0.
    EfctBasicSetTransparency(r, 0.5f, 0.5f, 0);
    EXPECT_EQ(p->transparency_start, 0.0f);
    EXPECT_EQ(l->transparency_end, 0.0f);
    EXPECT_TRUE(p->flag & PARTICLE_WORK_TRANSPARENCY) << "left alone without a fade";
    // With a real fade from 2 to 1, the last argument 0 does clear the particle's flag, while the
    // light keeps its own.
    EfctBasicSetTransparency(r, 2.0f, 1.0f, 0);
    EXPECT_FALSE(p->flag & PARTICLE_WORK_TRANSPARENCY);
    EXPECT_TRUE(l->flg & EFCT_LIGHT_FLG_TRANSPARENCY_FORCE) << "never cleared here";
}

TEST_F(TreeServices, DrawHooksKeepTheFirstAndShareTheFlag) {
    EfctHeader* h = EfctBasicCreate(Node(TYPE_PLAIN, "H"));
    // The two blocks serve only as distinct addresses to compare.
    auto* first = static_cast<SubCharacter*>(Alloc(64));
    auto* second = static_cast<SubCharacter*>(Alloc(64));
    EfctBasicSetSelfToCharaPreRender(h, first);
    EfctBasicSetSelfToCharaPreRender(h, second);
    EXPECT_EQ(h->charaPreRender, first);
    // A null post hook must not take away the flag that the pre hook has set.
    EfctBasicSetSelfToCharaPostRender(h, nullptr);
    EXPECT_TRUE(h->core.flg & EFCT_FLG_RENDER_HOOK);
    EfctBasicSetSelfToCharaPostRender(h, second);
    // One flag covers both hooks, so it may fall only when the second of them is cleared.
    EfctBasicClearCharaPreRender(h);
    EXPECT_TRUE(h->core.flg & EFCT_FLG_RENDER_HOOK) << "the post hook remains";
    EfctBasicClearCharaPostRender(h);
    EXPECT_FALSE(h->core.flg & EFCT_FLG_RENDER_HOOK);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"clear pre", "clear post"}));
}

// The claim is a bit on each node of the holding tree.
TEST_F(TreeServices, OneTreeAtATimeHoldsTheQuake) {
    EfctHeader* a = EfctBasicCreate(Node(TYPE_PLAIN, "A", {Node(TYPE_PLAIN, "A1")}));
    EfctHeader* b = EfctBasicCreate(Node(TYPE_PLAIN, "B"));
    EfctBasicSetCameraQuakeOccupation(a, 1);
    EXPECT_TRUE(Named(a, "A1")->core.flg & 0x200000) << "the whole tree";
    // While a holds the claim, b asks in vain and stays unmarked. Null, in contrast, is answered
    // with 1.
    EfctBasicSetCameraQuakeOccupation(b, 1);
    EXPECT_FALSE(b->core.flg & 0x200000);
    EXPECT_EQ(EfctBasicCheckCameraQuakeOccupation(b), 0);
    EXPECT_EQ(EfctBasicCheckCameraQuakeOccupation(a), 1);
    EXPECT_EQ(EfctBasicCheckCameraQuakeOccupation(nullptr), 1);
    // The holder gives the claim up for its whole tree; only then can b take it.
    EfctBasicSetCameraQuakeOccupation(a, 0);
    EXPECT_FALSE(Named(a, "A1")->core.flg & 0x200000);
    EfctBasicSetCameraQuakeOccupation(b, 1);
    EXPECT_EQ(EfctBasicCheckCameraQuakeOccupation(b), 1);
    EXPECT_EQ(EfctBasicCheckCameraQuakeOccupation(a), 0);
}

TEST_F(TreeServices, BranchTargetSearch) {
    // Entry 0 is an ordinary instruction, entries 1 and 2 are branch targets, entry 3 ends the
    // script.
    const std::vector<u32> words = script({inst(5, 1), inst(219), inst(219), inst(0)});
    EfctHeader* h = EfctBasicCreate(Node(TYPE_PLAIN, "H", {}, words));
    EfctBasicStartInst(h);
    EfctTag* top = h->core.currentTagTable;
    ASSERT_NE(top, nullptr);
    struct Case {
        int no, result, instNo;
    };
    for (Case c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 0, 3}}) {
        // The search moves both the tag and the instruction number, so each case is put back to
        // the top. Target 2 does not exist: the result is 0 and the position stays at the end, 3.
        h->core.currentTag = top;
        h->core.currentInstNo = 0;
        EXPECT_EQ(EfctBasicJumpBrunchTarget(h, c.no), c.result) << c.no;
        EXPECT_EQ(h->core.currentInstNo, c.instNo) << c.no;
    }
    h->core.currentTag = nullptr;
    EXPECT_EQ(EfctBasicJumpBrunchTarget(h, 0), 0);
}

TEST_F(TreeServices, RunningGrandchildKeepsTheChildrenBusy) {
    EfctHeader* r = EfctBasicCreate(Node(TYPE_PLAIN, "R", {Node(TYPE_PLAIN, "C", {Node(TYPE_PLAIN, "G")})}));
    // Clears the script flag on the whole tree first, so that only the flags set below decide the
    // answer.
    EfctBasicSetAllChildFlg(r, EFCT_FLG_INST, 0);
    r->core.flg |= EFCT_FLG_INST;
    EXPECT_EQ(EfctBasicCheckAllChildInstEnd(r), 1) << "its own script does not count";
    Named(r, "G")->core.flg |= EFCT_FLG_INST;
    EXPECT_EQ(EfctBasicCheckAllChildInstEnd(r), 0);

    // The effect keeps the address of the owner's variable, not a copy of the pointer in it.
    EfctHeader* owner = r;
    EfctBasicSetAutoDestroy(r, &owner);
    EXPECT_EQ(r->headerP, &owner);
    EXPECT_TRUE(r->core.statusFlg & EFCT_STATUS_AUTO_DESTROY);
    EXPECT_EQ(EfctBasicSetInitDataByNo(r, 2), 0) << "the type has no init-data switch";
}

}  // namespace
}  // namespace efctbattle
