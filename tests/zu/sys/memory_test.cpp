// The engine heap: block sizes and alignment, the block list, marks, the
// charge scopes, and the halts on exhaustion and misuse.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/ee/ee_kernel.h"
#include "zu/sys/zu_memory.h"

TEST(Heap, BlocksAreAlignedAndSizedInWholeLines) {
    struct Case {
        int size;
        size_t taken;
    } cases[] = {{0, 128}, {1, 256}, {128, 256}, {129, 384}, {1000, 1152}};
    for (const Case& c : cases) {
        size_t before = EeHeapInUse();
        void* p = zuMalloc(c.size);
        EXPECT_EQ(EeHeapInUse() - before, c.taken) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 128, 0u);
        EXPECT_LT(reinterpret_cast<uintptr_t>(p), 0x10000000u) << "fits a 28-bit address";
        zuFree(p);
        EXPECT_EQ(EeHeapInUse(), before);
    }
    void* a = zuMalloc(0);
    void* b = zuMalloc(0);
    EXPECT_NE(a, b);
    zuFree(a);
    zuFree(b);
}

TEST(Heap, CountersListAndFreeAll) {
    zuFreeAll();
    int peak = zuMemMaxSize();
    void* a = zuMalloc(100);
    char* s = zuStrdup("engine");
    int* z = static_cast<int*>(zuCalloc(10, 4));
    EXPECT_STREQ(s, "engine");
    for (int i = 0; i < 10; i++) EXPECT_EQ(z[i], 0);
    EXPECT_EQ(zuMemBlockCount(), 3);
    EXPECT_EQ(zuMemSize(), 100 + 7 + 40);
    EXPECT_GE(zuMemMaxSize(), peak);
    int max = zuMemMaxSize();

    zuFree(static_cast<char*>(a) + 16);  // interior pointer: ignored
    zuFree(nullptr);
    EXPECT_EQ(zuMemBlockCount(), 3);
    zuFree(s);  // a block in the middle of the list
    EXPECT_EQ(zuMemBlockCount(), 2);
    EXPECT_EQ(zuMemSize(), 140);

    zuFreeAll();
    EXPECT_EQ(zuMemBlockCount(), 0);
    EXPECT_EQ(zuMemSize(), 0);
    EXPECT_EQ(zuMemMaxSize(), max) << "the peak spans soft resets";
    EXPECT_EQ(EeHeapInUse(), 0u);
}

// Freeing finds its block without walking the list: a work of tens of
// thousands of blocks (a bolt's nodes) freed oldest first took minutes when
// each free searched from the newest. What is not a live block is ignored.
TEST(Heap, FreeingDoesNotWalkTheBlocksAndIgnoresWhatIsNotLive) {
    zuFreeAll();
    constexpr int BLOCKS = 50000;
    std::vector<void*> blocks(BLOCKS);
    for (void*& p : blocks) p = zuMalloc(16);
    const auto start = std::chrono::steady_clock::now();
    for (void* p : blocks) zuFree(p);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(zuMemBlockCount(), 0);
    // Some milliseconds under the sanitizers; walking took over a minute.
    EXPECT_LT(took, 2.0);

    void* a = zuMalloc(8);
    void* b = zuMalloc(8);
    int local = 0;
    zuFree(&local);     // never a block
    zuFree(static_cast<char*>(b) + 128);
    EXPECT_EQ(zuMemBlockCount(), 2);
    zuFree(a);
    zuFree(a);  // freed before: ignored
    EXPECT_EQ(zuMemBlockCount(), 1);
    zuFree(b);
    EXPECT_EQ(zuMemBlockCount(), 0);
}

TEST(Heap, MarksAreRecordedAndCounted) {
    zuFreeAll();
    zuInitHeap();
    EXPECT_EQ(zuMemMark(), 0);
    zuMalloc(8);
    zuMemPushMark(7);
    EXPECT_EQ(zuMemMarkLevel(), 1);
    zuMalloc(8);
    zuMalloc(8);
    EXPECT_EQ(zuMemCheckMark(7), 2);
    EXPECT_EQ(zuMemCheckMark(0), 1);
    zuMemPrintMark(7);
    zuMemPopMark();
    EXPECT_EQ(zuMemMark(), 0);
    zuMemSetMark(3);
    zuMalloc(8);
    EXPECT_EQ(zuMemCheckMark(3), 1);
    zuMemFreeMark(7);
    EXPECT_EQ(zuMemCheckMark(7), 0);
    EXPECT_EQ(zuMemBlockCount(), 2) << "the other marks' blocks stay";
    zuInitHeap();
    EXPECT_EQ(zuMemMark(), 0);
    EXPECT_EQ(zuMemBlockCount(), 2) << "resetting the marks keeps the blocks";
    zuFreeAll();
}

