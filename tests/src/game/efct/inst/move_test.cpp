// Placement and motion: turns in degrees, moves of the instance and of
// children, the motion waits and the moves to characters.
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inst_move.h"
#include "tests/src/game/efct/inst/inst_fixture.h"

namespace efctinst {
namespace {

using Move = InstTest;

TEST_F(Move, Table) {
    struct Case {
        const char* what;
        std::vector<u32> words;
        int children;
        std::function<void(EfctHeader*, int)> poke;
        float step;
        int marker;
    };
    // A velocity move of 2 s: its wait passes once time exceeds 2.0.
    const auto velMove = [](EfctHeader* h, int f) {
        if (f != 1) return;
        h->core.statusFlg |= EFCT_STATUS_VEL_MOVE;
        h->moveTime = 2.0f;
    };
    const auto turning = [](EfctHeader* h, int f) {
        EfctHeader* c = EfctBasicGetChildByNo(h, 1);
        if (f == 1) c->core.statusFlg |= EFCT_STATUS_ROTATE;
        if (f == 4) c->core.statusFlg &= ~EFCT_STATUS_ROTATE;
    };
    const Case cases[] = {
        {"MoveChild with no children", script({inst(26, -1, 1.0f, 2.0f, 3.0f, 1.0f), mark(), inst(0)}), 0, nullptr,
         FRAME, 1},
        {"MoveCharaPos without a magic control", script({inst(36, 1, 0, 1.0f), mark(), inst(0)}), 0, nullptr, FRAME,
         1},
        {"WaitChildMove 0 waits on every child", script({inst(29, 0), mark(), inst(0)}), 2, ChildMovingUntil3, FRAME, 3},
        {"WaitChildMove 1 on that child", script({inst(29, 1), mark(), inst(0)}), 2, ChildMovingUntil3, FRAME, 3},
        {"WaitChildMove 2 on a missing child", script({inst(29, 2), mark(), inst(0)}), 2, ChildMovingUntil3, FRAME, 1},
        {"WaitChildRotate all", script({inst(31, -1), mark(), inst(0)}), 2, turning, FRAME, 4},
        {"WaitMove, nothing moving", script({inst(21), mark(), inst(0)}), 0, nullptr, FRAME, 1},
        {"WaitMove after a velocity move", script({inst(21), mark(), inst(0)}), 0, velMove, 0.5f, 5},
        {"WaitScaling, nothing scaling", script({inst(25), mark(), inst(0)}), 0, nullptr, FRAME, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EfctHeader* h = Run(c.words, c.children);
        EXPECT_EQ(Follow(h, 8, c.step, c.poke).marker, c.marker);
    }
    EXPECT_TRUE(calls.log.empty()) << "no character was asked for";
}

TEST_F(Move, RotateInDegrees) {
    EfctHeader* h = Run(script({inst(22, 0.0f, 90.0f, 0.0f, 0.0f), inst(30, -1, 0.0f, 0.0f, 45.0f, 0.0f), inst(0)}), 2);
    Frames(h, 1);
    EXPECT_EQ(h->currentRot.y, 1.5707961f);
    EXPECT_EQ(h->currentRot.x, 0.0f);
    for (int i = 0; i < 2; i++) EXPECT_EQ(EfctBasicGetChildByNo(h, i)->currentRot.z, 45.0f * 0.017453290f) << i;
}

TEST_F(Move, MovesOfInstanceAndChildren) {
    EfctHeader* h = Run(script({inst(12, 1.0f, 2.0f, 3.0f), inst(38, 1.0f, 1.0f, 1.0f, 0.0f),
                                inst(26, 0, 5.0f, 0.0f, 0.0f, 0.0f), inst(39, -1, 0.0f, 1.0f, 0.0f, 0.0f), inst(0)}),
                        2);
    Frames(h, 1);
    const zuFVec p = Local(h);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.z, 4.0f);
    EXPECT_EQ(Local(EfctBasicGetChildByNo(h, 0)).x, 5.0f) << "child 0 moved";
    EXPECT_EQ(Local(EfctBasicGetChildByNo(h, 0)).y, 1.0f) << "then added to, with every child";
    EXPECT_EQ(Local(EfctBasicGetChildByNo(h, 1)).x, 0.0f) << "child 1 stayed";
    EXPECT_EQ(Local(EfctBasicGetChildByNo(h, 1)).y, 1.0f);
}

TEST_F(Move, ChildrenToACharacterKeepAboveTheGround) {
    struct Case {
        u32 flg;
        float charaY, wantY;
    };
    for (Case c : {Case{0x2, 30.0f, 0.0f}, Case{0x2, -20.0f, -20.0f}, Case{0x0, 30.0f, 30.0f}}) {
        SCOPED_TRACE(c.charaY);
        EfctHeader* h = Run(script({inst(37, -1, 1, 0, 0.0f), inst(0)}), 2);
        Own(h, MagicControl(efcttest::TYPE_MAGIC, 1, 1));
        h->core.flg |= c.flg;
        calls.charaPos = zuFVec{10.0f, c.charaY, 20.0f, 1.0f};
        Frames(h, 1);
        for (int i = 0; i < 2; i++) {
            const zuFVec p = Local(EfctBasicGetChildByNo(h, i));
            EXPECT_EQ(p.x, 10.0f);
            EXPECT_EQ(p.y, c.wantY);
            EXPECT_EQ(p.z, 20.0f);
        }
    }
    // A character not found moves nothing.
    calls.charaFound = 0;
    EfctHeader* h = Run(script({inst(36, 1, 0, 0.0f), inst(0)}));
    Own(h, MagicControl(efcttest::TYPE_MAGIC, 1, 1));
    h->frame->matrix.v[3] = zuFVec{7.0f, 7.0f, 7.0f, 1.0f};
    Frames(h, 1);
    EXPECT_EQ(Local(h).x, 7.0f);
}

}  // namespace
}  // namespace efctinst
