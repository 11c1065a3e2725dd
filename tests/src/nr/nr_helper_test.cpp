/*
 * Runs a helper process and a driver process through NRMain passes and checks how
 * NR::ProcessHelper treats destroy, pause and resume requests, ordinary messages and a soft reset.
 * A test fills the driver's outbox, the driver's step sends it, the helper's step reacts, and
 * answers reach the driver's inbox on the next pass. What the helper's steps did is left in the
 * global record. Both globals outlive a test, so SetUp resets them before it creates the driver;
 * the helper is created by each test with the policies it needs.
 */
#include "src/nr/nr_helper.h"

#include <gtest/gtest.h>

#include "tests/src/nr/nr_test_support.h"

namespace {

using nrtest::Create;
using nrtest::Data;
using nrtest::LiveProcesses;
using Ids = std::vector<NRint>;

constexpr NRint DRIVER = 50;   // sends requests from inside a step, collects answers
constexpr NRint HELPER = 60;
constexpr NRint USER = NR_MESSAGE_USER_GROUP_BEGIN;

// One message for the driver to send. For a destroy, pause or resume request, data holds the reply
// mode, which says whether the sender wants an answer.
struct Outgoing {
    NRint type;
    NRint to;
    NRint data;
};

struct Driver {
    std::vector<Outgoing> outbox;
    std::vector<NRMessageDataType_> inbox;
} driver;

NRProcessStatType DriverStep(NRProcessType* p) {
    // Collecting comes before sending, so one step can take the answers of the last pass and post
    // new requests.
    NRMessageDataType_ msg;
    while (p->PopMessage(&msg)) driver.inbox.push_back(msg);
    for (const Outgoing& o : driver.outbox) {
        NRMessageUnionDataType word{};
        word.i = o.data;
        NRMessageSend(o.type, o.to, &word);
    }
    // The step runs on every pass; without this the same requests would go out again on the second
    // pass of Ask.
    driver.outbox.clear();
    return NR_PROCESS_STAT_NORMAL;
}

// What the helper process's data points at: what its steps did.
struct Record {
    // Counts only the steps in which ProcessHelperPreExec let the work go ahead, so it stands
    // still while the helper is paused.
    int work_steps = 0;
    bool read = true;
    NRint send_self = 0;          // user type to send itself once
    bool exit_and_destroy = false;
    int queued_after_read = -1;   // queue length after reading
    std::vector<NRMessageDataType_> popped;
} record;

NRProcessStatType HelperStep(NRProcessType* p) {
    NR::ProcessHelper<Record*>* helper;
    // A zero result means no work in this step, as when a pause is in force. The step still leaves
    // through ProcessExit below, whose result becomes the process's status.
    if (NR::ProcessHelperPreExec(p, &helper)) {
        Record* r = helper->GetData();
        r->work_steps++;
        if (r->read) {
            NRMessageDataType_ msg;
            while (helper->PopMessage(&msg)) r->popped.push_back(msg);
            int n = 0;
            NRMessageIterator it;
            // Walks the process's own queue instead of asking the helper, so messages that
            // helper->PopMessage holds back are counted as well.
            for (NRMessageIterator* i = p->GetBeginMessageIterator(&it); i; i = NRMessageIteratorNext(i)) n++;
            r->queued_after_read = n;
        }
        if (r->send_self) {
            NRMessageSend(r->send_self, helper->GetID(), nullptr);
            // Cleared so that the step sends just once; if the message turns up again later, it
            // was not this code that repeated it.
            r->send_self = 0;
        }
        if (r->exit_and_destroy) return helper->ProcessExitAndDestroy();
    }
    return helper->ProcessExit();
}

// Keeps the order of arrival, so comparing two lists checks the sequence as well as the types.
Ids Types(const std::vector<NRMessageDataType_>& msgs) {
    Ids types;
    for (const auto& m : msgs) types.push_back(m.type);
    return types;
}

class Helper : public nrtest::Framework {
protected:
    void SetUp() override {
        Framework::SetUp();
        driver = Driver();
        record = Record();
        // The driver has priority 0 and the helper 1. The tests rely on the driver stepping first,
        // so that a request is handled in the same pass it is sent.
        ASSERT_NE(Create(DRIVER, 0, DriverStep), nullptr);
    }

    // The two flags choose the starting policies: 1 accepts requests of that kind, 0 denies them.
    // The helper's data is the address of the global record, which is how the tests see its steps.
    NR::ProcessHelper<Record*>* MakeHelper(NRbool destroy_accept, NRbool pause_accept) {
        NRProcessDataType_ data = Data(HELPER, 1, 300);
        return NR::ProcessHelperCreate<Record*>(&data, HelperStep, &record, destroy_accept, pause_accept);
    }

