// Moves and turns toward the magic control's characters: the points asked
// for, the ground clamp of the centres, the children selected, and what a
// character that is not found leaves.
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using CharaMove = InstTest;

// Each case runs one instruction on an instance with three children, then compares the points
// asked for and the local places of all four. Places that should not change are listed too, so a
// move of the wrong node is caught.
TEST_F(CharaMove, Table) {
    struct Case {
        const char* what;
        std::vector<u32> inst;
        bool magicControl;
        bool groundBit;         // running instance's flg bit 0x2
        zuFVec point;           // what the getters answer
        int found;
        Log log;
        // Index 0 is the instance and index i is child i - 1, so the third entry belongs to child
        // 1.
        std::vector<zuFVec> at;  // root, then children 0 to 2, after the frame
    };
    const zuFVec o = {0.0f, 0.0f, 0.0f, 1.0f};
    const zuFVec p = {10.0f, 20.0f, 30.0f, 1.0f};
    // With the ground bit, a centre's y above 0 becomes 0 (30 and 9 both do) while -20 is kept; x
    // and z are untouched. The damage point keeps its 30 even with the bit. Selecting -1 asks once
    // per child, hence three equal log lines, whereas a child number that does not exist asks for
    // nothing.
    const Case cases[] = {
        {"MoveCharaDmgPos without a magic control", inst(92, 1, 0, 0.0f), false, false, p, 1, {}, {o, o, o, o}},
        {"MoveCharaDmgPos", inst(92, 1, 0, 0.0f), true, false, p, 1, {"dmgpos 1,0"}, {p, o, o, o}},
        {"a centre above the ground is clamped to it", inst(96, 1, 0.0f), true, true, {5.0f, 30.0f, 0.0f, 1.0f}, 1,
         {"center 1"}, {{5.0f, 0.0f, 0.0f, 1.0f}, o, o, o}},
        {"a centre below the ground stays", inst(96, 1, 0.0f), true, true, {5.0f, -20.0f, 0.0f, 1.0f}, 1,
         {"center 1"}, {{5.0f, -20.0f, 0.0f, 1.0f}, o, o, o}},
        {"without the bit the centre is taken unchanged", inst(96, 1, 0.0f), true, false,
         {5.0f, 30.0f, 0.0f, 1.0f}, 1, {"center 1"}, {{5.0f, 30.0f, 0.0f, 1.0f}, o, o, o}},
        {"the damage point is not clamped", inst(92, 1, 0, 0.0f), true, true, {5.0f, 30.0f, 0.0f, 1.0f}, 1,
         {"dmgpos 1,0"}, {{5.0f, 30.0f, 0.0f, 1.0f}, o, o, o}},
        {"every child to the same point, asked once each", inst(93, -1, 1, 2, 0.0f), true, false, p, 1,
         {"dmgpos 1,2", "dmgpos 1,2", "dmgpos 1,2"}, {o, p, p, p}},
        {"a missing child", inst(93, 5, 1, 2, 0.0f), true, false, p, 1, {}, {o, o, o, o}},
        {"the damaged targets' centre, clamped", inst(147, 1, 1, 0.0f), true, true, {1.0f, 9.0f, 2.0f, 1.0f}, 1,
         {"target damage center"}, {o, o, {1.0f, 0.0f, 2.0f, 1.0f}, o}},
        {"a side other than 0 or 1 asks for no point", inst(146, 2, 0.0f), true, false, p, 1, {}, {o, o, o, o}},
        // Child number 2 is the node made first, "c0".
        {"AttachCharaToChild -2 uses child 2", inst(194, -2, 1, 0, 1), true, false, p, 1, {"attach to c0 1,0,1"},
         {o, o, o, o}},
        {"AttachCharaToChild 2 as well", inst(194, 2, 1, 0, 1), true, false, p, 1, {"attach to c0 1,0,1"},
         {o, o, o, o}},
        {"AttachCharaToChild past the children", inst(194, 3, 1, 0, 1), true, false, p, 1, {}, {o, o, o, o}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(script({c.inst, mark(), inst(0)}), 3);
        if (c.magicControl) Own(h, MagicControl(efcttest::TYPE_MAGIC, 2, 2));
        // Added after Run and before the first frame, in the instance's own flg and not in the
        // magic control's.
        if (c.groundBit) h->core.flg |= 0x2;
        // The getters' answers are set after this reset, which would otherwise discard them.
        calls = Calls{};
        calls.charaPos = c.point;
        calls.charaFound = c.found;
        EXPECT_EQ(Follow(h, 1).marker, 1) << "the next instruction runs in the same frame";
        EXPECT_EQ(calls.log, c.log);
        for (int i = 0; i < 4; i++) {
            const zuFVec l = Local(i == 0 ? h : EfctBasicGetChildByNo(h, i - 1));
            // Exact comparison works because the moves have a time of 0.0 and put the point in
            // place within the frame, with no steps in between.
            EXPECT_EQ(l.x, c.at[i].x) << i;
            EXPECT_EQ(l.y, c.at[i].y) << i;
            EXPECT_EQ(l.z, c.at[i].z) << i;
        }
    }
}

// Covers an immediate move (time 0) and a timed one (2.0). Both ask for their point, and neither
// may change the place when the answer is "not found".
TEST_F(CharaMove, AMoveToACharacterNotFoundStays) {
    EfctHeader* h = Run(script({inst(92, 1, 4, 0.0f), inst(98, 1, 2.0f), inst(0)}));
    Own(h, MagicControl(efcttest::TYPE_MAGIC, 1, 1));
    const zuFVec start = {7.0f, 8.0f, 9.0f, 1.0f};
    // A start away from the origin tells staying apart from being moved to a zero point.
    EfctBasicSetLocalPos(h, &start);
    calls.charaFound = 0;
    Frames(h, 1);
    EXPECT_EQ(calls.log, (Log{"dmgpos 1,4", "center 1"}));
    const zuFVec l = Local(h);
    EXPECT_EQ(l.x, 7.0f);
    EXPECT_EQ(l.y, 8.0f);
    EXPECT_EQ(l.z, 9.0f);
    // The timed move must not even be started, or it would go on in later frames.
    EXPECT_FALSE(h->core.statusFlg & EFCT_STATUS_MOVE);
}

// Inst 253 turns the children in order, then inst 252 turns the instance, and each asks from its
// own place. The angle shows which place was used: from x 30 toward x 100 the expected y is 70,
// from the origin 100.
TEST_F(CharaMove, TurnsTowardACharacterFromEachChildsPlace) {
    EfctHeader* h = Run(script({inst(253, -1, 1, 0, 0.0f), inst(252, 1, 0, 0.0f), inst(0)}), 2);
    Own(h, MagicControl(efcttest::TYPE_MAGIC, 1, 1));
    const zuFVec c1 = {30.0f, 0.0f, 0.0f, 1.0f};
    EfctBasicSetLocalPos(EfctBasicGetChildByNo(h, 1), &c1);
    calls.charaPos = {100.0f, 0.0f, 0.0f, 1.0f};
    Frames(h, 1);
    EXPECT_EQ(calls.log, (Log{"grad 1,0 from (0,0,0)", "grad 1,0 from (30,0,0)", "grad 1,0 from (0,0,0)"}));
    EXPECT_EQ(EfctBasicGetChildByNo(h, 0)->currentRot.y, 100.0f);
    EXPECT_EQ(EfctBasicGetChildByNo(h, 1)->currentRot.y, 70.0f);
    EXPECT_EQ(h->currentRot.y, 100.0f);
}

// Inst 22 first sets a turn of 90 degrees about y, so that angles overwritten with zero would
// show.
TEST_F(CharaMove, ATurnTowardACharacterNotFoundKeepsTheAngles) {
    EfctHeader* h = Run(script({inst(22, 0.0f, 90.0f, 0.0f, 0.0f), inst(252, 1, 7, 0.0f), inst(0)}));
    Own(h, MagicControl(efcttest::TYPE_MAGIC, 1, 1));
    calls.charaFound = 0;
    Frames(h, 1);
    // 90 degrees in radians, a little under pi/2 (1.5707963). The comparison is exact, so it also
    // depends on how the degrees are converted.
    EXPECT_EQ(h->currentRot.y, 1.5707961f);
}

}  // namespace
}  // namespace efctinst
