/*
 * Plays motion, equipment and shield actions from script lines on the characters a test has added,
 * and checks the calls those characters receive. A motion needs both a character in the slot and
 * an archive entry listed in uaw::g.entries, so leaving one out tests how the action is passed
 * over. Animations end when the test clears a character's running flag, and Frame then shows
 * whether the container moves on. The last test checks the factories directly.
 */
#include <gtest/gtest.h>
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_ua_motion.h"
#include "tests/src/game/slg/me/action/ua_world.h"

namespace {

using uaw::Calls;
using uaw::ONE_UNIT;

class Motion : public uaw::Play {};

TEST_F(Motion, WithoutMotionDataTheActionStartsAndEndsInItsFirstFrame) {
    uaw::AddChara(10, 0);
    uaw::AddChara(10, 1);
    // Both characters exist but uaw::g.entries is empty, so motion 5 is not found and neither slot
    // gets a call.
    Start(std::string(ONE_UNIT) + "UAMotion 0 0 5 4 1.0 1 1 1\n");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Take(), Calls{});
}

// Each slot plays the motion of its own character; the action lasts while
// either animation runs and then lets the next action start.
TEST_F(Motion, TwoSlotsEndWithTheLongerMotion) {
    uaw::Chara& b = uaw::AddChara(10, 0);
    uaw::Chara& s = uaw::AddChara(10, 1);
    // Motion 7 of these characters is entry 1007; the other tests follow the same pattern, with
    // 1005 for motion 5 and 1009 for motion 9.
    uaw::g.entries = {1007};
    Start(std::string(ONE_UNIT) + "UAMotion 0 0 7 3 0.5 1 1 1\nUASetUnitDir 0 0 1\n");
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take(), (Calls{"Anime u10s0 1007 once 1 blend 3", "Switch u10s0 1", "Loop u10s0 0", "Speed u10s0 0.50",
                             "Anime u10s1 1007 once 1 blend 3", "Switch u10s1 1", "Loop u10s1 0", "Speed u10s1 0.50"}));
    // Slot 1 is still running, so the direction must not be set yet.
    b.running = false;
    EXPECT_TRUE(Frame());
    s.running = true;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take(), Calls{});
    s.running = false;
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Take(), Calls{"SetDir 10 1"});
}

TEST_F(Motion, OnlyTheSlotsAskedForAndFoundPlay) {
    uaw::AddChara(10, 0);
    uaw::AddChara(10, 1).running = true;   // its motion from before goes on
    uaw::g.entries = {1005};
    Start(std::string(ONE_UNIT) + "UAMotion 0 0 5 4 1.0 0 1 1\nUAMotion 0 0 5 4 1.0 1 0 1\n");
    EXPECT_TRUE(Frame());
    // Slot 0 is served first when both are asked for, so a first call for slot 1 shows that slot 0
    // was left alone.
    EXPECT_EQ(Take().front(), "Anime u10s1 1005 once 1 blend 4");
    // Ending slot 1 lets the second action start within the next frame, this time on slot 0 only.
    uaw::Find(10, 1)->running = false;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take().front(), "Anime u10s0 1005 once 1 blend 4");
}

TEST_F(Motion, CancelPutsEachStartedCharacterOnItsLastFrame) {
    uaw::AddChara(10, 0);
    uaw::AddChara(10, 1);
    uaw::g.entries = {1005};
    Start(std::string(ONE_UNIT) + "UAMotion 0 0 5 4 1.0 1 1 1\n");
    // An action that has not started cannot be cancelled; there is no last frame to put a
    // character on.
    EXPECT_FALSE(First()->IsCancelable());
    EXPECT_FALSE(First()->Cancel());
    EXPECT_TRUE(Frame());
    // Drops the calls of the start, so that the next Take shows the cancel alone.
    Take();
    EXPECT_TRUE(SME::Engine::GetInstance()->Cancel());
    EXPECT_EQ(Take(), (Calls{"Last u10s0", "Last u10s1"}));
    EXPECT_FALSE(Frame());
}

TEST_F(Motion, LoopsStartAndEndAtOnceWithoutHoldingTheContainer) {
    uaw::AddChara(10, 0);
    // 0x1234 >> 8 is 0x12, the entry 18 in the expected calls.
    uaw::g.entries = {1009, 0x12};
    Start(std::string(ONE_UNIT) + "UAMotionLoop 0 0 9 0 2.0 1 1\nUAMotionLoopSP 0 0 169 0x1234 2 1.0 0\n");
    // Both loops go on, yet the play is over in one frame. The first also asks for slot 1, which
    // has no character and gets no call.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Take(), (Calls{"Anime u10s0 1009 once 0 blend 0", "Switch u10s0 1", "Loop u10s0 1", "Speed u10s0 2.00",
                             "Anime u10s0 18 once 0 blend 2", "Switch u10s0 1", "Loop u10s0 1", "Speed u10s0 1.00"}));
}

