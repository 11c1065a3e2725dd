// The packet buffer pool and the DMA task scheduler.
#include <string>
#include <vector>

#include "tests/src/sys/dma/dma_fixture.h"

namespace {

uintptr_t at(void* p) { return reinterpret_cast<uintptr_t>(p); }

using Pool = DmaTaskTest;

TEST_F(Pool, BlocksArePowersOfTwoFromTwoKibibytesTakenFirstFit) {
    struct Case {
        int size;
        int block;
    };
    // Sizes round up to the next power of two with a floor of 2048: 2049 needs 4096, and a request
    // for 0 bytes still gets a real block.
    const Case cases[] = {{1, 2048}, {0, 2048}, {2048, 2048}, {2049, 4096}, {65536, 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Without a fresh pool, the block left over from the previous case would move the address
        // expected below.
        BufInit();
        void* p = BufAlloc(c.size);
        EXPECT_EQ(at(p), BufBase() + 0xc0000) << "the pool's first address";
        EXPECT_EQ(BufBlockRest(p), c.block);
    }
    BufInit();
    // The 256 KiB block sits directly below the 1 MiB one: 0xc0000 + 0x40000 = 0x100000.
    EXPECT_EQ(at(BufAlloc(1 << 20)), BufBase() + 0x100000);
    EXPECT_EQ(at(BufAlloc(1 << 18)), BufBase() + 0xc0000);
    // A pointer inside a block is accepted, and the rest is counted from there to the end of the
    // block.
    EXPECT_EQ(BufBlockRest(reinterpret_cast<void*>(BufBase() + 0xc0000 + 100)), (1 << 18) - 100);
}

TEST_F(Pool, FreedBuddiesMergeOnlyAtTheNextAllocationAndOthersStaySplit) {
    void* a = BufAlloc(2048);
    void* b = BufAlloc(2048);
    ASSERT_EQ(at(b), at(a) + 2048);
    BufFree(a);
    BufFree(b);
    EXPECT_EQ(BufBlockRest(a), 2048) << "only flagged until the next allocation";
    EXPECT_EQ(BufAlloc(4096), a) << "the buddies merged";
    EXPECT_EQ(BufBlockRest(a), 4096);

    BufInit();
    void* p[4];
    for (void*& q : p) q = BufAlloc(2048);
    // The four blocks lie at offsets 0, 2048, 4096 and 6144, and the buddy pairs are 0 with 1 and
    // 2 with 3. Freeing 1 and 2 gives 4096 adjoining bytes but no complete pair, so the larger
    // request is served at offset 8192.
    BufFree(p[1]);   // neighbours, but not buddies of each other
    BufFree(p[2]);
    EXPECT_EQ(at(BufAlloc(4096)), at(p[0]) + 8192);
    EXPECT_EQ(BufAlloc(2048), p[1]);
    EXPECT_EQ(BufAlloc(2048), p[2]);

    BufFree(reinterpret_cast<char*>(p[3]) + 16);   // starts no block: ignored
    BufFree(nullptr);
    EXPECT_EQ(BufBlockRest(p[3]), 2048);
}

TEST_F(Pool, ARequestNoBlockCanServeStopsTheRun) {
    // One byte over the largest block can never be served by waiting, so the run halts instead.
    EXPECT_EXIT(BufAlloc((1 << 20) + 1), testing::ExitedWithCode(3), "largest pool block");
}

TEST_F(Pool, AnExhaustedPoolWaitsForATransferToReturnABlock) {
    TaskStart();
    // The gate answers busy for three polls and opens on the fourth. Through the sync it holds
    // back the VIF1 queue, so the packet's block cannot return early.
    Gate gate{3};
    TaskAddVSync(Gate::poll, &gate);
    TaskAddSync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_VIF1);
    // These two blocks take up the whole pool, so the next allocation depends entirely on the VIF1
    // packet being sent and freed.
    void* big = BufAlloc(1 << 20);
    void* held = VifLabelPacket(1, 1 << 18);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, held, 1);
    uint32_t blanks = EeVblankCount();
    EXPECT_EQ(BufAlloc(4096), held) << "served once the transfer released its block";
    EXPECT_GE(EeVblankCount() - blanks, 3u);
    TaskPause();
    BufFree(big);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1}));
}

using Scheduler = DmaTaskTest;

// Builds a pool packet of one of several shapes, all writing LABEL = label.
enum Shape { PLAIN, WITH_CALL, NO_TTE };
// Shared by all WITH_CALL packets, so a second one built before the first is sent would overwrite
// its label. DMA needs the 16-byte alignment.
alignas(16) uint32_t subroutine[16];

