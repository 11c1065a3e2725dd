// Battle characters through the magic control: motions and their waits,
// fades, ride-on bindings, looks and the battle camera.
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using BattleChara = InstTest;

// Belongs in the magic control's flg, not the instance's. With it inst 258 logs a look, and inst
// 199 asks by character id ("btlanim 1,11"); WaitsOnMotions does not set it and sees side and
// index instead ("anim 1,0").
constexpr u32 EMC_BATTLE = 0x2;

// Each case runs one instruction followed by a mark. It checks the exact calls made and that the
// instruction lets the script go on in the same frame, also when it finds nothing to act on.
TEST_F(BattleChara, Table) {
    struct Case {
        const char* what;
        std::vector<u32> inst;
        int magicType;     // -1 no magic control
        u32 emcFlg;
        Log log;
    };
    const int magic = efcttest::TYPE_MAGIC;
    // An index of -1 is treated in two ways: the fade passes it on in a single call ("target fade
    // -1,0,0.5"), while the ride-on binding makes one call per source, here two. Inst 223 has no
    // time operand and logs 0.2, whereas inst 225 logs the time it is given.
    const Case cases[] = {
        {"a motion without a magic control", inst(198, 1, 0, 5, 3, 0, 1), -1, 0, {}},
        {"a motion once", inst(198, 1, 0, 5, 3, 0, 1), magic, 0, {"motion 1,0,5,3,0,1,0"}},
        {"a looping motion", inst(206, 1, 0, 5, 3, 1), magic, 0, {"motion 1,0,5,3,1,0,1"}},
        {"every target fades out over 0.5 s", inst(201, 1, -1, 0.5f), magic, 0, {"target fade -1,0,0.5"}},
        {"source 0 hidden at once", inst(201, 0, 0, 0.0f), magic, 0, {"source fade 0,0,0"}},
        {"any other side is the sources", inst(202, 3, 1, 1.0f), magic, 0, {"source fade 1,1,1"}},
        {"ride-on binding of every source", inst(246, 0, -1, 1), magic, 0, {"ride on bone 0,0,1", "ride on bone 0,1,1"}},
        {"ride-on binding under a particle type", inst(246, 0, -1, 1), efcttest::TYPE_PLAIN, 0, {}},
        {"looks need a battle or look flag", inst(258, 1, 0), magic, 0, {}},
        {"a look at one character", inst(258, 1, 0), magic, EMC_BATTLE, {"look 1,0"}},
        {"battle camera mode, blended over 0.2 s", inst(223, 2), -1, 0, {"slg camera mode 2,0.2"}},
        {"battle camera mode at once", inst(225, 2, 0.0f), -1, 0, {"slg camera mode 2,0"}},
        {"battle-character motions play none", inst(199, 1, -1), magic, EMC_BATTLE,
         {"btlanim 1,11", "btlanim 1,12", "btlanim 1,13"}},
        {"a target past the side's table plays none", inst(199, 1, 5), magic, EMC_BATTLE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(script({c.inst, mark(), inst(0)}));
        if (c.magicType >= 0) {
            EfctMagicControl* emc = MagicControl(c.magicType, 2, 3);
            emc->sourceNums = 2;
            emc->targetNums = 3;
            // Slots 0 to 4 get ids 9 to 13. The sources fill the first two slots, so the three
            // targets are slots 2 to 4, which gives the ids 11, 12 and 13 in the btlanim case.
            for (int i = 0; i < 5; i++) emc->charaControl[i].btlCharaID = static_cast<char>(9 + i);
            emc->header.core.flg = c.emcFlg;
            Own(h, emc);
        }
        // Reset after the setup, so the log holds only the calls of the frame that follows.
        calls = Calls{};
        EXPECT_EQ(Follow(h, 1).marker, 1);
        EXPECT_EQ(calls.log, c.log);
    }
}

// The wait must hold through frames 1 and 2 and pass in frame 3, the first one in which the busy
// character reports that it is done.
TEST_F(BattleChara, WaitsOnMotions) {
    struct Case {
        const char* what;
        std::vector<u32> wait;
        const char* busy;   // the answer that says "still playing" until frame 3
        // The two queries have opposite senses: "anim" answers 1 while a motion plays, "rideon
        // end" answers 0 until the ride-on is over.
        int busyAnswer;
        Log lastFrame;
    };
    const Case cases[] = {
        {"every target of a battle-map magic", inst(199, 1, -1), "anim 1,1", 1, {"anim 1,0", "anim 1,1", "anim 1,2"}},
        {"ride-on of source 1 only", inst(245, 0, 1), "rideon end 0,1", 0, {"rideon end 0,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(script({c.wait, mark(), inst(0)}));
        EfctMagicControl* emc = MagicControl(efcttest::TYPE_MAGIC, 2, 3);
        emc->sourceNums = 2;
        emc->targetNums = 3;
        Own(h, emc);
        // Must come before the answer function is installed, as the reset would drop it.
        calls = Calls{};
        int frame = 0;
        const std::string busy = c.busy;
        const int busyAnswer = c.busyAnswer;
        // Only the one query named by the case reports busy, and only before frame 3; the others
        // report done from the start. In the first case target 1 alone therefore holds the wait
        // for all three targets.
        calls.answer = [&](const std::string& l) { return l == busy && frame < 3 ? busyAnswer : 1 - busyAnswer; };
        const Trace t = Follow(h, 5, FRAME, [&](EfctHeader*, int f) {
            frame = f;
            // Drops the queries of the held frames. The log must then equal a single pass, which
            // also shows that frames 4 and 5 ask nothing more.
            if (f == 3) calls.log.clear();
        });
        EXPECT_EQ(t.marker, 3);
        EXPECT_EQ(calls.log, c.lastFrame);
        calls.answer = nullptr;   // it reads this frame's locals
    }
}

}  // namespace
}  // namespace efctinst