TEST(HeapDeathTest, ExhaustionAndMisuseHalt) {
    EXPECT_EXIT(zuMalloc(0x7FFFFF00), testing::ExitedWithCode(3), "heap exhausted");
    EXPECT_EXIT(zuCalloc(0x10000, 0x10001), testing::ExitedWithCode(3), "heap exhausted");
    EXPECT_EXIT(zuMalloc(-1), testing::ExitedWithCode(3), "heap exhausted");
    zuInitHeap();
    EXPECT_EXIT(zuMemPopMark(), testing::ExitedWithCode(3), "mark level");
    EXPECT_EXIT(zuMemSetMarkLevel(8), testing::ExitedWithCode(3), "mark level");
    EXPECT_EXIT(
        {
            for (int i = 0; i < 8; i++) zuMemPushMark(i);
        },
        testing::ExitedWithCode(3), "mark level");
}

TEST(HeapDeathTest, BlocksBeyondTheRegionAreNotHandedOut) {
    // Filling the region makes the next allocation halt instead of failing.
    EXPECT_EXIT(
        {
            for (;;) zuMalloc(16 << 20);
        },
        testing::ExitedWithCode(3), "heap exhausted");
}

TEST(HeapDeathTest, TheHeapHoldsExactlyTheConsolesFreeMemory) {
    // 25,331,348 bytes: the largest block that fits an empty heap is that
    // figure less the 128-byte header, in whole 128-byte lines.
    zuFreeAll();
    constexpr int largest = (25331348 & ~127) - 128;
    void* p = zuMalloc(largest);
    EXPECT_NE(p, nullptr);
    zuFree(p);
    EXPECT_EXIT(zuMalloc(largest + 1), testing::ExitedWithCode(3), "heap exhausted");
    // The host's own blocks come from elsewhere and leave the heap untouched.
    void* host = EeMemalign(64, 32 << 20);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(EeHeapInUse(), 0u);
    p = zuMalloc(largest);
    EXPECT_NE(p, nullptr);
    zuFree(p);
    EeMemFree(host);
}