void* shaped_packet(Shape s, uint64_t label) {
    void* p = BufAlloc(2048);
    PacketWriter w(p);
    switch (s) {
    case PLAIN:
        w.tag(DMA_CNT, 2, 0, 0, VifCodeDirect(2));
        w.label(label);
        break;
    case WITH_CALL: {
        PacketWriter sub(subroutine);
        sub.tag(DMA_RET, 2, 0, 0, VifCodeDirect(2));
        sub.label(label);
        w.tag(DMA_CALL, 0, EeAddr(subroutine));
        break;
    }
    case NO_TTE:
        // Without tag transfer the VIF never sees the upper half of the DMA tag, so the DIRECT
        // code needs a quadword of its own. That makes three data quadwords where PLAIN has two.
        w.tag(DMA_CNT, 3);
        w.words(0, 0, 0, VifCodeDirect(2));
        w.label(label);
        break;
    }
    w.tag(DMA_END, 0);
    return p;
}

TEST_F(Scheduler, ConsecutiveVif1SendsMergeIntoOneChainAndReturnEveryBlock) {
    struct Send {
        Shape shape;
        int buf_flag;
    };
    struct Case {
        const char* name;
        std::vector<Send> sends;
        uint32_t transfers;
    };
    // With ten sends the head takes eight followers, nine packets in all, and the tenth goes
    // alone. In the case of the kept follower, packets 1 and 2 still share a transfer and only
    // packet 3 starts a new one.
    const Case cases[] = {
        {"three pool packets", {{PLAIN, 1}, {PLAIN, 1}, {PLAIN, 1}}, 1},
        {"at most eight joined to the head", std::vector<Send>(10, Send{PLAIN, 1}), 2},
        {"a CALL before the end tag", {{WITH_CALL, 1}, {PLAIN, 1}}, 2},
        {"another tag transfer", {{PLAIN, 1}, {NO_TTE, 1}}, 2},
        {"a follower kept by its owner ends the merge", {{PLAIN, 1}, {PLAIN, 0}, {PLAIN, 1}}, 2},
        {"the head kept by its owner", {{PLAIN, 0}, {PLAIN, 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufInit();
        GsRecordClear();
        TaskStart();
        // The gate keeps the channel idle until every send is queued. Otherwise the first could
        // start alone and the number of transfers would depend on timing.
        Gate gate{1};
        TaskAddVSync(Gate::poll, &gate);
        TaskAddSync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_VIF1);
        std::vector<uint64_t> labels;
        std::vector<void*> kept;
        for (size_t i = 0; i < c.sends.size(); i++) {
            void* p = shaped_packet(c.sends[i].shape, i + 1);
            // A flag of 0 leaves the block with the sender. The test has to free it after the
            // pause, or the pool would not be whole at the end.
            if (!c.sends[i].buf_flag) kept.push_back(p);
            TaskAddDmaSend(TASK_CHANNEL_VIF1, c.sends[i].shape == NO_TTE ? 0 : 1, p, c.sends[i].buf_flag);
            labels.push_back(i + 1);
        }
        uint32_t before = EeDmaSendCount(TASK_CHANNEL_VIF1);
        TaskPause();
        EXPECT_EQ(EeDmaSendCount(TASK_CHANNEL_VIF1) - before, c.transfers);
        EXPECT_EQ(LabelsOf(GsRecordCurrent()), labels);
        for (void* p : kept) BufFree(p);
        ExpectPoolWhole();
    }
}

TEST_F(Scheduler, MergingNeverWalksPastThePacketsBlock) {
    // A chain of empty CNT tags that runs to the end of its block and ends in
    // the next block, which belongs to someone else.
    void* head = BufAlloc(2048);
    void* neighbour = BufAlloc(2048);
    ASSERT_EQ(at(neighbour), at(head) + 2048);
    PacketWriter w(head);
    // 128 tags of 16 bytes fill the 2048-byte block exactly, so a search for the end tag reaches
    // the block's end without finding one.
    for (int i = 0; i < 128; i++) w.tag(DMA_CNT, 0);
    PacketWriter n(neighbour);
    n.tag(DMA_END, 0);
    TaskStart();
    Gate gate{1};
    TaskAddVSync(Gate::poll, &gate);
    TaskAddSync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_VIF1);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, head, 1);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, VifLabelPacket(1), 1);
    uint32_t before = EeDmaSendCount(TASK_CHANNEL_VIF1);
    TaskPause();
    EXPECT_EQ(EeDmaSendCount(TASK_CHANNEL_VIF1) - before, 2u) << "sent unmerged";
    // The transfer itself does run on into the neighbour and stops at its END tag. Joining the
    // second packet there would have changed that tag.
    EXPECT_EQ(DmaTagId(static_cast<sceDmaTag*>(neighbour)), DMA_END) << "the neighbour's tag is untouched";
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1}));
}

