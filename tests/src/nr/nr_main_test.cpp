/*
 * Runs the process framework one NRMain pass at a time and checks which processes were stepped, in
 * what order, and what was left afterwards. The fixture creates the root, id 1, before a framework
 * test, so it counts in live totals and id walks, but its step writes nothing to StepLog. The test
 * steps are functions or lambdas without captures, so they report through StepLog or static
 * variables. The closing tests leave the framework aside and check the tree, whose nodes belong to
 * the caller.
 */
#include "src/nr/nr_main.h"

#include <gtest/gtest.h>

#include "src/nr/nr_message.h"
#include "src/nr/nr_tree.h"
#include "src/sys/s_reset_func.h"
#include "tests/src/nr/nr_test_support.h"

namespace {

using nrtest::Create;
using nrtest::Data;
using nrtest::LiveProcesses;
using nrtest::StepLog;
using Framework = nrtest::Framework;
using Ids = std::vector<NRint>;

NRProcessStatType ExitStep(NRProcessType* p) {
    StepLog().push_back(p->GetID());
    return NR_PROCESS_STAT_EXIT;
}

TEST_F(Framework, PassRunsByPriorityThenAscendingId) {
    Create(3, 5);
    Create(7, 0);
    Create(2, 5);
    EXPECT_EQ(NRMain(), 1);
    // Priority 0 goes first; 2 and 3 tie at 5, so the lower id wins although 3 was created
    // earlier.
    EXPECT_EQ(StepLog(), (Ids{7, 2, 3}));
}

TEST_F(Framework, ChangesDuringAPassTakeEffectNextPass) {
    // Process 2 creates process 4 and moves process 9 ahead of everyone.
    Create(2, 1, [](NRProcessType* p) -> NRProcessStatType {
        StepLog().push_back(p->GetID());
        if (!NRProcessFind(4)) Create(4, 0);
        NRProcessFind(9)->SetPriority(0);
        return NR_PROCESS_STAT_NORMAL;
    });
    Create(9, 5);
    NRMain();
    EXPECT_EQ(StepLog(), (Ids{2, 9}));
    StepLog().clear();
    NRMain();
    // 4 and 9 now share priority 0 and run by id; 2, still at priority 1, drops to the end.
    EXPECT_EQ(StepLog(), (Ids{4, 9, 2}));
}

TEST_F(Framework, ExitingProcessRunsOnceMoreAndGoesWithItsMessages) {
    Create(9, 0);
    Create(10, 1, ExitStep);
    // ExitStep never pops, so these three messages are still queued when process 10 ends and only
    // its removal can give them back.
    for (int k = 0; k < 3; k++) ASSERT_EQ(NRMessageSend(NR_MESSAGE_USER_GROUP_BEGIN + k, 10, nullptr), 1);
    ASSERT_EQ(NRMessageFreeNum(), NR_MESSAGE_MAX - 3);

    EXPECT_EQ(NRMain(), 1);
    EXPECT_EQ(StepLog(), (Ids{9, 10}));
    EXPECT_EQ(NRProcessFind(10), nullptr);
    EXPECT_NE(NRProcessFind(9), nullptr);
    EXPECT_EQ(NRMessageFreeNum(), NR_MESSAGE_MAX);
}

TEST_F(Framework, CreationRefusalsChangeNothing) {
    NRProcessDataType_ negative = Data(5, -1);
    NRProcessDataType_ ok = Data(5, 0);
    EXPECT_EQ(NRProcessCreate(nullptr, nrtest::LogStep), nullptr);
    EXPECT_EQ(NRProcessCreate(&ok, nullptr), nullptr);
    EXPECT_EQ(NRProcessCreate(&negative, nrtest::LogStep), nullptr);
    ASSERT_NE(NRProcessCreate(&ok, nrtest::LogStep), nullptr);
    EXPECT_EQ(Create(5, 3), nullptr);   // duplicate id
    // Priority 0, not 3, shows that the refused duplicate left the first process 5 untouched.
    EXPECT_EQ(NRProcessFind(5)->GetPriority(), 0);

    // The root counts: 30 more fill the list, the 33rd is refused.
    for (NRint id = 100; id < 130; id++) ASSERT_NE(Create(id, 0), nullptr) << id;
    // The root, process 5 and ids 100 to 129 make 1 + 1 + 30 = 32.
    EXPECT_EQ(LiveProcesses(), 32);
    EXPECT_EQ(Create(200, 0), nullptr);
    EXPECT_EQ(NRProcessFind(200), nullptr);
    EXPECT_EQ(NRRootProcessCreate(), 0);   // the root exists
}

TEST_F(Framework, ProcessRecordAndAccessors) {
    NRProcessDataType_ data = Data(12, 4, 77);
    data.d.i = 1234;
    NRProcessType* p = NRProcessCreate(&data, nrtest::LogStep);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(NRProcessFind(12), p);
    EXPECT_EQ(NRProcessGetType(p), 77);
    EXPECT_EQ(NRProcessGetID(p), 12);
    EXPECT_EQ(NRProcessGetUnionData(p).i, 1234);
    EXPECT_EQ(NRProcessGetProc(p), nrtest::LogStep);
    // The setter hands back the new step, not the one it replaced.
    EXPECT_EQ(NRProcessSetProc(p, nrtest::DestroyableStep), nrtest::DestroyableStep);
    EXPECT_EQ(NRProcessSetPriority(p, 9), p);
    EXPECT_EQ(NRProcessGetPriority(p), 9);
    NRSingleDataUnionType_ word{};
    word.r = 2.5f;
    EXPECT_EQ(NRProcessSetUnionData(p, &word).r, 2.5f);
    EXPECT_EQ(NR::ProcessInstanceGetStruct(p)->data.d.r, 2.5f);
    EXPECT_EQ(NR::ProcessInstanceGetStruct(nullptr), nullptr);

    NRProcessType* root = NRProcessFind(1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetType(), NR_PROCESS_TYPE_ROOT_PROCESS);
    EXPECT_EQ(root->GetPriority(), 0);
    EXPECT_EQ(root->GetUnionData().i, 1);
}

TEST_F(Framework, IteratorWalksInAscendingIdAndStopsAtAnErasedProcess) {
    Create(30, 0);
    Create(20, 9);
    Create(40, 1);
    Ids seen;
    NRProcessIterator it;
    // Begin and Next return null when there is nothing to stand on, so the returned pointer, not
    // the iterator itself, ends the loop.
    for (NRProcessIterator* p = NRProcessIteratorBegin(&it); p; p = NRProcessIteratorNext(p))
        seen.push_back(NRProcessIteratorGet(p)->GetID());
    EXPECT_EQ(seen, (Ids{1, 20, 30, 40}));

    NRProcessIteratorBegin(&it);
    NRProcessIteratorNext(&it);   // at 20
    EXPECT_EQ(NRProcessErase(20), 1);
    // The iterator does not skip on to 30: once its current process is gone the walk is over, so
    // erasing while iterating needs a fresh start.
    EXPECT_EQ(NRProcessIteratorNext(&it), nullptr);
    EXPECT_EQ(NRProcessErase(20), 0);
    EXPECT_EQ(NRProcessIteratorGet(nullptr), nullptr);
    NRProcessIterator empty = nullptr;
    EXPECT_EQ(NRProcessIteratorNext(&empty), nullptr);
}

TEST_F(Framework, EmptyFrameworkStopsAndDetachesTheResetHook) {
    EXPECT_EQ(ResetFuncNAttached(), 1);
    EXPECT_EQ(NRProcessErase(1), 1);
    EXPECT_EQ(LiveProcesses(), 0);
    // With no process left, not even the root, the pass returns 0 and takes the framework's reset
    // function off the list.
    EXPECT_EQ(NRMain(), 0);
    EXPECT_EQ(ResetFuncNAttached(), 0);
}

// Process 5 asks the root for a teardown and wants the answer; process 6
// takes one more pass to end after its destroy request.
TEST_F(Framework, RootAnswersThenBroadcastsUntilAlone) {
    static Ids answers;
    answers.clear();
    Create(5, 1, [](NRProcessType* p) -> NRProcessStatType {
        NRMessageDataType_ msg;
        bool destroy = false;
        while (p->PopMessage(&msg)) {
            answers.push_back(msg.type);
            if (msg.type == NR_MESSAGE_DESTROY_OK) {
                EXPECT_EQ(msg.from, 1);
            }
            if (msg.type == NR_MESSAGE_DESTROY) destroy = true;
        }
        // The root has already run in this pass, as priority 0 precedes 1, so it reads the request
        // in the next one. By then answers fill up before this test, and the request is not sent
        // twice.
        if (answers.empty()) NRMessageSend(NR_MESSAGE_DESTROY, 1, nullptr);
        return destroy ? NR_PROCESS_STAT_EXIT : NR_PROCESS_STAT_NORMAL;
    });
    Create(6, 1, [](NRProcessType* p) -> NRProcessStatType {
        static bool seen;
        // Process 5 can still be found in the pass in which it ends, because removal waits for the
        // end of the pass. Process 6 therefore reads the broadcast below in pass two and exits
        // here in pass three.
        if (!NRProcessFind(5)) return seen ? NR_PROCESS_STAT_EXIT : NR_PROCESS_STAT_NORMAL;
        NRMessageDataType_ msg;
        seen = false;
        while (p->PopMessage(&msg))
            if (msg.type == NR_MESSAGE_DESTROY) seen = true;
        return NR_PROCESS_STAT_NORMAL;
    });

    EXPECT_EQ(NRMain(), 1);   // 5 asks
    EXPECT_EQ(NRMain(), 1);   // the root answers 5 and broadcasts; 5 ends
    EXPECT_EQ(answers, (Ids{NR_MESSAGE_DESTROY_OK, NR_MESSAGE_DESTROY}));
    EXPECT_EQ(NRProcessFind(5), nullptr);
    EXPECT_EQ(NRMain(), 1);   // 6 ends
    EXPECT_EQ(NRProcessFind(6), nullptr);
    EXPECT_NE(NRProcessFind(1), nullptr);
    // In the third pass the root ran before 6 had ended, so this is the first pass in which it
    // finds itself alone.
    EXPECT_EQ(NRMain(), 0);   // the root, alone, ends
    EXPECT_EQ(LiveProcesses(), 0);
    EXPECT_EQ(ResetFuncNAttached(), 0);
}

TEST_F(Framework, SoftResetTearsDownSynchronously) {
    static int others_called;
    others_called = 0;
    // Empties the list the fixture filled, so that the framework's own function ends up between
    // the two counting ones and both neighbours must survive its teardown.
    ResetFuncInit();
    ResetFuncAttach([] { others_called++; });
    NRMainInit();
    ResetFuncAttach([] { others_called++; });
    Create(8, 2, nrtest::DestroyableStep);
    Create(3, 0, nrtest::DestroyableStep);

    ResetFuncTini();
    EXPECT_EQ(LiveProcesses(), 0);
    EXPECT_EQ(others_called, 2);
    EXPECT_EQ(ResetFuncNAttached(), 0);
    // One entry each: the destroy request was already queued when they were first stepped, and 3
    // precedes 8 by priority.
    EXPECT_EQ(StepLog(), (Ids{3, 8}));
}

TEST_F(Framework, SoftResetErasesProcessesThatNeverEnd) {
    Create(4, 0);   // never looks at its messages
    ResetFuncTini();
    EXPECT_EQ(LiveProcesses(), 0);
    EXPECT_EQ(ResetFuncNAttached(), 0);
    // The process was given several steps to react before it was erased by force.
    EXPECT_GT(StepLog().size(), 1u);
}

// A process erased by an earlier step of the same pass is not stepped, nor
// is a process created in the pass that took its slot or its id.
TEST_F(Framework, ProcessErasedDuringAPassIsNotStepped) {
    Create(2, 0, [](NRProcessType* p) -> NRProcessStatType {
        StepLog().push_back(p->GetID());
        // Priority 1 marks the original process 3. Its replacement has priority 2, so the swap
        // happens in the first pass only.
        if (NRProcessFind(3) && NRProcessFind(3)->GetPriority() == 1) {
            NRProcessErase(3);
            Create(3, 2, ExitStep);   // same id, same slot
            NRProcessErase(5);
            Create(6, 1);             // takes 5's slot
        }
        return NR_PROCESS_STAT_NORMAL;
    });
    Create(3, 1);
    Create(5, 1);
    Create(7, 3);
    NRMain();
    EXPECT_EQ(StepLog(), (Ids{2, 7}));
    StepLog().clear();
    NRMain();
    // The replacements now run by their own priorities, 6 at 1 and 3 at 2, between 2 at 0 and 7 at
    // 3.
    EXPECT_EQ(StepLog(), (Ids{2, 6, 3, 7}));
    EXPECT_EQ(NRProcessFind(3), nullptr);
}

// A process that ended in a pass and was replaced under its id by a later
// step keeps the replacement.
TEST_F(Framework, EndOfPassErasesOnlyTheProcessThatEnded) {
    Create(2, 0, ExitStep);
    Create(9, 1, [](NRProcessType* p) -> NRProcessStatType {
        StepLog().push_back(p->GetID());
        // The erase succeeds because process 2, though it has ended, stays listed until the pass
        // is over. The end of the pass must then not mistake the new process 2 for the old one.
        if (NRProcessErase(2)) Create(2, 5);
        return NR_PROCESS_STAT_NORMAL;
    });
    NRMain();
    ASSERT_NE(NRProcessFind(2), nullptr);
    EXPECT_EQ(NRProcessFind(2)->GetPriority(), 5);
}

TEST_F(Framework, RunningProcessIdIsSetOnlyDuringItsStep) {
    static NRint seen;
    Create(42, 0, [](NRProcessType*) -> NRProcessStatType {
        seen = NRMainGetRunningProcessID();
        return NR_PROCESS_STAT_NORMAL;
    });
    NRMain();
    EXPECT_EQ(seen, 42);
    // Outside a step the id is 0, which is also the sender recorded for messages sent from there.
    EXPECT_EQ(NRMainGetRunningProcessID(), 0);
}

// ---- Tree ------------------------------------------------------------------------

std::vector<NRint> visited;

NRbool Visit(NRTreeDataType* data) {
    visited.push_back(data->i);
    return 0;
}

NRbool Less(NRTreeDataType* l, NRTreeDataType* r) { return l->i < r->i ? 1 : 0; }
NRbool Never(NRTreeDataType*, NRTreeDataType*) { return 0; }

Ids Walk(NRTreeCompareProcType compare, const Ids& keys) {
    visited.clear();
    NRTreeType tree = NRTreeCreate(compare);
    // Sized once before any insert: the tree links these very nodes, so the vector must not
    // reallocate while the tree is in use.
    std::vector<NRTreeNodeType> nodes(keys.size());
    for (size_t k = 0; k < keys.size(); k++) {
        nodes[k].p_l = nodes[k].p_r = &nodes[0];   // stale links are cleared
        nodes[k].data.i = keys[k];
        EXPECT_EQ(tree.Insert(&tree, &nodes[k]), &nodes[k]);
    }
    EXPECT_EQ(tree.Each(&tree, Visit), 0);
    return visited;
}

TEST(NRTree, InOrderWalk) {
    EXPECT_EQ(Walk(Less, {}), Ids{});
    EXPECT_EQ(Walk(Less, {4}), Ids{4});
    // Equal keys are both kept; neither 2 replaces the other.
    EXPECT_EQ(Walk(Less, {5, 2, 8, 2, 9, 1}), (Ids{1, 2, 2, 5, 8, 9}));
    // A compare that is never true chains to the right: insertion order.
    EXPECT_EQ(Walk(Never, {5, 2, 8, 1}), (Ids{5, 2, 8, 1}));
}

TEST(NRTree, EachStopsAtTheFirstNonzeroAnswer) {
    NRTreeType tree = NRTreeCreate(Less);
    NRTreeNodeType nodes[4];
    for (int k = 0; k < 4; k++) {
        // Keys go in as 40, 30, 20, 10, so a walk in insertion order would fail the check below.
        nodes[k].data.i = 10 * (4 - k);
        tree.Insert(&tree, &nodes[k]);
    }
    visited.clear();
    EXPECT_EQ(tree.Each(&tree,
                        [](NRTreeDataType* d) -> NRbool {
                            visited.push_back(d->i);
                            return d->i == 20 ? 1 : 0;
                        }),
              1);
    // The visitor answers 1 at 20, so 30 and 40 are not visited and Each passes that 1 back.
    EXPECT_EQ(visited, (Ids{10, 20}));
}

}  // namespace
