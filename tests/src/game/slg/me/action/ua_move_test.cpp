#include <gtest/gtest.h>
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_ua_move.h"
#include "tests/src/game/slg/me/action/ua_world.h"

namespace {

using uaw::Calls;
using uaw::ONE_UNIT;

class Move : public uaw::Play {};

// A straight line at constant speed on the ground; the frame at which the
// time is used up is placed at the target and the action ends on the next.
TEST_F(Move, WorldMoveStandsHalfwayAtHalfTimeAndEndsOnTheTarget) {
    uaw::AddChara(10, 0);
    Start(std::string(ONE_UNIT) + "UAMoveWorldXZ 0 0 20.0 -10.0 0 2.0 1\n");
    for (int f = 0; f < 4; ++f) EXPECT_TRUE(Frame());
    Take();
    EXPECT_TRUE(Frame());   // local time 1.0
    EXPECT_EQ(Take(), (Calls{"Pos 10/0 10.00 1.00 -5.00", "Pos 10/1 10.00 1.00 -5.00"}));
    for (int f = 0; f < 3; ++f) EXPECT_TRUE(Frame());
    Take();
    EXPECT_TRUE(Frame());   // 2.0
    EXPECT_EQ(Take(), (Calls{"Pos 10/0 20.00 2.00 -10.00", "Pos 10/1 20.00 2.00 -10.00"}));
    EXPECT_FALSE(Frame());   // 2.25: Quit
    EXPECT_EQ(Take(), (Calls{"Pos 10/0 20.00 2.00 -10.00", "Pos 10/1 20.00 2.00 -10.00"}));
}

TEST_F(Move, WorldMoveOfNoTimeReachesTheTargetInItsFirstFrame) {
    uaw::AddChara(10, 0);
    uaw::g.units[10].pos[0].x = 50.0f;
    Start(std::string(ONE_UNIT) + "UAMoveWorldXZ 0 0 30.0 5.0 0 0.0 1\n");
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take().front(), "Pos 10/0 30.00 3.00 5.00");
    EXPECT_FALSE(Frame());
}

// Both characters turn from slot 0's angle, the short way round; Quit and a
// cancel put them on the target.
TEST_F(Move, RotationTakesTheShortWayAndEndsOnTheTarget) {
    const float deg = 0.01745329f;
    uaw::AddChara(10, 0).sc->rot.y = 170 * deg;
    uaw::AddChara(10, 1).sc->rot.y = 0.0f;
    Start(std::string(ONE_UNIT) + "UAChangeRot 0 0 -170 1.0 1 1 1\nUAChangeRot 0 0 90 0.0 1 0 1\n");
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());   // halfway: 180 degrees
    EXPECT_EQ(Take().back(), "RotY u10s1 3.1416");
    EXPECT_TRUE(Frame());
    Take();
    // 1.0: Quit at 190 (that is -170), then the turn of no time ends at once.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Take(), (Calls{"RotY u10s0 3.3161", "RotY u10s1 3.3161", "RotY u10s0 1.5708"}));
}

TEST_F(Move, RotationWithoutCharactersIsPassedOverAndACancelSnaps) {
    Start(std::string(ONE_UNIT) + "UAChangeRot 0 0 90 1.0 1 1 1\n");
    EXPECT_FALSE(Frame());
    SME::Engine::GetInstance()->Destroy();
    smetest::Free(ed_);
    uaw::AddChara(10, 1);
    Start(std::string(ONE_UNIT) + "UAChangeRot 0 0 90 1.0 0 1 1\n");
    EXPECT_TRUE(Frame());
    Take();
    EXPECT_TRUE(SME::Engine::GetInstance()->Cancel());
    EXPECT_EQ(Take(), Calls{"RotY u10s1 1.5708"});
    EXPECT_FALSE(Frame());
}