// A caller that can do without asks for null instead of a halt: what the
// heap cannot give, as what no size can be, answers null and leaves the
// heap as it was; what fits is a zeroed block like zuCalloc's.
TEST(Heap, AskingWithoutAHaltAnswersNullWhenTheHeapCannotGive) {
    zuFreeAll();
    constexpr int largest = (25331348 & ~127) - 128;
    void* held = zuMalloc(largest / 2);
    const int blocks = zuMemBlockCount(), size = zuMemSize();
    const struct {
        int number, size;
    } refused[] = {{largest, 1}, {1, largest / 2 + 256}, {0x10000, 0x10001}, {-1, 4}, {4, -1}};
    for (const auto& r : refused) {
        EXPECT_EQ(zuCallocOrNull(r.number, r.size), nullptr) << r.number << " x " << r.size;
        EXPECT_EQ(zuMemBlockCount(), blocks);
        EXPECT_EQ(zuMemSize(), size);
    }
    auto* p = static_cast<u_char*>(zuCallocOrNull(100, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(zuMemBlockCount(), blocks + 1);
    for (int i = 0; i < 400; i++) ASSERT_EQ(p[i], 0) << i;
    zuFree(p);
    zuFree(held);
}

namespace {

int budgetHeld;
int budgetRoom;
int charge_test_budget(int bytes) {
    if (bytes > budgetRoom - budgetHeld) return 0;
    budgetHeld += bytes;
    return 1;
}
void refund_test_budget(int bytes) { budgetHeld -= bytes; }
const ZuMemBudget testBudget = {charge_test_budget, refund_test_budget};

}  // namespace

// Inside a charge scope a suspension takes blocks for someone else: nothing
// is charged, not even in a scope opened within it, a full budget refuses
// nothing, and a block charged before still refunds as it is freed there.
// Charging comes back with the outermost resume.
TEST(HeapDeathTest, ASuspensionTakesBlocksUnchargedInsideAScope) {
    zuFreeAll();
    budgetHeld = 0;
    budgetRoom = zuMemFootprint(100);
    zuMemOpenCharge(&testBudget);
    void* charged = zuMalloc(100);
    ASSERT_NE(charged, nullptr);
    EXPECT_EQ(budgetHeld, zuMemFootprint(100));
    EXPECT_EQ(zuMalloc(1), nullptr);  // the budget is full
    const u32 charges = zuMemChargeCount();
    zuMemSuspendCharge();
    zuMemSuspendCharge();
    zuMemResumeCharge();
    void* other = zuMalloc(1000);
    zuMemOpenCharge(&testBudget);
    void* inner = zuMalloc(1000);
    zuMemCloseCharge();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(inner, nullptr);
    EXPECT_EQ(zuMemChargeCount(), charges);
    zuFree(charged);
    EXPECT_EQ(budgetHeld, 0);
    // Exhaustion halts there, as outside any scope.
    EXPECT_EXIT(zuMalloc(0x7FFFFF00), testing::ExitedWithCode(3), "heap exhausted");
    zuMemResumeCharge();
    void* again = zuMalloc(100);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(budgetHeld, zuMemFootprint(100));
    EXPECT_EQ(zuMalloc(0x7FFFFF00), nullptr);
    zuMemCloseCharge();
    // Uncharged blocks give nothing back; the charged one does.
    zuFree(other);
    zuFree(inner);
    EXPECT_EQ(budgetHeld, zuMemFootprint(100));
    zuFree(again);
    EXPECT_EQ(budgetHeld, 0);
    EXPECT_EQ(zuMemChargeDepth(), 0);
}

namespace {

int charged;  // what the test budget holds
int charge_all(int bytes) {
    charged += bytes;
    return 1;
}
void refund_all(int bytes) { charged -= bytes; }
const ZuMemBudget everything = {charge_all, refund_all};

// A thread that takes a block once the opener of a scope signals it.
struct Taker {
    int sema;
    int depth = -1;  // the scopes it saw open
    void* block = nullptr;
};

void take_when_signalled(void* arg) {
    auto* t = static_cast<Taker*>(arg);
    WaitSema(t->sema);
    t->depth = zuMemChargeDepth();
    t->block = zuMalloc(16);
}

void take_in_handler(void* arg) { *static_cast<void**>(arg) = zuMalloc(16); }

}  // namespace

// A scope is the EE thread's that opened it: threads switch at kernel calls
// and handlers run in whichever thread is current, so a block another thread
// takes once the opener readies it, or a handler takes during the scope, is
// neither charged nor refused; the opener's next block is. Code that runs
// before the kernel starts has scopes too.
TEST(Heap, AChargeScopeChargesOnlyTheThreadThatOpenedIt) {
    zuFreeAll();
    charged = 0;
    SemaParam sp{};
    sp.maxCount = 1;
    Taker taker{CreateSema(&sp)};
    ThreadParam tp{};
    tp.entry = take_when_signalled;
    tp.initPriority = 0;  // outranks this thread: runs as soon as it is ready
    const int tid = CreateThread(&tp);
    ASSERT_EQ(StartThread(tid, &taker), tid);
    const u32 uncharged = zuMemUnchargedCount();

    zuMemOpenCharge(&everything);
    SignalSema(taker.sema);
    ASSERT_NE(taker.block, nullptr);
    EXPECT_EQ(taker.depth, 0);
    EXPECT_EQ(charged, 0) << "another thread's block";
    void* handled = nullptr;
    EeScheduleEvent(EeClockNow() + 1, take_in_handler, &handled);
    while (!handled) EeSpin();
    EXPECT_EQ(charged, 0) << "a handler's block";
    EXPECT_EQ(zuMemUnchargedCount() - uncharged, 2u);
    void* own = zuMalloc(16);
    EXPECT_EQ(charged, zuMemFootprint(16));
    EXPECT_EQ(zuMemChargeDepth(), 1);
    zuMemCloseCharge();
    zuFree(own);
    EXPECT_EQ(charged, 0) << "refunded";
    zuFree(taker.block);
    zuFree(handled);
    DeleteThread(tid);
    DeleteSema(taker.sema);

    EeKernelShutdown();
    zuMemOpenCharge(&everything);
    own = zuMalloc(16);
    zuMemCloseCharge();
    EXPECT_EQ(charged, zuMemFootprint(16)) << "before the kernel";
    zuFree(own);
    EeKernelInit();
    EXPECT_EQ(zuMemChargeDepth(), 0);
    EXPECT_EQ(zuMemBlockCount(), 0);
}
