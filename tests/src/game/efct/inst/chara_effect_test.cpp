// Character effects: which character the two lookups find, the blend of
// the blurs, and the warps' start position.
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using CharaEffect = InstTest;

TEST_F(CharaEffect, Table) {
    struct Case {
        const char* what;
        std::vector<u32> inst;
        bool magicControl;
        Log log;
    };
    // Two sources and three targets: chara ids 1-2, then 3-5. The first
    // damaged target is target 1 (id 4), the first healed one target 2 (id 5).
    const Case cases[] = {
        {"blur 2 with blend 2 is a normal one", inst(174, 1, 0, 2, 0.5f), true, {"blur2 chara3 0,0.5"}},
        {"blur 2 with blend 1 is additive", inst(174, 1, 0, 1, 0.5f), true, {"blur2 chara3 1,0.5"}},
        {"blur 1 ignores its third operand", inst(120, 1, 0, 1, 0.5f), true, {"blur1 chara3 0,0.5"}},
        {"a warp acts on the first damaged target", inst(236, 4, 0, 1.0f), true, {"warp1 chara4 at its pos 1"}},
        {"the shining on the first healed target", inst(100, 4, 0, 2, 1.0f), true, {"shining chara5 2,1"}},
        {"a blur past the role's table does nothing", inst(174, 1, 3, 1, 0.5f), true, {}},
        {"the shining is started with no character", inst(100, 1, 3, 0, 1.0f), true, {"shining none 0,1"}},
        {"nothing without a magic control", inst(100, 1, 0, 0, 1.0f), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(script({c.inst, mark(), inst(0)}));
        if (c.magicControl) Own(h, MagicControl(efcttest::TYPE_MAGIC, 2, 3));
        calls = Calls{};
        calls.answer = [](const std::string& l) {
            if (l == "reaction 1,1,0") return 1;
            if (l == "reaction 1,2,0") return 2;
            return -1;
        };
        EXPECT_EQ(Follow(h, 1).marker, 1);
        EXPECT_EQ(calls.log, c.log);
    }
}

}  // namespace
}  // namespace efctinst
