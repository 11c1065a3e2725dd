// Frame waits, the go-next handshake, forward branches to markers, random
// flags and random children.
#include "src/sys/s_main.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using Branch = InstTest;

constexpr u32 SKIPPED = 0x800;   // set only by an instruction a jump passes over

// Each script is followed for six frames, longer than the latest mark expected (frame 4). A marker
// of 0 therefore means that the script was held or ended before its mark.
TEST_F(Branch, Table) {
    struct Case {
        const char* what;
        std::vector<u32> words;
        int children;
        u32 flgBefore;
        int marker;      // frame MARK is first set; 0 never
        bool skipped;    // SKIPPED was set
        bool running;    // the script still runs after the frames
    };
    // A wait of n puts the mark in frame n + 1, so 3 gives frame 4. Only the low byte of n counts:
    // 256 acts as 0 and 257 as 1. The jump's last operand counts markers from 0, so 1 passes the
    // first inst 219 and lands on the second, whatever operand that one carries. With too few
    // markers the search stops at the End or the Loop, and SKIPPED stays clear in both cases.
    const Case cases[] = {
        {"WaitFrame 3", script({inst(119, 3), mark(), inst(0)}), 0, 0, 4, false, false},
        {"WaitFrame 0", script({inst(119, 0), mark(), inst(0)}), 0, 0, 1, false, false},
        {"WaitFrame 256 is 0", script({inst(119, 256), mark(), inst(0)}), 0, 0, 1, false, false},
        {"WaitFrame 257 is 1", script({inst(119, 257), mark(), inst(0)}), 0, 0, 2, false, false},
        {"go-next set: both waits pass", script({inst(195), inst(234), mark(), inst(0)}), 0, EFCT_FLG_GO_NEXT, 1, false,
         false},
        {"go-next clear: the on-wait waits", script({inst(195), mark(), inst(0)}), 0, 0, 0, false, true},
        {"children's go-next without children", script({inst(200, -1), mark(), inst(0)}), 0, 0, 1, false, false},
        {"jump when clear, to the second marker",
         script({inst(218, 0x4u, 0, 1), inst(219), inst(3, SKIPPED, 1), inst(219, 7), mark(), inst(0)}), 0, 0, 1,
         false, false},
        {"no jump when set",
         script({inst(218, 0x4u, 0, 1), inst(219), inst(3, SKIPPED, 1), inst(219), mark(), inst(0)}), 0, 0x4, 1, true,
         false},
        {"too few markers: the End", script({inst(218, 0x4u, 0, 3), inst(219), inst(3, SKIPPED, 1), inst(0)}), 0, 0, 0,
         false, false},
        {"too few markers: the Loop", script({inst(218, 0x4u, 0, 3), inst(219), inst(3, SKIPPED, 1), inst(1)}), 0, 0,
         0, false, true},
        {"WaitNullDist without a magic control", script({inst(155, 1, 0, 3, 4, 1.0f), mark(), inst(0)}), 0, 0, 1,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(c.words, c.children);
        // Set before the first frame and ORed in, so that the flags the instance already has are
        // kept. With go-next set, the on-wait clears the flag and the off-wait behind it passes in
        // the same frame.
        h->core.flg |= c.flgBefore;
        const Trace t = Follow(h, 6);
        EXPECT_EQ(t.marker, c.marker);
        EXPECT_EQ((h->core.flg & SKIPPED) != 0, c.skipped);
        EXPECT_EQ((h->core.flg & EFCT_FLG_INST) != 0, c.running);
        EXPECT_FALSE(h->core.flg & EFCT_FLG_GO_NEXT) << "a passing on-wait consumes the flag";
    }
}

// Inst 233 sets the flag of child 1, inst 235 waits until no child has it, and inst 200 until all
// have it. Follow numbers its frames anew in each call, so the final marker is 1 although the
// script has run for several frames by then.
TEST_F(Branch, ChildrenGoNext) {
    EfctHeader* h = Run(script({inst(233, 1, 1), inst(235, -1), inst(200, -1), mark(), inst(0)}), 3);
    EXPECT_EQ(Follow(h, 2).marker, 0) << "child 1 has the flag: the off-wait waits";
    EfctBasicGetChildByNo(h, 1)->core.flg &= ~EFCT_FLG_GO_NEXT;
    EXPECT_EQ(Follow(h, 1).marker, 0) << "now the on-wait waits for all three";
    for (int i = 0; i < 2; i++) EfctBasicGetChildByNo(h, i)->core.flg |= EFCT_FLG_GO_NEXT;
    // A failed check must not consume the flags of children 0 and 1. Only child 2 is set
    // afterwards, and the next frame has to pass.
    EXPECT_EQ(Follow(h, 1).marker, 0);
    EfctBasicGetChildByNo(h, 2)->core.flg |= EFCT_FLG_GO_NEXT;
    EXPECT_EQ(Follow(h, 1).marker, 1);
    for (int i = 0; i < 3; i++) EXPECT_FALSE(EfctBasicGetChildByNo(h, i)->core.flg & EFCT_FLG_GO_NEXT) << i;
}

// With a threshold of 0 among 4 values, 400 runs should set the flag about 100 times. The limits
// accept 61 to 139, and the fixed seed makes the count repeatable.
TEST_F(Branch, SetFlagRandomByItsThreshold) {
    InitRand(12345);
    int set = 0;
    for (int i = 0; i < 400; i++) {
        EfctHeader* h = Run(script({inst(220, MARK, 1, 4, 0), inst(0)}));
        Frames(h, 1);
        if (h->core.flg & MARK) set++;
        EfctBasicDestroy(h, 1, 0);
        // The instance is destroyed by hand, so its entry must leave the fixture's list too. It
        // has to be the newest entry, so no other Run may come between.
        roots_.pop_back();
    }
    EXPECT_GT(set, 60) << "about one in four";
    EXPECT_LT(set, 140);
    // Read as unsigned, -1 is the largest 32-bit value, so no draw can lie above it and one run is
    // enough to check.
    EfctHeader* always = Run(script({inst(220, MARK, 1, 4, -1), inst(0)}));
    Frames(always, 1);
    EXPECT_TRUE(always->core.flg & MARK) << "a negative threshold read as unsigned";
}

TEST_F(Branch, RandomChildren) {
    struct Case {
        const char* what;
        int a, b, count;
        bool allRunning;
        int started;
    };
    // The range may be given backwards (3, 0), and a count of 9 starts no more than the four
    // children there are. The last case has no idle child to pick from a range of about two
    // billion, and must still come to an end.
    const Case cases[] = {
        {"two of four", 0, 3, 2, false, 2},
        {"none while all run", 0, 3, 2, true, 0},
        {"more than the children", 3, 0, 9, false, 4},
        {"a negative count starts none", 0, 3, -1, false, 0},
        {"a huge range ends", 0, 0x7FFFFFFF, 4, true, 0},
    };
    // A started child marks itself, then waits 100 frames, so it is still running when the
    // children are counted.
    const std::vector<u32> childScript = script({inst(3, CHILD_MARK, 1), inst(119, 100), inst(0)});
    // Several seeds are used because the number started must not depend on which children are
    // drawn.
    for (u32 seed : {1u, 2u, 3u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            InitRand(seed);
            EfctHeader* h = Run(script({inst(231, c.a, c.b, c.count), mark(), inst(0)}), 4, childScript);
            // The loop condition includes allRunning, so the other cases leave the children idle.
            for (int i = 0; c.allRunning && i < 4; i++) {
                EfctHeader* k = EfctBasicGetChildByNo(h, i);
                EfctBasicStartInst(k);
                k->core.flg |= CHILD_MARK;
            }
            const Trace t = Follow(h, 1);
            EXPECT_EQ(t.marker, 1);
            EXPECT_EQ(static_cast<int>(t.childFrames.size()), c.allRunning ? 4 : c.started);
        }
    }
}

}  // namespace
}  // namespace efctinst