    // One pass with the driver's requests, one more to collect the answers.
    void Ask(std::vector<Outgoing> requests) {
        driver.outbox = std::move(requests);
        // On this pass the driver sends and the helper reacts; on the next the driver picks up the
        // answers. A helper that is neither paused nor ended therefore adds 2 to work_steps for
        // each Ask.
        NRMain();
        NRMain();
    }

    // Empties the inbox, so the next call reports only newer answers, and checks on the way that
    // each one went from the helper to the driver.
    Ids Answers() {
        Ids types = Types(driver.inbox);
        for (const auto& m : driver.inbox) {
            EXPECT_EQ(m.from, HELPER);
            EXPECT_EQ(m.to, DRIVER);
        }
        driver.inbox.clear();
        return types;
    }
};

TEST_F(Helper, CreateStoresTheHelperAsTheDataWord) {
    NR::ProcessHelper<Record*>* helper = MakeHelper(1, 1);
    ASSERT_NE(helper, nullptr);
    NRProcessType* p = NRProcessFind(HELPER);
    EXPECT_EQ(NR::ProcessHelperBase::GetHelperInstance(p), helper);
    EXPECT_EQ(helper->GetProcess(), p);
    EXPECT_EQ(helper->GetData(), &record);
    EXPECT_EQ(helper->GetType(), 300);
    EXPECT_EQ(helper->GetPriority(), 1);
    EXPECT_EQ(helper->GetDestroyState(), 1);
    EXPECT_EQ(helper->IsDestroyedNow(), 0);
    EXPECT_EQ(helper->IsPaused(), 0);

    // A second helper under the same id is refused and allocates nothing.
    int blocks = zuMemBlockCount();
    EXPECT_EQ(MakeHelper(1, 1), nullptr);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST_F(Helper, DenyRefusesUntilThePolicyAccepts) {
    NR::ProcessHelper<Record*>* helper = MakeHelper(0, 1);
    Ask({{NR_MESSAGE_DESTROY, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE}});
    EXPECT_EQ(Answers(), Ids{NR_MESSAGE_DESTROY_NG});
    EXPECT_NE(NRProcessFind(HELPER), nullptr);
    EXPECT_EQ(record.work_steps, 2);

    EXPECT_EQ(helper->SetDestroyState(1), 1);
    // Single passes instead of Ask, to look between them: the process is already gone after the
    // first, yet its OK still reaches the driver on the second.
    driver.outbox = {{NR_MESSAGE_DESTROY, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE}};
    NRMain();
    EXPECT_EQ(NRProcessFind(HELPER), nullptr);   // ended in the same pass
    NRMain();
    EXPECT_EQ(Answers(), Ids{NR_MESSAGE_DESTROY_OK});
}

TEST_F(Helper, GrantsWithoutAnswerWhenNoReplyIsWantedOrUnderWait) {
    MakeHelper(1, 1);
    Ask({{NR_MESSAGE_DESTROY, HELPER, NR_MESSAGE_TYPE_NO_NEED_REPLY_MODE}});
    EXPECT_EQ(NRProcessFind(HELPER), nullptr);
    EXPECT_EQ(Answers(), Ids{});

    // The id is free again because the first helper has ended. This one starts out denying, so its
    // end below shows that the wait policy replaced the denial.
    NR::ProcessHelper<Record*>* helper = MakeHelper(0, 1);
    EXPECT_EQ(helper->SetDestroyState(NR::ProcessHelperCommonMsgWaitState::GetInstance()), 1);
    Ask({{NR_MESSAGE_DESTROY, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE}});
    EXPECT_EQ(NRProcessFind(HELPER), nullptr);
    EXPECT_EQ(Answers(), Ids{});
}

TEST_F(Helper, PauseResumeAndOpposingRequests) {
    MakeHelper(1, 1);
    Ask({{NR_MESSAGE_PAUSE, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE}});
    EXPECT_EQ(Answers(), Ids{NR_MESSAGE_PAUSE_OK});
    EXPECT_EQ(record.work_steps, 0);   // paused steps skip their work

    // Destroy is refused while paused, whatever the policy.
    Ask({{NR_MESSAGE_DESTROY, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE}});
    EXPECT_EQ(Answers(), Ids{NR_MESSAGE_DESTROY_NG});
    EXPECT_NE(NRProcessFind(HELPER), nullptr);
    EXPECT_EQ(record.work_steps, 0);

    Ask({{NR_MESSAGE_RESUME, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE}});
    EXPECT_EQ(Answers(), Ids{NR_MESSAGE_RESUME_OK});
    // The resume takes effect in the step that receives it, so both passes of this Ask count: 0 +
    // 2.
    EXPECT_EQ(record.work_steps, 2);

    // A pause behind an accepted destroy is refused; the process ends.
    Ask({{NR_MESSAGE_DESTROY, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE},
         {NR_MESSAGE_PAUSE, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE}});
    EXPECT_EQ(Answers(), (Ids{NR_MESSAGE_DESTROY_OK, NR_MESSAGE_PAUSE_NG}));
    EXPECT_EQ(NRProcessFind(HELPER), nullptr);
}

TEST_F(Helper, PauseDeniedAndResumeAlwaysGranted) {
    MakeHelper(1, 0);
    Ask({{NR_MESSAGE_PAUSE, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE},
         {NR_MESSAGE_RESUME, HELPER, NR_MESSAGE_TYPE_NEED_REPLY_MODE}});
    // The pause was refused, so there is nothing to resume, yet the resume is still answered with
    // OK.
    EXPECT_EQ(Answers(), (Ids{NR_MESSAGE_PAUSE_NG, NR_MESSAGE_RESUME_OK}));
    EXPECT_EQ(record.work_steps, 2);
}

TEST_F(Helper, PopMessageHandsOverOnlyAnswersNoticesAndUserMessages) {
    MakeHelper(1, 1);
    driver.outbox = {{USER + 1, HELPER, 0},
                     {NR_MESSAGE_RESUME, HELPER, 1},
                     {5, HELPER, 0},
                     {NR_MESSAGE_DESTROY_OK, HELPER, 0},
                     {NR_MESSAGE_PROC_CHANGE, HELPER, 0},
                     {-3, HELPER, 0}};
    NRMain();
    // Two of the six are held back, the resume request and type 5; the other four come out in the
    // order they were sent.
    EXPECT_EQ(Types(record.popped), (Ids{USER + 1, NR_MESSAGE_DESTROY_OK, NR_MESSAGE_PROC_CHANGE, -3}));
    EXPECT_EQ(record.queued_after_read, 6);   // read, not removed
    EXPECT_EQ(record.popped[0].from, DRIVER);
}

TEST_F(Helper, SelfSentMessagesStayQueuedOthersGoAtTheStepsEnd) {
    MakeHelper(1, 1);
    record.read = false;
    record.send_self = USER + 7;
    driver.outbox = {{USER + 8, HELPER, 0}};
    NRMain();   // the step reads nothing and sends itself a message
    // One message is left in use: the self-sent USER + 7. The driver's USER + 8 is gone although
    // the step never read it.
    EXPECT_EQ(NRMessageFreeNum(), NR_MESSAGE_MAX - 1);
    record.read = true;
    for (int step = 1; step <= 3; step++) {
        NRMain();
        // popped is not cleared between passes, so a size of 1, 2, then 3 means exactly one
        // delivery per pass.
        ASSERT_EQ(record.popped.size(), static_cast<size_t>(step));
        EXPECT_EQ(record.popped.back().type, USER + 7);
        EXPECT_EQ(record.popped.back().from, HELPER);
        EXPECT_EQ(NRMessageFreeNum(), NR_MESSAGE_MAX - 1) << "one message, sent again at every step";
    }
}

// Each request under each policy of its kind: Accept grants and answers OK,
// Deny refuses and answers NG, Wait grants silently. Refusals forced by the
// opposite state answer NG and a resume answers OK, but not under Wait.
TEST_F(Helper, EveryAnswerFollowsThePolicyOfItsRequest) {
    NR::ProcessHelperCommonMsgState* const policies[] = {NR::ProcessHelperCommonMsgAcceptState::GetInstance(),
                                                         NR::ProcessHelperCommonMsgDenyState::GetInstance(),
                                                         NR::ProcessHelperCommonMsgWaitState::GetInstance()};
    const char* const names[] = {"accept", "deny", "wait"};
    constexpr NRint NEED = NR_MESSAGE_TYPE_NEED_REPLY_MODE, NO = NR_MESSAGE_TYPE_NO_NEED_REPLY_MODE;
    struct Case {
        const char* what;
        bool destroy_policy;           // the policy under test is the destroy one (else the pause one)
        std::vector<Outgoing> before;  // sent first, unanswered
        std::vector<Outgoing> ask;
        Ids answers[3];                // under accept, deny, wait
        bool alive[3];
    } cases[] = {
        {"destroy", true, {}, {{NR_MESSAGE_DESTROY, HELPER, NEED}},
         {{NR_MESSAGE_DESTROY_OK}, {NR_MESSAGE_DESTROY_NG}, {}}, {false, true, false}},
        {"pause", false, {}, {{NR_MESSAGE_PAUSE, HELPER, NEED}},
         {{NR_MESSAGE_PAUSE_OK}, {NR_MESSAGE_PAUSE_NG}, {}}, {true, true, true}},
        {"resume", false, {{NR_MESSAGE_PAUSE, HELPER, NO}}, {{NR_MESSAGE_RESUME, HELPER, NEED}},
         {{NR_MESSAGE_RESUME_OK}, {NR_MESSAGE_RESUME_OK}, {}}, {true, true, true}},
        {"destroy while paused", true, {{NR_MESSAGE_PAUSE, HELPER, NO}}, {{NR_MESSAGE_DESTROY, HELPER, NEED}},
         {{NR_MESSAGE_DESTROY_NG}, {NR_MESSAGE_DESTROY_NG}, {}}, {true, true, true}},
        {"pause while a destroy is pending", false, {},
         {{NR_MESSAGE_DESTROY, HELPER, NO}, {NR_MESSAGE_PAUSE, HELPER, NEED}},
         {{NR_MESSAGE_PAUSE_NG}, {NR_MESSAGE_PAUSE_NG}, {}}, {false, false, false}},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; k++) {
            SCOPED_TRACE(std::string(c.what) + " under " + names[k]);
            NR::ProcessHelper<Record*>* helper = MakeHelper(1, 1);
            ASSERT_NE(helper, nullptr);
            // Sent while both policies still accept, so the opening pause is granted even in the
            // rounds that go on to test a denying policy.
            if (!c.before.empty()) Ask(c.before);
            // Only the policy under test changes and the other stays at accept. That is why the
            // process ends in all three rounds of the last case, whatever becomes of the pause.
            if (c.destroy_policy)
                helper->SetDestroyState(policies[k]);
            else
                helper->SetPauseState(policies[k]);
            Ask(c.ask);
            EXPECT_EQ(Answers(), c.answers[k]);
            EXPECT_EQ(NRProcessFind(HELPER) != nullptr, c.alive[k]);
            // A survivor would make the next MakeHelper fail, since its id would be taken. Destroy
            // has to be accepted first, and the resume must go ahead of the destroy because a
            // paused helper refuses to end.
            if (NRProcessFind(HELPER)) {
                helper->SetDestroyState(1);
                Ask({{NR_MESSAGE_RESUME, HELPER, NO}, {NR_MESSAGE_DESTROY, HELPER, NO}});
                ASSERT_EQ(NRProcessFind(HELPER), nullptr);
            }
            Answers();
        }
    }
}

TEST_F(Helper, ExitAndDestroyEndsTheProcessOnItsOwn) {
    // Both policies deny, which shows that ProcessExitAndDestroy ends the process without asking
    // them.
    MakeHelper(0, 0);
    record.exit_and_destroy = true;
    NRMain();
    EXPECT_EQ(NRProcessFind(HELPER), nullptr);
    EXPECT_EQ(record.work_steps, 1);
}

TEST_F(Helper, SoftResetResumesAPausedHelperAndEndsIt) {
    MakeHelper(1, 1);
    Ask({{NR_MESSAGE_PAUSE, HELPER, NR_MESSAGE_TYPE_NO_NEED_REPLY_MODE}});
    ASSERT_EQ(record.work_steps, 0);
    ResetFuncTini();
    EXPECT_EQ(LiveProcesses(), 0);
    EXPECT_EQ(ResetFuncNAttached(), 0);
    EXPECT_EQ(record.work_steps, 1);   // resumed, then ended on its first step
}

TEST_F(Helper, SoftResetErasesAnAlwaysDenyingHelperWithItsHelper) {
    MakeHelper(0, 0);
    int blocks_with_helper = zuMemBlockCount();
    ResetFuncTini();
    EXPECT_EQ(LiveProcesses(), 0);
    EXPECT_EQ(ResetFuncNAttached(), 0);
    // Exactly one block goes back, the helper's own, even though the process was erased without
    // ever accepting a destroy.
    EXPECT_EQ(zuMemBlockCount(), blocks_with_helper - 1);
    // No pass ran before the reset, so these steps all happened inside it: the helper went on
    // working for at least two before it was erased.
    EXPECT_GT(record.work_steps, 1);
}

TEST_F(Helper, PreExecWithoutAHelperDoesNothing) {
    NRProcessType* plain = Create(70, 0);
    // Starts as a non-null pointer that is never followed, so the null seen afterwards must have
    // been written by ProcessHelperPreExec.
    NR::ProcessHelper<Record*>* helper = reinterpret_cast<NR::ProcessHelper<Record*>*>(&record);
    EXPECT_EQ(NR::ProcessHelperPreExec(plain, &helper), 0);
    EXPECT_EQ(helper, nullptr);
    EXPECT_EQ(NR::ProcessHelperBase::DestroyHelperOf(plain), 0);
}

}  // namespace
