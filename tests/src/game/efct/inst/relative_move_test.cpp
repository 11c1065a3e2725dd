// Relative moves: on a circle in the engine's angle steps, by grid cells, to
// the parent, to the children and their mean.
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using RelativeMove = InstTest;

constexpr float TRIG = 6.1035156e-05f;

TEST_F(RelativeMove, Table) {
    struct Case {
        const char* what;
        std::vector<u32> inst;
        int children;
        zuFVec root;                 // where the root ends, from L = (1, 2, 3)
        std::vector<zuFVec> kids;    // where the children end
    };
    const zuFVec L = {1.0f, 2.0f, 3.0f, 1.0f};
    // 90 degrees is step 1023, not 1024: the engine's table gives cos 25 and
    // sin 16383 there (16384 would be step 1024).
    const float c90 = 25.0f * TRIG * 100.0f;
    const float s90 = 16383.0f * TRIG * 100.0f;
    const zuFVec k0 = {0.0f, 0.0f, 0.0f, 1.0f};
    const zuFVec k1 = {100.0f, 0.0f, 50.0f, 1.0f};
    const Case cases[] = {
        {"circle at 0 degrees", inst(144, 100.0f, 0.0f, 0.0f, 0.0f), 0, {101.0f, 2.0f, 3.0f, 1.0f}, {}},
        {"circle at 90 degrees", inst(144, 100.0f, 90.0f, 5.0f, 0.0f), 0, {1.0f + c90, 7.0f, 3.0f + s90, 1.0f}, {}},
        {"circle at 450 degrees wraps to 90", inst(144, 100.0f, 450.0f, 5.0f, 0.0f), 0,
         {1.0f + c90, 7.0f, 3.0f + s90, 1.0f}, {}},
        {"circle at -90 degrees", inst(144, 100.0f, -90.0f, 0.0f, 0.0f), 0, {1.0f + c90, 2.0f, 3.0f - s90, 1.0f}, {}},
        {"every child by the same offset from its own place", inst(145, -1, 100.0f, 0.0f, 0.0f, 0.0f), 2, L,
         {{100.0f, 0.0f, 0.0f, 1.0f}, {200.0f, 0.0f, 50.0f, 1.0f}}},
        {"grid cells", inst(249, 2, -1, 0.5f, 0.0f), 0, {201.0f, 2.5f, -97.0f, 1.0f}, {}},
        {"grid cells of child 1", inst(250, 1, 1, 1, 0.0f, 0.0f), 2, L, {k0, {200.0f, 0.0f, 150.0f, 1.0f}}},
        {"own grid cell outside a battle-map magic", inst(189, 0.0f), 0, L, {}},
        {"to the mean of the children", inst(251, -1, 0.0f), 2, {50.0f, 0.0f, 25.0f, 1.0f}, {k0, k1}},
        {"to child 1", inst(251, 1, 0.0f), 2, k1, {k0, k1}},
        // The mean of no children is undefined: the instance stays.
        {"to the mean of no children", inst(251, -1, 0.0f), 0, L, {}},
        {"to a missing child", inst(251, 4, 0.0f), 2, L, {k0, k1}},
        {"children to the instance", inst(197, -1, 0.0f), 2, L, {L, L}},
        {"a top-level instance has no parent to move to", inst(196, 0.0f), 0, L, {}},
        {"an angle too large to wrap step by step", inst(144, 0.0f, 1e30f, 0.0f, 0.0f), 0, L, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(script({c.inst, mark(), inst(0)}), c.children);
        EfctBasicSetLocalPos(h, &L);
        if (c.children) EfctBasicSetLocalPos(EfctBasicGetChildByNo(h, 1), &k1);
        EXPECT_EQ(Follow(h, 1).marker, 1);
        const zuFVec r = Local(h);
        EXPECT_EQ(r.x, c.root.x);
        EXPECT_EQ(r.y, c.root.y);
        EXPECT_EQ(r.z, c.root.z);
        for (size_t i = 0; i < c.kids.size(); i++) {
            const zuFVec k = Local(EfctBasicGetChildByNo(h, static_cast<int>(i)));
            EXPECT_EQ(k.x, c.kids[i].x) << i;
            EXPECT_EQ(k.y, c.kids[i].y) << i;
            EXPECT_EQ(k.z, c.kids[i].z) << i;
        }
    }
}

TEST_F(RelativeMove, AChildMovesToItsParent) {
    EfctHeader* h = Run(script({inst(15, 0, 0), inst(0)}), 1, script({inst(196, 0.0f), inst(0)}));
    const zuFVec L = {4.0f, 5.0f, 6.0f, 1.0f};
    EfctBasicSetLocalPos(h, &L);
    Frames(h, 2);
    // The parent's world place is handed on as the child's local target.
    const zuFVec k = Local(EfctBasicGetChildByNo(h, 0));
    EXPECT_EQ(k.x, 4.0f);
    EXPECT_EQ(k.z, 6.0f);
}

}  // namespace
}  // namespace efctinst
