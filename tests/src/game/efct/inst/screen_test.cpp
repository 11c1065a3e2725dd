// Scene-wide instructions: map light under an event magic, voices chosen by
// the player voice setting, sounds at children and the render lists.
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using Screen = InstTest;

TEST_F(Screen, Table) {
    struct Case {
        const char* what;
        std::vector<u32> inst;
        int magicType;   // -1 none
        int voiceType;
        Log log;
    };
    const std::vector<u32> voice = inst(162, 101, 102, 100);
    const Case cases[] = {
        {"voice A", voice, -1, 1, {"sound 101"}},
        {"voice B", voice, -1, 2, {"sound 102"}},
        {"no player voice", voice, -1, 0, {"sound 100"}},
        {"an unknown voice type", voice, -1, 3, {}},
        {"a voice at every child is none", inst(163, -1, 101, 102, 100), -1, 1, {}},
        {"a voice at a missing child", inst(163, 4, 101, 102, 100), -1, 1, {}},
        {"map light without a magic control", inst(129, 0.5f, 1.0f), -1, 0, {"maplight 0.5 1"}},
        {"map light under an event magic", inst(129, 0.5f, 1.0f), TYPE_EVENT_MAGIC, 0, {}},
        {"map light under a battle magic", inst(129, 0.5f, 1.0f), efcttest::TYPE_MAGIC, 0, {"maplight 0.5 1"}},
        {"a fade at a negative child", inst(186, -1, 3, 0.5f), -1, 0, {}},
        {"DebugRender", inst(161), -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(script({c.inst, mark(), inst(0)}), 2);
        if (c.magicType >= 0) Own(h, MagicControl(c.magicType, 1, 1));
        calls = Calls{};
        const int type = c.voiceType;
        calls.answer = [type](const std::string& l) { return l == "voice type" ? type : 0; };
        EXPECT_EQ(Follow(h, 1).marker, 1);
        EXPECT_EQ(calls.log, c.log);
        calls.answer = nullptr;
    }
}

TEST_F(Screen, AVoiceAtChildZeroCanBeFadedThere) {
    EfctHeader* h = Run(script({inst(163, 0, 101, 102, 100), inst(186, 0, 7, 0.5f), inst(0)}), 2);
    calls.answer = [](const std::string& l) { return l == "voice type" ? 2 : 0; };
    Frames(h, 1);
    const EfctHeader* c0 = EfctBasicGetChildByNo(h, 0);
    EXPECT_EQ(c0->efctSdIndex[c0->efctSdIndexNo], 1) << "the call went into child 0's ring";
    EXPECT_EQ(h->efctSdIndex[h->efctSdIndexNo], 0);
    EXPECT_EQ(calls.log, (Log{"sound 102", "sound fade 7,0.5"}));
    calls.answer = nullptr;
}

TEST_F(Screen, ARepeatedRenderListMoveKeepsOneNode) {
    EfctHeader* h = Run(script({inst(160, 3), inst(160, 5), inst(0)}));
    Frames(h, 1);
    EXPECT_EQ(calls.log, (Log{"after sea add 3", "after sea del", "after sea add 5"}));
    EXPECT_NE(h->afterSeaRender, nullptr);
    EXPECT_TRUE(h->core.flg & EFCT_FLG_RENDER_HOOK);
}

}  // namespace
}  // namespace efctinst
