// The disc request queue: slot limits, result-block reuse, completion
// functions and the busy count.
#include <cstring>
#include <string>
#include <vector>

#include "cd_fixture.h"
#include "platform/cdvd/cd_sdstr3.h"

namespace {

// Each call of Completion adds its job's size in bytes, so this shows both which jobs carried the
// function and the order they finished in.
std::vector<std::string> completions;
// Holds the value from the latest call only; an earlier call's count is overwritten.
int busy_in_completion;

void Completion(zuCdResult* r) {
    completions.push_back(std::to_string(r->u.read.size));
    busy_in_completion = zuCdCheckBusy();
}

class Queue : public CdServerTest {
protected:
    void SetUp() override {
        CdServerTest::SetUp();
        completions.clear();
        // No count of queued jobs can be -1, so a completion function that never ran cannot pass
        // for one that saw an empty queue.
        busy_in_completion = -1;
    }
};

}  // namespace

TEST_F(Queue, FourSlotsResultBlocksAndCompletionFunctions) {
    Start();
    // Hold the stream module's answers: the first read cannot finish, so the
    // queue fills up behind it.
    EeSifRpcHold(CD_SDSTR3_SERVER, true);
    zuCdResult* r = Heap<zuCdResult>(6);
    // Each of the four requests gets its own 16384-byte quarter, so one job's data cannot cover
    // another's.
    u_char* buf = Heap<u_char>(4 * 16384);

    zuCdUserFunction(Completion);
    ASSERT_EQ(zuCdRead(Id(0), buf, &r[0]), 1);
    EXPECT_EQ(zuCdGetUserFunction(), nullptr) << "the request took the completion function";
    ASSERT_EQ(zuCdRead(Id(1), buf + 16384, &r[1]), 1);
    EXPECT_EQ(zuCdRead(Id(0), buf, &r[0]), 0) << "result block 0 is still queued";
    // The first request took the function and the second went without, so it has to be set again
    // for the third.
    zuCdUserFunction(Completion);
    ASSERT_EQ(zuCdRead(Id(3), buf + 2 * 16384, &r[2]), 1);
    ASSERT_EQ(zuCdRead(Id(1), buf + 3 * 16384, &r[3]), 1);
    EXPECT_EQ(zuCdCheckBusy(), 4);
    zuCdUserFunction(Completion);
    EXPECT_EQ(zuCdRead(Id(0), buf, &r[4]), 0) << "a fifth job has no slot";
    EXPECT_EQ(zuCdGetUserFunction(), Completion) << "a refused request leaves the completion function";
    // A status of 0 means the job is still pending, so none of the four has finished while the
    // answers are held.
    for (int i = 0; i < 4; i++) EXPECT_EQ(r[i].stts, 0) << i;

    EeSifRpcHold(CD_SDSTR3_SERVER, false);
    for (int i = 0; i < 4; i++) EXPECT_EQ(Wait(&r[i]), ZU_CD_STTS_DONE) << i;
    // Jobs ran in the order they were queued; the completion function went
    // with the first and third request only, and ran while its job still counted.
    EXPECT_EQ(completions, (std::vector<std::string>{"4096", "10240"}));
    // The last call came from the third job: two of the four were gone, and it and the fourth were
    // still counted.
    EXPECT_EQ(busy_in_completion, 2);
    EXPECT_EQ(zuCdCheckBusy(), 0);
    EXPECT_EQ(std::memcmp(buf + 2 * 16384, Sectors(3).data(), Sectors(3).size()), 0);

    EXPECT_EQ(zuCdRead(Id(0), buf, &r[0]), 1) << "a finished job's result block can be used again";
    EXPECT_EQ(r[0].stts, 0) << "a queued request clears its result block";
    EXPECT_EQ(Wait(&r[0]), ZU_CD_STTS_DONE);
}

TEST_F(Queue, BlockingRequestWaitsForItsOwnJob) {
    Start();
    zuCdResult* r = Heap<zuCdResult>(2);
    u_char* buf = Heap<u_char>(16384);
    ASSERT_EQ(zuCdRead(Id(3), buf, &r[0]), 1);
    // The first job fills 10240 bytes (5 sectors), so this one's 4096 bytes at 12288 do not touch
    // them and end exactly at 16384.
    ASSERT_EQ(zuCdBlockRead(Id(0), buf + 12288, &r[1]), 1);
    EXPECT_EQ(r[0].stts, ZU_CD_STTS_DONE) << "the job queued first ran first";
    EXPECT_EQ(r[1].stts, ZU_CD_STTS_DONE);
    EXPECT_EQ(r[1].func_no, ZU_CD_JOB_READ);
    EXPECT_EQ(zuCdCheckBusy(), 0);
}

TEST_F(Queue, BrokenLinksRefuseInsteadOfQueueingOutOfTurn) {
    Start();
    EeSifRpcHold(CD_SDSTR3_SERVER, true);
    zuCdResult* r = Heap<zuCdResult>(3);
    u_char* buf = Heap<u_char>(16384);
    // With the answers held, both jobs stay on the list while the test edits its links.
    ASSERT_EQ(zuCdRead(Id(0), buf, &r[0]), 1);
    ASSERT_EQ(zuCdRead(Id(1), buf, &r[1]), 1);
    zuCdJob* head = zuCdGetFirstJobList();
    ASSERT_NE(head, nullptr);
    zuCdJob* second = head->next_work;
    ASSERT_NE(second, nullptr);
    second->next_work = head;   // a cycle: the walk never finds the tail
    EXPECT_EQ(zuCdSearchJob(&r[2]), nullptr);
    // The link is mended before the jobs are counted and the answers released, so both jobs can
    // still run to the end.
    second->next_work = nullptr;
    EXPECT_EQ(zuCdCountJob(), 2);
    EeSifRpcHold(CD_SDSTR3_SERVER, false);
    EXPECT_EQ(Wait(&r[1]), ZU_CD_STTS_DONE);
}

TEST_F(Queue, AnUnknownJobFunctionIsNotASuccess) {
    Start();
    zuCdResult* r = Heap<zuCdResult>();
    zuCdJob* job = zuCdSearchJob(r);
    ASSERT_NE(job, nullptr);
    // The test bypasses the request functions, so it ties the job to its result block itself.
    job->result = r;
    int reads = CdHostCallCount(CD_CALL_READ);
    zuCdStartJob(job, 9, 1);
    // Read straight after the call without a Wait: the job has to be over by the time zuCdStartJob
    // returns.
    EXPECT_EQ(r->stts, ZU_CD_STTS_UNREADABLE);
    EXPECT_EQ(r->func_no, 9);
    EXPECT_EQ(CdHostCallCount(CD_CALL_READ), reads);
    EXPECT_EQ(zuCdCheckBusy(), 0);
}
