/*
 * Plays message and wait actions from short script lines and checks what they ask of a recorded
 * world. Start loads the script, Frame advances it and tells whether something still runs, and
 * Take hands over the calls noted since the last Take. The fields of uaw::g play the subtitle's
 * part, so a test decides when it opens, is ready or closes. The placeholder is tested through its
 * factory functions, without a script.
 */
#include <gtest/gtest.h>
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/action/sme_ua_message.h"
#include "tests/src/game/slg/me/action/ua_world.h"

namespace {

using uaw::Calls;
using uaw::ONE_UNIT;

class Message : public uaw::Play {};

// A message that does not wait still holds its container until its voice
// is ready, then stays on screen while the next actions run.
TEST_F(Message, NonWaitingMessageHoldsTheContainerUntilItsVoiceIsReady) {
    // High enough that the subtitle does not close by itself before the test sets this to 0.
    uaw::g.sub_frames = 100;
    Start(std::string(ONE_UNIT) + "UAMessage 0 0 1 3 7 0\nUASetUnitDir 0 0 1\n");
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take(), Calls{"SubOpen 7 3"});
    uaw::g.sub_ready = true;
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take(), Calls{"SetDir 10 1"});
    // The direction is already set, so only the open subtitle keeps the play running.
    EXPECT_TRUE(Frame());
    uaw::g.sub_frames = 0;
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Take(), Calls{"SubClose"});
}

TEST_F(Message, WaitingMessageLastsUntilTheSubtitleCloses) {
    uaw::g.sub_frames = 2;
    uaw::g.sub_ready = true;
    Start(std::string(ONE_UNIT) + "UAMessageWithPage 0 0 0 0 9 2 1\nUASetUnitDir 0 0 1\n");
    // The first two numbers of the line are not arguments: 0 0 9 2 1 become Arg(0) to Arg(4).
    const SME::ActionData* a = First();
    EXPECT_EQ(a->Arg(2)->d.i, 9);
    EXPECT_EQ(a->Arg(3)->type, SME::ARG_INT);
    EXPECT_EQ(a->Arg(3)->d.i, 2);
    EXPECT_EQ(a->Arg(4)->d.i, 1);
    EXPECT_EQ(a->Arg(5), nullptr);
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Take(), Calls{"SubOpen 9 0 page 2"});
    // The close and the next action fall in the same frame, and setting a direction takes no time.
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Take(), (Calls{"SubClose", "SetDir 10 1"}));
}

TEST_F(Message, SubtitleThatCannotOpenIsPassedOver) {
    uaw::g.sub_opens = false;
    Start(std::string(ONE_UNIT) + "UAMessage 0 0 0 0 7 1\n");
    EXPECT_FALSE(Frame());
    // No SubClose follows, as nothing was opened, and the wait flag of 1 does not hold the
    // container.
    EXPECT_EQ(Take(), Calls{"SubOpen 7 0"});
}

// Started at local time 1.0, a wait of 0.5 s ends in the first frame at 1.5.
TEST_F(Message, WaitEndsOnceItsTimeHasPassed) {
    Start(std::string(ONE_UNIT) + "UAWait 0 0 1.0\nUAWait 0 0 0.5\nUASetUnitDir 0 0 2\n");
    // Starts at 1 for the last frame, which returns false and is not counted by the loop: six
    // frames from 0 to 1.25, plus the one at 1.5.
    int frames = 1;
    while (Frame()) ++frames;
    EXPECT_EQ(frames, 7);   // frames at 0, 0.25, ... 1.5
    EXPECT_EQ(Take(), Calls{"SetDir 10 2"});
}

// The placeholder checks its first five arguments are reals and the rest
// integers; it keeps nothing of the last.
TEST(Placeholder, ArgumentsAndDefaults) {
    SME::UnitActionContainer u(0);
    SME::ActionArgData args[7] = {SME::ArgR(1.0f), SME::ArgR(2.0f), SME::ArgR(3.0f), SME::ArgR(4.0f),
                                  SME::ArgR(5.0f), SME::ArgI(0),    SME::ArgI(77)};
    SME::ActionData* a = SMEUAZZZDummyCreate(&u, args);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->Arg(4)->d.r, 5.0f);
    EXPECT_EQ(a->Arg(5)->type, SME::ARG_INT);
    EXPECT_EQ(a->Arg(5)->d.i, 0);
    EXPECT_EQ(a->Arg(6), nullptr);
    EXPECT_FALSE(a->IsNeedWait());
    EXPECT_TRUE(a->Init(0.0f, 0.0f));
    EXPECT_FALSE(a->Run(0.0f, 0.0f));
    EXPECT_TRUE(a->IsEnd());
    SMEUAZZZDummyDestroy(a);
    for (int k : {0, 2, 4}) {
        args[k] = SME::ArgI(1);
        EXPECT_EQ(SMEUAZZZDummyCreate(&u, args), nullptr) << k;
        // Put back, so that each pass has just one argument of the wrong type.
        args[k] = SME::ArgR(1.0f);
    }
    // The type of the last argument is checked even though its value is dropped.
    args[6] = SME::ArgR(1.0f);
    EXPECT_EQ(SMEUAZZZDummyCreate(&u, args), nullptr);
    EXPECT_EQ(SMEUAZZZDummyCreate(nullptr, args), nullptr);
    SME::ActionData* d = SMEUAZZZDummyCreateDefault(&u);
    EXPECT_FLOAT_EQ(d->Arg(2)->d.r, -0.6283184f);
    EXPECT_FLOAT_EQ(d->Arg(4)->d.r, 500.0f);
    EXPECT_TRUE(d->IsNeedWait());
    SMEUAZZZDummyDestroy(d);
}

}  // namespace
