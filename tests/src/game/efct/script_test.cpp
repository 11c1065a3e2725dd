// The script machine and the instance update: flags and waits at 1/60 s,
// skipped and type instructions, the step budget of a script that never
// waits, pause, priority chains, hidden instances and self-destruction.
#include "src/game/efct/efct_script.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/efct_fixture.h"

namespace efcttest {
namespace {

using Script = EfctTest;

constexpr float FRAME = 1.0f / 60.0f;

EfctHeader* Started(EfctInitData* n) {
    EfctHeader* h = EfctBasicCreate(n);
    EfctBasicStart(h);
    return h;
}

// Instructions are numbered from 0, so currentInstNo 2 is the wait and 3 the End. Both flag
// instructions and the wait's first call run in one update, because setting a flag does not end
// the frame.
TEST_F(Script, FlagsThenWaitThenEnd) {
    EfctHeader* h = Started(Node(TYPE_PLAIN, "S", {},
                                 {script({inst(3, 0x1u, 1), inst(3, 0x2u, 1), inst(2, 0.5f), inst(0)})}));
    EfctBasicUpdate(h, FRAME);
    EXPECT_EQ(h->core.flg & 0x3, 0x3u);
    EXPECT_TRUE(h->core.flg & EFCT_FLG_WAIT) << "the wait's first call ran in frame 1";
    EXPECT_EQ(h->core.currentInstNo, 2);
    int frames = 1;
    // The bound of 100 frames turns a wait that never ends into a failed check rather than a hang.
    while (h->core.flg & EFCT_FLG_INST && frames < 100) {
        EfctBasicUpdate(h, FRAME);
        frames++;
    }
    // 30 frames of 1/60 s after the first reach 0.5 s (within float
    // rounding, one frame more); End runs in that same frame.
    EXPECT_GE(frames, 31);
    EXPECT_LE(frames, 32);
    EXPECT_FALSE(h->core.flg & EFCT_FLG_WAIT);
    EXPECT_EQ(h->core.currentInstNo, 3);
    EfctBasicDestroy(h, 1, 0);
}

// 0x8000 + n picks entry n of the type table and 0xC000 + n entry 88 + n, so 0xC000 + 2 also lands
// on 90. An id that reaches no handler is passed over like the unknown 300 and 4000.
TEST_F(Script, SkippedAndTypeInstructions) {
    struct Case {
        int id;
        u16 typeInst;
        const char* ran;   // what the type table logged
    } cases[] = {
        {TYPE_PLAIN, 0x8000 + 90, "type 90"},
        {TYPE_PLAIN, 0xC000 + 2, "type 90"},
        {TYPE_MAGIC, 0x8000 + 90, ""},          // past the magic control's 88
        {TYPE_MAGIC, 0x8000 + 2, "type 2"},
        {TYPE_PLAIN, 0x8000 + 91, ""},          // past the table
        {TYPE_PLAIN, 0x8000 + 5, ""},           // a null entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeInst);
        EfctHeader* h = Started(Node(c.id, "S", {}, {script({inst(300, 1, 2, 3), inst(4000), inst(c.typeInst), inst(3, 0x4u, 1), inst(0)})}));
        // Drops what creating and starting logged, so that only the update's entries remain.
        rec.log.clear();
        EfctBasicUpdate(h, FRAME);
        EXPECT_TRUE(h->core.flg & 0x4) << "everything ran in one frame";
        // Five instructions numbered from 0 put End at 4; the number would fall short if skipped
        // ones were left out.
        EXPECT_EQ(h->core.currentInstNo, 4) << "skipped instructions count";
        std::string typeRan;
        for (const std::string& l : rec.log)
            if (l.rfind("type", 0) == 0) typeRan = l;
        EXPECT_EQ(typeRan, c.ran);
        EfctBasicDestroy(h, 1, 0);
    }
}

// A handler that jumps back to the script's start without waiting.
int jump_back(EfctHeader* h) {
    // Tag and number move back together, since the number tells which instruction the tag stands
    // on.
    h->core.currentTag = h->core.currentTagTable;
    h->core.currentInstNo = 0;
    return EFCT_RET_END;
}

TEST_F(Script, JumpBackWithoutWaitEndsAtTheStepBudget) {
    static EfctFunc jumpTable[1] = {jump_back};
    // A copy of the plain type's functions with just the handler table exchanged, so that 0x8000 +
    // 0 reaches jump_back while the rest of type 2 works as plain.
    EfctBasicFunc f = *EfctControlWorkGetFuncTable(TYPE_PLAIN);
    f.funcTable = jumpTable;
    f.funcTableNums = 1;
    EfctControlWorkSetFuncTable(2, &f);
    EfctHeader* h = Started(Node(2, "J", {}, {script({inst(3, 0x1u, 1), inst(0x8000)})}));
    EfctBasicUpdate(h, FRAME);   // returns: the frame is not held for ever
    EXPECT_TRUE(h->core.flg & EFCT_FLG_INST) << "the script stays, and goes on next frame";
    EfctBasicUpdate(h, FRAME);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(Script, PauseKeepsTimeOnlyInTheDrawnUpdate) {
    EfctHeader* h = Started(Node(TYPE_PLAIN, "P", {}, {script({inst(1)})}));
    h->core.statusFlg |= EFCT_STATUS_PAUSE;
    // With the pause flag set this call leaves both clocks at 0, while
    // EfctBasicUpdateMainWithoutRender below adds its 0.25 to time in spite of the flag.
    EfctBasicUpdate(h, 0.25f);
    EXPECT_EQ(h->core.time, 0.0f);
    EXPECT_EQ(h->core.realTime, 0.0f);
    EfctBasicUpdateMainWithoutRender(h, 0.25f);
    EXPECT_EQ(h->core.time, 0.25f);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(Script, ScriptSelection) {
    EfctInitData* n = Node(TYPE_PLAIN, "T", {}, {script({inst(2, 1.0f), inst(0)}), script({inst(3, 0x8u, 1), inst(9, 1, 2), inst(1)})});
    EfctHeader* h = EfctBasicCreate(n);
    EXPECT_EQ(EfctBasicSetInstByNo(h, 2), 1) << "past the table";
    EXPECT_EQ(EfctBasicSetInstByNo(h, 1), 0);
    EXPECT_EQ(h->core.currentInstIndexNo, 1);
    EfctTag* second = h->core.currentTagTable;
    // The second script has 3 instructions but 7 words: 3 for the flag instruction, 3 for inst(9,
    // 1, 2) and 1 for the end.
    EXPECT_EQ(EfctTagGetAllInstNums(second), 3);
    EXPECT_EQ(EfctTagGetAllTagNums(second), 3 + 3 + 1);
    // Instructions are found by number from 0; one out of range, here 7 or -1, gives the end
    // instruction rather than null.
    EXPECT_EQ(EfctTagGetInstByNo(second, 1)->inst.instID, 9);
    EXPECT_EQ(EfctTagGetInstByNo(second, 7)->inst.instID, 1) << "the end instruction";
    EXPECT_EQ(EfctTagGetInstByNo(second, -1)->inst.instID, 1);
    u32 copy[8] = {};
    // The result counts words: 2 instructions make 3 + 3 = 6, and -1 copies the whole script of 7,
    // which still fits the 8 words of copy.
    EXPECT_EQ(EfctTagCopyTag(reinterpret_cast<EfctTag*>(copy), second, 2), 6);
    EXPECT_EQ(EfctTagCopyTag(reinterpret_cast<EfctTag*>(copy), second, -1), 7);
    EXPECT_EQ(EfctBasicGetInstTag(h, 1)->inst.instID, 9);
    h->core.statusFlg |= EFCT_STATUS_INST_CHOSEN;
    EXPECT_EQ(EfctBasicStartInst(h), 0);
    EXPECT_EQ(h->core.currentInstIndexNo, 1) << "a choice just made is kept once";
    EXPECT_EQ(EfctBasicSetInstByNo(nullptr, 0), 1);
    EfctBasicDestroy(h, 1, 0);
}

// The children are updated last to first, so C joins the chain before B and A. The chain runs from
// high priority to low: B with 9 leads, then C and A with 5 in the order they came, and H is last.
// Just the head gets a render node, and drawing follows the chain.
TEST_F(Script, PriorityChain) {
    EfctInitData* a = Node(TYPE_PLAIN, "A");
    EfctInitData* b = Node(TYPE_PLAIN, "B");
    EfctInitData* c = Node(TYPE_PLAIN, "C");
    a->priority = 5;
    b->priority = 9;
    c->priority = 5;
    EfctInitData* hn = Node(TYPE_PLAIN, "H", {a, b, c});
    hn->flg = EFCT_INIT_FLG_PRIORITY_TOP;
    EfctHeader* h = EfctBasicCreate(hn);
    EfctHeader* chain[] = {h, EfctBasicGetChildByInitData(h, a), EfctBasicGetChildByInitData(h, b),
                           EfctBasicGetChildByInitData(h, c)};
    for (EfctHeader* x : chain) EfctBasicStart(x);
    rec.log.clear();
    EfctBasicUpdate(h, FRAME);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"update H", "update C", "update B", "update A"}));
    std::string order;
    for (EfctHeader* x = h->topPriority; x; x = x->nextPriority) order += x->name;
    EXPECT_EQ(order, "BCAH");
    EXPECT_EQ(rec.renderNodes, (std::vector<EfctHeader*>{chain[2]}));
    rec.log.clear();
    EfctBasicRenderByPriority(h->topPriority);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"render B", "render C", "render A", "render H"}));

    // Hidden: still scripted and updated, never drawn nor given a node.
    h->core.statusFlg |= EFCT_STATUS_HIDE;
    rec.renderNodes.clear();
    rec.log.clear();
    EfctBasicUpdate(h, FRAME);
    EXPECT_EQ(rec.log.size(), 4u);
    EXPECT_TRUE(rec.renderNodes.empty());
    // The array lists H, A, B, C, so chain[3] is C.
    EfctBasicDelPriorityLink(chain[3]);
    order.clear();
    for (EfctHeader* x = h->topPriority; x; x = x->nextPriority) order += x->name;
    EXPECT_EQ(order, "H") << "the hidden update left only the head; C is gone from it";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(Script, DrawOfOneInstance) {
    EfctInitData* n = Node(TYPE_PLAIN, "D", {Node(TYPE_PLAIN, "K")});
    EfctHeader* h = Started(n);
    // This only requests the warp; the next render carries it out ahead of the draw and clears the
    // flag.
    EfctBasicWarp(h);
    rec.log.clear();
    EXPECT_EQ(EfctBasicRender(h), 1);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"warp D", "render D"})) << "the child is not visible";
    EXPECT_FALSE(h->core.flg & EFCT_FLG_WARP);
    h->core.testFlg = 3;
    rec.log.clear();
    EfctBasicRenderSelf(h);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"render D"}));
    EXPECT_EQ(EfctControlWorkCheckFlg(EFCT_CONTROL_FORCE_TEST), 0u) << "forced only for the draw";
    n->dispOffFlg = 1;
    EXPECT_EQ(EfctBasicRenderSelf(h), 0);
    // Has to be 0 again, or the next check would see a draw refused for this reason instead of the
    // character's.
    n->dispOffFlg = 0;
    SubCharacter* sc = static_cast<SubCharacter*>(Alloc(sizeof(SubCharacter)));
    h->checkSC = sc;
    EXPECT_EQ(EfctBasicRenderSelf(h), 0) << "its character is not displayed";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(Script, EndWithAutoDestroyDestroysInTheSameCall) {
    for (u32 recursive : {0u, u32{EFCT_STATUS_DESTROY_RECURSIVE}}) {
        EfctHeader* h = Started(Node(TYPE_PLAIN, "E", {}, {script({inst(0)})}));
        h->core.statusFlg |= EFCT_STATUS_AUTO_DESTROY | recursive;
        EfctHeader* owner = h;
        // Destruction clears the pointer that headerP names, so the test learns of it through
        // owner without touching h, which is gone by then.
        h->headerP = &owner;
        EfctBasicUpdate(h, FRAME);
        EXPECT_EQ(owner, nullptr);
        EXPECT_EQ(EfctControlWorkGetWork()->efctNums, 0u);
    }
}

// One step of 0.05 s is too short for the wait of 0.1 s, so the instance is still there after the
// first call. The three steps of the second carry it past the wait, End runs, and the automatic
// destruction clears owner.
TEST_F(Script, UpdateNumsFastForwards) {
    EfctHeader* h = Started(Node(TYPE_PLAIN, "F", {}, {script({inst(2, 0.1f), inst(0)})}));
    h->core.statusFlg |= EFCT_STATUS_AUTO_DESTROY;
    EfctHeader* owner = h;
    h->headerP = &owner;
    EXPECT_EQ(EfctBasicUpdateNums(h, 0.05f, 1), 7);
    EXPECT_EQ(owner, h);
    EfctBasicUpdateNums(h, 0.05f, 3);
    EXPECT_EQ(owner, nullptr);
}

}  // namespace
}  // namespace efcttest
