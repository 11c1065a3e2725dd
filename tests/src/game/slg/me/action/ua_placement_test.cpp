/*
 * Plays short scripts of unit actions through the event engine on the faked battle of uaw and
 * checks what reaches the battle services. Start builds and starts an event from text, Frame runs
 * one frame and returns true while something still plays, and Take hands over the logged calls and
 * empties the log.
 */
#include <gtest/gtest.h>
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_ua_placement.h"
#include "tests/src/game/slg/me/action/ua_world.h"

namespace {

using uaw::Calls;

// Both event units use character 7 and stand for battle units 10 and 11; action lines appended to
// this text land in the container of unit 0.
constexpr const char* TWO_UNITS = "unit 0 0 0 0 7 0 -1\nunit 1 0 1 0 7 0 -1\ntimeline 0\nucontainer 0 0\n";

class Placement : public uaw::Play {};

// Each set action does its work in its first frame and lets the next start.
TEST_F(Placement, SetActionsActInTheirFirstFrame) {
    uaw::AddChara(10, 0);
    uaw::AddChara(10, 1);
    // The last two numbers of the position and display lines pick slots 0 and 1: 0 0 logs nothing,
    // 0 1 moves slot 1 alone, onto ground of height 20 / 10 = 2. With 20 rows, row 20 is already
    // outside.
    Start(std::string(TWO_UNITS) +
          "UASetGridPos 0 0 3 4\nUASetGridPos 0 0 20 0\nUASetUnitDir 0 0 3\nUASetUnitDir 0 0 4\n"
          "UASetWorldPosXZ 0 0 20.0 5.0 0 0\nUASetWorldPosXZ 0 0 20.0 5.0 0 1\n"
          "UASetDisp 0 0 0 1 0\nUASetDisp 0 0 2 0 1\n");
    EXPECT_FALSE(Frame());
    // Off the grid and outside the four directions nothing is set.
    EXPECT_EQ(Take(), (Calls{"SetPos 10 3,4", "SetDir 10 3", "Pos 10/1 20.00 2.00 5.00", "Disp 10/0 0", "Disp 10/1 1"}));
}

TEST_F(Placement, RotationAnglesAreBroughtIntoRange) {
    uaw::AddChara(10, 0);
    Start(std::string(TWO_UNITS) + "UASetRot 0 0 370 -190 180 1 1\nUASetRot 0 0 -541 540 0 0 1\n");
    const SME::ActionData* a = First();
    // Angles are wrapped when the record is made, before a frame runs: 370 - 360 = 10, -190 + 360
    // = 170, and -541 needs two turns to reach 179.
    EXPECT_EQ(a->Arg(0)->d.i, 10);
    EXPECT_EQ(a->Arg(1)->d.i, 170);
    EXPECT_EQ(a->Arg(2)->d.i, 180);
    EXPECT_EQ(ed_->timeline_data[0].containers[0]->At(1)->Arg(0)->d.i, 179);
    EXPECT_EQ(ed_->timeline_data[0].containers[0]->At(1)->Arg(1)->d.i, 180);
    EXPECT_FALSE(Frame());
    // Slot 1 has no character: skipped.
    EXPECT_EQ(Take(), Calls{"Rot u10s0 0.1745329 2.9670594 3.1415923"});   // pi/180 as a float, times 10, 170, 180
}

TEST_F(Placement, LookUnitFollowsAnotherUnitOnly) {
    uaw::AddChara(10, 0);
    uaw::AddChara(11, 0);
    // Unit 0 is the looking unit itself and unit 5 does not exist, so neither line logs a call.
    Start(std::string(TWO_UNITS) + "UALookUnit 0 0 0\nUALookUnit 0 0 5\nUALookUnit 0 0 1\n");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Take(), Calls{"Look u10s0 u11s0"});
}

// Types 0, 5 and 6 never wait; another waits until the head system moves
// on; a unit without a character has no head to wait for.
TEST_F(Placement, HeadMovesWaitForTheirTypeToChange) {
    struct Case {
        const char* line;
        bool chara;
        bool waits;
    };
    const Case cases[] = {
        {"UAMoveHead 0 0 5 1", true, false},  {"UAMoveHead 0 0 6 1", true, false},
        {"UAMoveHead 0 0 3 0", true, false},  {"UAMoveHead 0 0 3 1", true, true},
        {"UAMoveHead 0 0 -1 1", true, true},  {"UAMoveHead 0 0 3 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        uaw::Reset();
        if (c.chara) uaw::AddChara(10, 0);
        Start(std::string(TWO_UNITS) + c.line + "\n");
        EXPECT_EQ(Frame(), c.waits);
        if (c.waits) {
            EXPECT_TRUE(Frame());
            // The faked head keeps the type it was given, so the test has to change it to end the
            // wait.
            uaw::Find(10, 0)->head = 0;
            EXPECT_FALSE(Frame());
        }
        SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        ed_ = nullptr;
    }
}

TEST_F(Placement, DefaultsAreTheGridCentre) {
    uaw::g.nums_v = 20;
    uaw::g.nums_h = 31;
    SME::UnitActionContainer u(0);
    SME::ActionData* gp = SMEUASetGridPosCreateDefault(&u);
    SME::ActionData* wp = SMEUASetWorldPosXZCreateDefault(&u);
    // 31 / 2 drops the half, giving column 15; the fake grid puts the centre of cell 10, 15 at x
    // 150 and z -100.
    EXPECT_EQ(gp->Arg(0)->d.i, 10);
    EXPECT_EQ(gp->Arg(1)->d.i, 15);
    EXPECT_FLOAT_EQ(wp->Arg(0)->d.r, 150.0f);
    EXPECT_FLOAT_EQ(wp->Arg(1)->d.r, -100.0f);
    EXPECT_EQ(wp->Arg(2)->d.i, 1);
    SMEUASetGridPosDestroy(gp);
    SMEUASetWorldPosXZDestroy(wp);
}

}  // namespace
