// Flow, flags, loops and children's scripts: waits counted in frames, loop
// passes per frame, children started one after another, and the child
// instructions that select nothing.
#include "src/game/efct/efct_inst_flow.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using Flow = InstTest;

struct Case {
    const char* what;
    std::vector<u32> words;
    int children;
    std::function<void(EfctHeader*, int)> poke;
    int marker;                    // frame MARK is first set
    std::vector<int> bodyFrames;   // frames a loop body ran
    std::vector<int> childFrames;  // frames children's scripts started
};

TEST_F(Flow, Table) {
    const std::vector<u32> childScript = script({inst(3, CHILD_MARK, 1), inst(0)});
    const auto stopAll = [](EfctHeader* h, int f) {
        if (f == 1) h->core.statusFlg |= EFCT_STATUS_STOP_ALL_CHILD;
    };
    const Case cases[] = {
        // The first frame does not count: 32 steps of 1/64 after it.
        {"WaitTime 0.5", script({inst(2, 0.5f), mark(), inst(0)}), 0, nullptr, 33, {}, {}},
        {"WaitTime 0", script({inst(2, 0.0f), mark(), inst(0)}), 0, nullptr, 2, {}, {}},
        {"WaitFlag either bit", script({inst(4, 0x3u, 1), mark(), inst(0)}), 0,
         [](EfctHeader* h, int f) {
             if (f == 3) h->core.flg |= 0x2;
         },
         3, {}, {}},
        {"WaitFlag both clear", script({inst(4, 0x3u, 0), mark(), inst(0)}), 0,
         [](EfctHeader* h, int f) {
             if (f == 1) h->core.flg |= 0x3;
             if (f == 3) h->core.flg &= ~0x1u;
             if (f == 5) h->core.flg &= ~0x2u;
         },
         5, {}, {}},
        {"LoopWhileConut 2", script({inst(63), body(), inst(65, 2), mark(), inst(0)}), 0, nullptr, 4, {1, 2, 3}, {}},
        {"LoopWhileConut 0", script({inst(63), body(), inst(65, 0), mark(), inst(0)}), 0, nullptr, 2, {1}, {}},
        {"LoopEnd until the bit is cleared", script({inst(63), body(), inst(64), mark(), inst(0)}), 0,
         [](EfctHeader* h, int f) {
             if (f == 3) h->core.flg &= ~EFCT_FLG_LOOP;
         },
         4, {1, 2, 3}, {}},
        {"LoopEnd without a loop costs the frame", script({inst(64), mark(), inst(0)}), 0, nullptr, 2, {}, {}},
        {"SetEndFlg yields, then goes on", script({inst(88), mark(), inst(0)}), 0, nullptr, 2, {}, {}},
        // 0.2 s is 13 steps of 1/64; the instruction ends with the third start.
        {"SetInstAllChild 0.2", script({inst(87, 0.2f, 0.0f, 0), mark(), inst(0)}), 3, nullptr, 40, {},
         {14, 27, 40}},
        {"SetInstAllChild without children", script({inst(87, 0.2f, 0.0f, 0), mark(), inst(0)}), 0, nullptr, 1, {},
         {}},
        {"SetChildInst all", script({inst(15, -1, 0), mark(), inst(0)}), 2, nullptr, 1, {}, {1, 1}},
        {"SetChildInst while all children stop", script({inst(2, 0.0f), inst(15, -1, 0), mark(), inst(0)}), 2,
         stopAll, 2, {}, {}},
        {"SetChildInst past the children", script({inst(15, 5, 0), mark(), inst(0)}), 2, nullptr, 1, {}, {}},
        {"WaitChildInstEnd of a missing child", script({inst(34, 5), mark(), inst(0)}), 2, nullptr, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(c.words, c.children, childScript);
        const Trace t = Follow(h, 60, STEP64, c.poke);
        EXPECT_EQ(t.marker, c.marker);
        EXPECT_EQ(t.bodyFrames, c.bodyFrames);
        EXPECT_EQ(t.childFrames, c.childFrames);
    }
}

TEST_F(Flow, WaitTimeAtSixtyFramesASecond) {
    EfctHeader* h = Run(script({inst(2, 0.5f), mark(), inst(0)}));
    const Trace t = Follow(h, 40, FRAME);
    // About 30 frames after the first; float sums may need one more.
    EXPECT_GE(t.marker, 31);
    EXPECT_LE(t.marker, 32);
}

TEST_F(Flow, ChildWaitsAndFlags) {
    // Child 1 is set and waited on; child 0 stays out of it.
    EfctHeader* h = Run(script({inst(7, 1, 0x10u, 1), inst(8, 1, 0x10u, 1), inst(8, -1, 0x10u, 1), mark(), inst(0)}), 2);
    const Trace first = Follow(h, 2);
    EXPECT_EQ(EfctBasicGetChildByNo(h, 0)->core.flg & 0x10, 0u);
    EXPECT_EQ(EfctBasicGetChildByNo(h, 1)->core.flg & 0x10, 0x10u);
    EXPECT_EQ(first.marker, 0) << "every child must have the bit";
    EfctBasicGetChildByNo(h, 0)->core.flg |= 0x10;
    EXPECT_EQ(Follow(h, 1).marker, 1);
}

TEST_F(Flow, RepeatCountsAreCapped) {
    // A stored count of two thousand million fast-forwards the cap only.
    EfctHeader* h = Run(script({inst(176, 0, 0.001f, 0x7FFFFFFF), mark(), inst(0)}), 1,
                        script({inst(2, 100.0f), inst(0)}));
    EfctBasicStart(EfctBasicGetChildByNo(h, 0));
    EXPECT_EQ(Follow(h, 1).marker, 1);
    EXPECT_NEAR(EfctBasicGetChildByNo(h, 0)->core.time, EFCT_INST_REPEAT_MAX * 0.001f + STEP64, 0.01f)
        << "the capped fast-forward and the frame itself";
}

TEST_F(Flow, UpdateChildReachesEveryChildWhenOneDestroysItself) {
    // Each child's fast-forward ends its script (End), and a child set to
    // destroy itself then goes at once, moving the ones after it up a number.
    EfctHeader* h = Run(script({inst(15, -1, 0), inst(176, -1, STEP64, 1), mark(), inst(0)}), 3);
    for (EfctHeader* c = h->child; c; c = c->next) c->core.statusFlg |= EFCT_STATUS_AUTO_DESTROY;
    EXPECT_EQ(Follow(h, 1).marker, 1);
    EXPECT_EQ(static_cast<int>(h->core.childNums), 0) << "left: " << Children(h);
}

}  // namespace
}  // namespace efctinst