TEST_F(Scheduler, AChannelWaitsForWhatWasQueuedOnAnotherBeforeTheSync) {
    TaskStart();
    Gate gate{2};
    TaskAddVSync(Gate::poll, &gate);
    // The waits form a chain: the gate holds GIF, and the GIF send in turn holds VIF1.
    TaskAddSync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_GIF);
    void* gif = BufAlloc(2048);
    PacketWriter w(gif);
    w.tag(DMA_END, 2);
    w.label(1);
    TaskAddDmaSend(TASK_CHANNEL_GIF, 0, gif, 1);
    TaskAddSync(TASK_CHANNEL_GIF, TASK_CHANNEL_VIF1);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, VifLabelPacket(2), 1);
    std::vector<std::string> held;
    TaskAddFuncP(TASK_CHANNEL_VIF1, [](void* d) { static_cast<std::vector<std::string>*>(d)->push_back("vif1 call"); },
                 &held);

    EeSpin();
    EXPECT_TRUE(GsRecordCurrent().writes.empty()) << "the GIF send waits for the gate, VIF1 for the GIF";
    EXPECT_TRUE(held.empty());
    // The wait, the DMA send and the function call each take one place in the queue.
    EXPECT_EQ(TaskQueueLength(TASK_CHANNEL_VIF1), 3);
    TaskPause();
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(held.size(), 1u);
    for (int ch = 0; ch < TASK_CHANNEL_MAX; ch++) EXPECT_EQ(TaskQueueLength(ch), 0);

    // A sync on an empty channel queues nothing.
    TaskAddSync(TASK_CHANNEL_GIF, TASK_CHANNEL_VIF1);
    EXPECT_EQ(TaskQueueLength(TASK_CHANNEL_VIF1), 0);
    EXPECT_EQ(TaskQueueLength(TASK_CHANNEL_GIF), 0);
    ExpectPoolWhole();
}

struct Poll {
    std::vector<std::string>* log;
    const char* name;
    // Number of polls that still answer busy. With 3, the fourth poll is the first to return 0.
    int busy;
};

int logged_poll(void* data, int flag) {
    Poll* p = static_cast<Poll*>(data);
    // Each entry holds the name, the flag and the blank count, such as "a,1@" followed by the
    // count, so the log shows both the order and the blank of every poll.
    p->log->push_back(std::string(p->name) + (flag ? ",1@" : ",0@") + std::to_string(VSyncGetCount()));
    return p->busy-- > 0 ? 1 : 0;
}

TEST_F(Scheduler, AVerticalBlankTaskIsPolledUntilItReturnsZeroAndLaterOnesWait) {
    std::vector<std::string> log;
    Poll first{&log, "a", 3}, second{&log, "b", 0};
    TaskStart();
    u_int v = VSyncGetCount();
    TaskAddVSync(logged_poll, &first);
    TaskAddVSync(logged_poll, &second);
    TaskPause();
    auto at_blank = [&](const char* s, int k) { return std::string(s) + std::to_string(v + k); };
    // Task a answers busy at blanks 1 to 3 and finishes at 4. Task b gets its first poll within
    // that same blank, with flag 0 because no new blank brought it on.
    EXPECT_EQ(log, (std::vector<std::string>{at_blank("a,1@", 1), at_blank("a,1@", 2), at_blank("a,1@", 3),
                                             at_blank("a,1@", 4), at_blank("b,0@", 4)}));
    EXPECT_EQ(TaskQueueLength(TASK_CHANNEL_VSYNC), 0);
}

TEST_F(Scheduler, RunningOutOfTaskNodesWaitsAndKeepsTheOrder) {
    std::vector<int> ran;
    // A lambda passed as a plain function pointer cannot capture, so it reaches the local vector
    // through this static pointer.
    static std::vector<int>* out;
    out = &ran;
    TaskStart();
    Gate gate{2};
    TaskAddVSync(Gate::poll, &gate);
    TaskAddSync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_GIF);
    // The queued calls keep pointers to these elements, so each needs its own slot that stays
    // valid until the call has run.
    static int ids[200];
    for (int i = 0; i < 200; i++) {
        ids[i] = i;
        TaskAddFuncP(TASK_CHANNEL_GIF, [](void* d) { out->push_back(*static_cast<int*>(d)); }, &ids[i]);
    }
    TaskPause();
    ASSERT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; i++) EXPECT_EQ(ran[i], i);
    // Two busy answers and the one that opens the gate make at least three polls.
    EXPECT_GE(gate.polls, 3);
}