// A special motion is archive entry motion_name_id >> 8 on the given slot;
// no model, no character or no entry passes the action over.
TEST_F(Motion, SpecialMotions) {
    struct Case {
        const char* line;
        bool plays;
    };
    const Case cases[] = {
        {"UAMotionSP 0 0 169 0x1234 4 1.0 1 1", true},
        {"UAMotionSP 0 0 0 0x1234 4 1.0 1 1", false},   // no model
        {"UAMotionSP 0 0 169 0x1234 4 1.0 0 1", false},  // slot 0 empty
        {"UAMotionSP 0 0 169 0x1334 4 1.0 1 1", false},  // no entry 0x13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The cases share one test body, so each starts from an empty world and takes its own
        // engine and event data down at the end.
        uaw::Reset();
        uaw::AddChara(10, 1);
        uaw::g.entries = {0x12};
        Start(std::string(ONE_UNIT) + c.line + "\n");
        // A motion that plays holds the container in its first frame; one that is passed over ends
        // the play at once.
        EXPECT_EQ(Frame(), c.plays);
        const Calls calls = Take();
        if (c.plays) {
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front(), "Anime u10s1 18 once 1 blend 4");
            EXPECT_TRUE(First()->IsCancelable());
            // Cancelled on the action itself here, where the test above goes through the engine.
            EXPECT_TRUE(First()->Cancel());
            EXPECT_EQ(Take(), Calls{"Last u10s1"});
            EXPECT_FALSE(Frame());
        } else {
            EXPECT_EQ(calls, Calls{});
        }
        SME::Engine::GetInstance()->Destroy();
        smetest::Free(ed_);
        // Leaves no pointer to the freed data behind between cases.
        ed_ = nullptr;
    }
}

TEST_F(Motion, EquipmentAndShieldOnSlotZeroAndNothingOnAnEmptySlot) {
    Start(std::string(ONE_UNIT) + "UAEquipment 0 0 3 1\nUASetShield 0 0 0\n");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Take(), Calls{});
    SME::Engine::GetInstance()->Destroy();
    smetest::Free(ed_);
    uaw::AddChara(10, 0);
    // The force comes after the equipment, which turns the automatic change on.
    Start(std::string(ONE_UNIT) + "UAEquipment 0 0 3 1\nUAEquipment 0 0 4 0\nUASetShield 0 0 0\n");
    EXPECT_FALSE(Frame());
    // Only the first equipment line ends in 1, the force, so NoAutoEquip follows Equip 3 and not
    // Equip 4.
    EXPECT_EQ(Take(), (Calls{"Equip u10s0 3", "NoAutoEquip u10s0", "Equip u10s0 4", "Shield u10s0 0"}));
}

TEST(MotionFactory, DefaultsAndArguments) {
    SME::UnitActionContainer u(0);
    SME::ActionData* m = SMEUAMotionCreateDefault(&u);
    SME::ActionData* sp = SMEUAMotionSPCreateDefault(&u);
    SME::ActionData* eq = SMEUAChangeEquipmentCreateDefault(&u);
    EXPECT_EQ(m->Arg(0)->d.i, 5);
    EXPECT_FLOAT_EQ(m->Arg(2)->d.r, 1.0f);
    EXPECT_EQ(m->Arg(2)->type, SME::ARG_REAL);
    // A motion has six arguments, Arg(0) to Arg(5), as many as a UAMotion line has after its first
    // two numbers.
    EXPECT_EQ(m->Arg(6), nullptr);
    EXPECT_EQ(sp->Arg(0)->d.i, 169);
    EXPECT_EQ(eq->Arg(0)->d.i, 2);
    EXPECT_EQ(eq->GetType(), 18);
    SME::MapActionContainer map;
    // A motion belongs to a unit, so its factory returns null for a map container.
    EXPECT_EQ(SMEUAMotionCreateDefault(&map), nullptr);
    // These actions were made without the engine, so the test destroys each with the function that
    // matches its factory.
    EXPECT_TRUE(SMEUAMotionDestroy(m));
    EXPECT_TRUE(SMEUAMotionSPDestroy(sp));
    EXPECT_TRUE(SMEUAChangeEquipmentDestroy(eq));
}

}  // namespace