// Walks and turns last as long as the unit's move task.
TEST_F(Move, GridMovesLastAsLongAsTheMoveTask) {
    uaw::AddChara(10, 0);
    Start(std::string(ONE_UNIT) + "UAMoveGrid 0 0 3 4 1 2 1\nUAMoveGrid2 0 0 5 6 0 1.5 1\n");
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take(), Calls{"Move 10 3,4 1 speed 2"});
    EXPECT_FALSE(SME::Engine::GetInstance()->Cancel());
    uaw::g.units[10].moving = false;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take(), Calls{"Move 10 5,6 0 time 1.50"});
    uaw::g.units[10].moving = false;
    EXPECT_FALSE(Frame());
}

TEST_F(Move, CancelledTurnFacesItsDirection) {
    uaw::AddChara(10, 0);
    Start(std::string(ONE_UNIT) + "UAChangeDir 0 0 2 1.0 1\n");
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take(), Calls{"Turn 10 2 1.00"});
    EXPECT_TRUE(SME::Engine::GetInstance()->Cancel());
    EXPECT_EQ(Take(), (Calls{"MoveCancel 10", "SetDir 10 2"}));
    EXPECT_FALSE(Frame());
}

// A grid argument keeps its low byte; a cell off the grid or a direction
// outside the four never reaches the move task.
TEST_F(Move, GridArgumentsAreBytesAndOffGridCellsAreRefused) {
    struct Case {
        const char* line;
        int rows;
        const char* call;   // null: refused
    };
    const Case cases[] = {
        {"UAMoveGrid 0 0 300 5 0 2 1", 20, nullptr},
        {"UAMoveGrid 0 0 300 5 0 2 1", 50, "Move 10 44,5 0 speed 2"},
        {"UAMoveGrid 0 0 19 30 0 2 1", 20, "Move 10 19,30 0 speed 2"},
        {"UAMoveGrid 0 0 -1 0 0 2 1", 20, nullptr},
        {"UAMoveGrid2 0 0 0 31 0 1.0 1", 20, nullptr},
        {"UAChangeDir 0 0 4 1.0 1", 20, nullptr},
        {"UAChangeDir 0 0 -1 1.0 1", 20, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        uaw::Reset();
        uaw::AddChara(10, 0);
        uaw::g.nums_v = c.rows;
        Start(std::string(ONE_UNIT) + c.line + "\n");
        EXPECT_EQ(Frame(), c.call != nullptr);
        EXPECT_EQ(Take(), c.call ? Calls{c.call} : Calls{});
        SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        ed_ = nullptr;
    }
    SME::UnitActionContainer u(0);
    const SME::ActionArgData args[] = {SME::ArgI(300), SME::ArgI(-129), SME::ArgI(0), SME::ArgI(2), SME::ArgI(1)};
    SME::ActionData* a = SMEUAMoveGridCreate(&u, args);
    EXPECT_EQ(a->Arg(0)->d.i, 44);
    EXPECT_EQ(a->Arg(1)->d.i, 127);
    SMEUAMoveGridDestroy(a);
}

// An event unit bound to no battle unit has nothing to move: every unit
// action that needs the unit is passed over without a call.
TEST_F(Move, UnboundUnitsArePassedOver) {
    const char* lines[] = {
        "UAMoveGrid 0 0 1 1 0 2 1", "UAMoveGrid2 0 0 1 1 0 1.0 1", "UAChangeDir 0 0 1 1.0 1",
        "UAMoveWorldXZ 0 0 1.0 1.0 0 1.0 1", "UAChangeRot 0 0 90 1.0 1 1 1", "UAMotion 0 0 5 4 1.0 1 1 1",
        "UAMotionSP 0 0 169 0x1234 4 1.0 0 1", "UAMoveHead 0 0 3 1",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        uaw::Reset();
        uaw::AddChara(-1, 0);   // what a lookup of the unit -1 would find
        uaw::g.entries = {1005, 0x12};
        Start(std::string(ONE_UNIT) + line + "\n");
        ed_->unit_init_data[0].game_unit_no = -1;
        EXPECT_FALSE(Frame());
        EXPECT_EQ(Take(), Calls{});
        SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        ed_ = nullptr;
    }
}

}  // namespace