TEST_F(Scheduler, AnEndEventWithoutARunningSendOfOursIsIgnored) {
    // A direct send on the GIF channel while a queued send waits its turn:
    // its end must not be taken for the queued one's.
    TaskStart();
    Gate gate{2};
    TaskAddVSync(Gate::poll, &gate);
    TaskAddSync(TASK_CHANNEL_VSYNC, TASK_CHANNEL_GIF);
    void* queued = BufAlloc(2048);
    PacketWriter q(queued);
    q.tag(DMA_END, 2);
    q.label(2);
    TaskAddDmaSend(TASK_CHANNEL_GIF, 0, queued, 1);
    alignas(16) static uint32_t direct[16];
    PacketWriter d(direct);
    d.tag(DMA_END, 2);
    d.label(1);
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_GIF);
    ch->chcr.TTE = 0;
    // This send bypasses the task queue, yet its end raises the same channel event as a queued
    // send would.
    sceDmaSend(ch, direct);
    EeSpin();
    EXPECT_EQ(TaskQueueLength(TASK_CHANNEL_GIF), 2) << "the wait and the send are still queued";
    TaskPause();
    // The direct packet arrives first. Label 2 follows only once the gate has opened, so the
    // foreign end event neither dropped nor released the queued send.
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2}));
    ExpectPoolWhole();
}

TEST_F(Scheduler, SendsQueuedWhilePausedAreFinishedWhenTasksStart) {
    // The channel is idle, so the first send goes out even while tasks are paused. The second
    // stays queued, because the end of the first is not acted on until TaskStart.
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, VifLabelPacket(1), 1);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, VifLabelPacket(2), 1);
    EeSpin();
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1})) << "the first started at once";
    TaskStart();
    TaskPause();
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1, 2}));
    ExpectPoolWhole();
}

// A thread above the task thread keeps it from running for many blanks.
struct Hog {
    void* packet;
    int blanks;
    int done;
};

void hog_main(void* arg) {
    Hog* h = static_cast<Hog*>(arg);
    // The unsigned difference stays correct even if the blank counter wraps during the wait.
    uint32_t start = EeVblankCount();
    while (EeVblankCount() - start < static_cast<uint32_t>(h->blanks)) EeSpin();
    // Queued only after the blanks have piled up, so the end of this transfer arrives when the
    // event ring is already full.
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, h->packet, 1);
    h->done = 1;
}

TEST_F(Scheduler, VerticalBlankEventsNeverCrowdOutADmaEnd) {
    TaskStart();
    Gate gate{100000};   // keeps every blank event meaningful but unanswered
    TaskAddVSync(Gate::poll, &gate);
    static Hog hog;
    hog = Hog{VifLabelPacket(1), 20, 0};
    ThreadParam param{};
    param.entry = hog_main;
    // A lower number means a higher priority on the EE, which puts this thread ahead of the task
    // thread.
    param.initPriority = 10;
    int tid = CreateThread(&param);
    StartThread(tid, &hog);
    while (!hog.done) EeSpin();
    EXPECT_GT(TaskDroppedEvents(), 0) << "blanks beyond the ring's room were dropped";
    EXPECT_EQ(TaskQueueLength(TASK_CHANNEL_VIF1), 0) << "the DMA end was still seen";
    // The gate must be opened before the pause, which waits for the queues to empty and would
    // otherwise sit through the remaining polls.
    gate.blanks = 0;
    TaskPause();
    DeleteThread(tid);
    EXPECT_EQ(LabelsOf(GsRecordCurrent()), (std::vector<uint64_t>{1}));
    ExpectPoolWhole();
}

TEST_F(Scheduler, FlushPacketsAndStartPauseBookkeeping) {
    TaskStart();
    EXPECT_EQ(TaskIsRunning(), 1);
    // Bits 1 and 2 are the end status of VIF1 and GIF, and bits 17 and 18 are their interrupt
    // masks. 0x00060000 thus means both enabled with nothing pending.
    EXPECT_EQ(EeDmaStatRead() & 0x00060006u, 0x00060000u) << "both channels unmasked, status clear";
    TaskAddFlushVif1();
    TaskAddFlushGif();
    TaskAddFlushGif();
    TaskPause();
    EXPECT_EQ(TaskIsRunning(), 0);
    EXPECT_EQ(GsRecordCurrent().noop_writes, 32u);
    std::vector<int> vif1_tags;
    for (const EeDmaLogEntry& e : EeDmaLog())
        if (e.channel == DMA_CHANNEL_VIF1) vif1_tags.push_back(e.id * 100 + static_cast<int>(e.qwc));
    // Each entry packs the tag id times 100 plus its quadword count, so the VIF1 flush is a CNT
    // tag with 4 quadwords followed by an empty END.
    EXPECT_EQ(vif1_tags, (std::vector<int>{DMA_CNT * 100 + 4, DMA_END * 100}));
}

}  // namespace
