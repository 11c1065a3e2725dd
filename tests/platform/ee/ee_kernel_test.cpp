#include "platform/ee/ee_kernel.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/gs/gs_sync.h"

namespace {

using Log = std::vector<std::string>;
Log g_log;  // the order in which threads and handlers reached their marks
void note(const std::string& s) { g_log.push_back(s); }
// A letter and a number, appended rather than with "x" + std::to_string(n),
// which GCC 12 at -O3 warns about falsely (-Wrestrict).
std::string tagged(const char* prefix, long n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

constexpr int64_t kBlankEnd = 1430000;
int64_t ntsc(int64_t k) { return k * 50050000 / 3; }  // start of NTSC blank k

int makeSema(int init, int max) {
    SemaParam p{};
    p.initCount = init;
    p.maxCount = max;
    return CreateSema(&p);
}

int create(void (*entry)(void*), int priority) {
    ThreadParam p{};
    p.entry = entry;
    p.initPriority = priority;
    return CreateThread(&p);
}

int spawn(void (*entry)(void*), int priority, void* arg = nullptr) {
    int id = create(entry, priority);
    EXPECT_EQ(StartThread(id, arg), id);
    return id;
}

class EeKernelTest : public testing::Test {
protected:
    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
        g_log.clear();
    }
};
using EeKernelDeathTest = EeKernelTest;

struct Waiter {
    int sema;
    const char* name;
    int result = 0;
};

void waitThenNote(void* a) {
    auto* w = static_cast<Waiter*>(a);
    w->result = WaitSema(w->sema);
    note(w->name);
}

void noteName(void* a) { note(static_cast<const char*>(a)); }

void noteAndSignal(void* a) {
    auto* w = static_cast<Waiter*>(a);
    note(w->name);
    SignalSema(w->sema);
}

TEST_F(EeKernelTest, HigherPriorityRunsAtOnceEqualAndLowerWaitTheirTurn) {
    ChangeThreadPriority(0, 10);
    Waiter hi{makeSema(0, 1), "hi"}, eq{makeSema(0, 1), "eq"};
    Waiter last{makeSema(0, 1), "lo2"};
    spawn(waitThenNote, 5, &hi);   // runs at once and waits
    spawn(waitThenNote, 10, &eq);  // an equal: waits for its turn
    RotateThreadReadyQueue(10);    // ... which it gets here, and waits on its semaphore
    spawn(noteName, 20, const_cast<char*>("lo"));
    spawn(noteAndSignal, 20, &last);
    EXPECT_TRUE(g_log.empty());

    SignalSema(hi.sema);  // the released waiter outranks us: it runs before we go on
    note("main1");
    SignalSema(eq.sema);  // an equal does not preempt
    note("main2");
    EXPECT_EQ(WaitSema(last.sema), last.sema);  // now the others run, FIFO within a priority
    EXPECT_EQ(g_log, (Log{"hi", "main1", "main2", "eq", "lo", "lo2"}));
    EXPECT_EQ(hi.result, hi.sema);

    // Lowering our own priority below a ready thread hands it the CPU at once.
    g_log.clear();
    spawn(noteName, 15, const_cast<char*>("x"));
    EXPECT_EQ(ChangeThreadPriority(0, 20), 10);
    note("main3");
    EXPECT_EQ(g_log, (Log{"x", "main3"}));
    EXPECT_EQ(ChangeThreadPriority(0, 128), KE_ILLEGAL_PRIORITY);
}

void rotator(void* a) {
    for (int i = 0; i < 3; ++i) {
        note(static_cast<const char*>(a) + std::to_string(i));
        RotateThreadReadyQueue(10);
    }
}

TEST_F(EeKernelTest, RotationTakesTurnsAndMovesTheClockOncePerRound) {
    ChangeThreadPriority(0, 10);
    Waiter done{makeSema(0, 1), "end"};
    spawn(rotator, 10, const_cast<char*>("a"));
    spawn(rotator, 10, const_cast<char*>("b"));
    spawn(noteAndSignal, 30, &done);
    WaitSema(done.sema);
    EXPECT_EQ(g_log, (Log{"a0", "b0", "a1", "b1", "a2", "b2", "end"}));
    // Three full rounds: blank 1 start, blank 1 end, blank 2 start.
    EXPECT_EQ(EeClockNow(), ntsc(2));
    EXPECT_EQ(EeVblankCount(), 2u);

    // A thread that yields alone moves the clock at every yield.
    EXPECT_EQ(RotateThreadReadyQueue(10), 10);
    EXPECT_EQ(EeClockNow(), ntsc(2) + kBlankEnd);
    EXPECT_EQ(RotateThreadReadyQueue(-1), KE_ILLEGAL_PRIORITY);
}

struct VblankWake {
    int sema;
    int stop;
    std::vector<int64_t> times;
    bool inInterrupt = false;
};
VblankWake* g_vb;

int signalAtBlank(int cause) {
    EXPECT_EQ(cause, INTC_VBLANK_S);
    g_vb->inInterrupt = EeInInterrupt();
    iSignalSema(g_vb->sema);
    return 0;
}

void blankWaiter(void*) {
    for (;;) {
        WaitSema(g_vb->sema);
        g_vb->times.push_back(EeClockNow());
        note(tagged("w", EeVblankCount()));
        if (g_vb->times.size() == 3) SignalSema(g_vb->stop);
    }
}

TEST_F(EeKernelTest, VblankHandlerReleasesAWaiterAtTheBlank) {
    VblankWake vb{makeSema(0, 10), makeSema(0, 1), {}};
    g_vb = &vb;
    ASSERT_GT(AddIntcHandler(INTC_VBLANK_S, signalAtBlank, 0), 0);
    spawn(blankWaiter, 0);

    sceGsSyncV(0);  // the cause is not enabled yet: no handler
    EXPECT_TRUE(vb.times.empty());
    EXPECT_EQ(EnableIntc(INTC_VBLANK_S), 1);
    EXPECT_EQ(EnableIntc(INTC_VBLANK_S), 0);
    for (int k = 2; k <= 3; ++k) {
        sceGsSyncV(0);  // the woken thread outranks the spinner and runs first
        note(tagged("m", k));
    }
    EXPECT_EQ(g_log, (Log{"w2", "m2", "w3", "m3"}));
    EXPECT_TRUE(vb.inInterrupt);
    EXPECT_FALSE(EeInInterrupt());

    // With every thread waiting, the clock runs on to the blank that wakes one.
    EXPECT_EQ(WaitSema(vb.stop), vb.stop);
    EXPECT_EQ(vb.times, (std::vector<int64_t>{ntsc(2), ntsc(3), ntsc(4)}));
    EXPECT_EQ(EeClockNow(), ntsc(4));
}

int chainA(int c) { note(tagged("A", c)); return 0; }
int chainB(int c) { note(tagged("B", c)); return 1; }  // ends the chain
int chainC(int c) { note(tagged("C", c)); return 0; }
int chainD(int c) { note(tagged("D", c)); return 0; }

TEST_F(EeKernelTest, HandlerChainsMasksAndDeferredDelivery) {
    int a = AddIntcHandler(INTC_VBLANK_E, chainA, 0);
    AddIntcHandler(INTC_VBLANK_E, chainB, 0);
    AddIntcHandler(INTC_VBLANK_E, chainD, 0);
    int c = AddIntcHandler(INTC_VBLANK_E, chainC, -1);
    EnableIntc(INTC_VBLANK_E);
    while (EeClockNow() < ntsc(1) + kBlankEnd) EeSpin();
    EXPECT_EQ(g_log, (Log{"C3", "A3", "B3"}));

    EXPECT_EQ(RemoveIntcHandler(INTC_VBLANK_E, c), 0);
    EXPECT_EQ(RemoveIntcHandler(INTC_VBLANK_E, c), KE_ERROR);
    g_log.clear();
    EXPECT_EQ(DIntr(), 1);
    sceGsSyncV(0);
    sceGsSyncV(0);
    sceGsSyncV(0);  // two blank ends pass while interrupts are off
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(EI(), 0);  // the held cause runs once, at once
    EXPECT_EQ(g_log, (Log{"A3", "B3"}));

    // A blank end that comes while the cause is masked is not kept.
    g_log.clear();
    EXPECT_EQ(DisableIntc(INTC_VBLANK_E), 1);
    sceGsSyncV(0);
    EnableIntc(INTC_VBLANK_E);
    EXPECT_TRUE(g_log.empty());
    RemoveIntcHandler(INTC_VBLANK_E, a);

    // A DMA end stays pending while its channel is masked.
    AddDmacHandler(2, chainA, 0);
    EeRaiseDmac(2);
    GetThreadId();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(EnableDmac(2), 1);
    EXPECT_EQ(g_log, (Log{"A2"}));
    EeRaiseDmac(2);
    EXPECT_EQ(g_log.size(), 1u);  // raised, delivered at the next delivery point
    GetThreadId();
    EXPECT_EQ(g_log, (Log{"A2", "A2"}));
    EXPECT_EQ(AddIntcHandler(INTC_MAX, chainA, 0), KE_ERROR);
}

struct Shot {
    int tag;
    int sema;
    int64_t at = -1;
    bool inInterrupt = false;
};

void shot(void* d) {
    auto* s = static_cast<Shot*>(d);
    s->at = EeClockNow();
    s->inInterrupt = EeInInterrupt();
    note(tagged("e", s->tag));
    if (s->sema) iSignalSema(s->sema);
}

TEST_F(EeKernelTest, ScheduledEventsRunInTimeOrderAndWakeTheIdleClock) {
    int s = makeSema(0, 1);
    Shot late{2, s}, early{1, 0}, same{3, 0};
    EeScheduleEvent(5000000, shot, &late);
    EeScheduleEvent(2000000, shot, &early);
    EeScheduleEvent(5000000, shot, &same);
    EXPECT_EQ(WaitSema(s), s);  // every thread waits: the clock jumps event to event
    EXPECT_EQ(EeClockNow(), 5000000);
    EXPECT_EQ(g_log, (Log{"e1", "e2", "e3"}));
    EXPECT_EQ(early.at, 2000000);
    EXPECT_TRUE(late.inInterrupt);
    EXPECT_EQ(EeVblankCount(), 0u);
}

TEST_F(EeKernelTest, VblankTimesFieldsAndRateChange) {
    for (int k = 1; k <= 4; ++k) {
        EeSpin();
        EXPECT_EQ(EeClockNow(), ntsc(k));
        EXPECT_EQ(EeVblankCount(), static_cast<uint32_t>(k));
        EXPECT_EQ(EeOddField(), k & 1);
        EeSpin();
        EXPECT_EQ(EeClockNow(), ntsc(k) + kBlankEnd);
    }
    while (EeVblankCount() < 3600) sceGsSyncV(0);
    EXPECT_EQ(EeClockNow(), 60060000000);  // one minute of 59.94 Hz fields, no drift

    EeClockSetPal(true);  // from the next blank on
    EXPECT_TRUE(EeClockIsPal());
    sceGsSyncV(0);
    int64_t anchor = EeClockNow();
    EXPECT_EQ(anchor, ntsc(3601));
    for (int k = 1; k <= 3; ++k) {
        sceGsSyncV(0);
        EXPECT_EQ(EeClockNow(), anchor + k * 20000000);
    }
    EeClockSetPal(false);
    sceGsSyncV(0);
    anchor = EeClockNow();
    sceGsSyncV(0);
    sceGsSyncV(0);
    EXPECT_EQ(EeClockNow(), anchor + ntsc(2));
}

int g_callbacks;
int countBlank(int cause) {
    EXPECT_EQ(cause, INTC_VBLANK_S);
    EXPECT_TRUE(EeInInterrupt());
    ++g_callbacks;
    return 0;
}

TEST_F(EeKernelTest, SyncVReturnsTheFieldAndRunsTheCallback) {
    g_callbacks = 0;
    EXPECT_EQ(sceGsSyncVCallback(countBlank), nullptr);
    EXPECT_EQ(sceGsSyncV(0), 1);
    EXPECT_EQ(sceGsSyncV(0), 0);
    EXPECT_EQ(sceGsSyncV(0), 1);
    EXPECT_EQ(g_callbacks, 3);
    EXPECT_EQ(EeClockNow(), ntsc(3));
    EXPECT_EQ(sceGsSyncVCallback(nullptr), countBlank);
    sceGsSyncV(0);
    EXPECT_EQ(g_callbacks, 3);
}

void sleeper(void* a) {
    for (;;) {
        SleepThread();
        ++*static_cast<int*>(a);
    }
}

// The CPUs the calling host thread may run on.
std::vector<int> host_cpus() {
    cpu_set_t set;
    std::vector<int> out;
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0) return out;
    for (int c = 0; c < CPU_SETSIZE; c++)
        if (CPU_ISSET(c, &set)) out.push_back(c);
    return out;
}

std::vector<int> g_thread_cpus;
pthread_t g_host;
void noteHost(void*) {
    g_host = pthread_self();
    g_thread_cpus = host_cpus();
}

TEST_F(EeKernelTest, ThreadsRunOnTheHostThreadThatStartedTheKernel) {
    // Switches stay in user space: no host thread per EE thread, and the
    // caller's CPUs are left as they were.
    std::vector<int> cpus = host_cpus();
    spawn(noteHost, 0);
    EXPECT_TRUE(pthread_equal(g_host, pthread_self()));
    EXPECT_EQ(g_thread_cpus, cpus);
}

TEST_F(EeKernelDeathTest, CallsFromAnotherHostThreadHalt) {
    EXPECT_EXIT(std::thread([] { GetThreadId(); }).join(), testing::ExitedWithCode(3),
                "not an EE thread");
}

// Each thread keeps the exception it is handling across switches: the other
// thread's catch block opens and closes in between.
void catchAndSleep(void*) {
    try {
        throw std::runtime_error("inner");
    } catch (...) {
        SleepThread();
        try {
            throw;
        } catch (const std::runtime_error& e) {
            note(e.what());
        }
    }
}

TEST_F(EeKernelTest, ExceptionsBeingHandledStayWithTheirThread) {
    int t = create(catchAndSleep, 0);
    try {
        throw std::runtime_error("outer");
    } catch (...) {
        StartThread(t, nullptr);  // runs into its catch block and sleeps there
        try {
            throw;
        } catch (const std::runtime_error& e) {
            note(e.what());
        }
    }
    WakeupThread(t);
    EXPECT_EQ(g_log, (Log{"outer", "inner"}));
    EXPECT_EQ(ReferThreadStatus(t, nullptr), THS_DORMANT);
}

// A thread that ends while nothing else can run hands over on its own stack,
// where the blank's handler restarts it: the new run gets a fresh stack.
int g_restart_thread;
int g_restart_sema;
int g_restarts;
void countRun(void*) { note(tagged("run", g_restarts)); }
int restartOnBlank(int) {
    if (g_restarts < 2) {
        ++g_restarts;
        StartThread(g_restart_thread, nullptr);
    } else {
        iSignalSema(g_restart_sema);
    }
    return 0;
}

TEST_F(EeKernelTest, AHandlerCanRestartTheThreadWhoseEndItRunsIn) {
    g_restarts = 0;
    g_restart_thread = create(countRun, 0);
    g_restart_sema = makeSema(0, 1);
    AddIntcHandler(INTC_VBLANK_S, restartOnBlank, 0);
    EnableIntc(INTC_VBLANK_S);
    EXPECT_EQ(WaitSema(g_restart_sema), g_restart_sema);
    DisableIntc(INTC_VBLANK_S);
    EXPECT_EQ(g_log, (Log{"run1", "run2"}));
    EXPECT_EQ(EeVblankCount(), 3u);
    EXPECT_EQ(DeleteThread(g_restart_thread), g_restart_thread);
}

TEST_F(EeKernelTest, WakeupsAreCountedAndSleepConsumesThem) {
    EXPECT_EQ(WakeupThread(1), 1);
    EXPECT_EQ(WakeupThread(1), 1);
    EXPECT_EQ(SleepThread(), 1);  // takes a stored wake-up without waiting
    EXPECT_EQ(CancelWakeupThread(0), 1);
    EXPECT_EQ(CancelWakeupThread(0), 0);

    int n = 0;
    int t = spawn(sleeper, 0, &n);
    ThreadParam info{};
    EXPECT_EQ(ReferThreadStatus(t, &info), THS_WAIT);
    EXPECT_EQ(info.waitType, 1);
    EXPECT_EQ(WakeupThread(t), t);  // it outranks us: runs and sleeps again
    EXPECT_EQ(n, 1);

    ChangeThreadPriority(t, 5);
    WakeupThread(t);  // released, but cannot run yet
    WakeupThread(t);
    WakeupThread(t);  // these two are stored
    EXPECT_EQ(ReferThreadStatus(t, &info), THS_READY);
    EXPECT_EQ(info.wakeupCount, 2);
    EXPECT_EQ(info.currentPriority, 5);
    EXPECT_EQ(info.initPriority, 0);
    EXPECT_EQ(ReferThreadStatus(0, &info), THS_RUN);

    ChangeThreadPriority(0, 10);  // now it runs: one release plus two stored wake-ups
    EXPECT_EQ(n, 4);
    EXPECT_EQ(ReferThreadStatus(t, &info), THS_WAIT);
    EXPECT_EQ(info.wakeupCount, 0);

    int dormant = create(sleeper, 3);
    EXPECT_EQ(WakeupThread(dormant), KE_DORMANT);
    EXPECT_EQ(ReferThreadStatus(dormant, nullptr), THS_DORMANT);
    EXPECT_EQ(WakeupThread(999), KE_UNKNOWN_THID);
    EXPECT_EQ(WakeupThread(0), KE_ILLEGAL_THID);
}

TEST_F(EeKernelTest, SemaphoreCountsLimitsAndDeletion) {
    int s = makeSema(1, 2);
    EXPECT_EQ(PollSema(s), s);
    EXPECT_EQ(PollSema(s), KE_SEMA_ZERO);
    EXPECT_EQ(SignalSema(s), s);
    EXPECT_EQ(SignalSema(s), s);
    EXPECT_EQ(SignalSema(s), KE_SEMA_OVF);
    SemaParam info{};
    EXPECT_EQ(ReferSemaStatus(s, &info), s);
    EXPECT_EQ(info.currentCount, 2);
    EXPECT_EQ(info.maxCount, 2);
    EXPECT_EQ(info.initCount, 1);

    // Maximum 0 sets no limit (the wait service counts requests that way).
    Waiter w{makeSema(0, 0), "w"};
    EXPECT_EQ(SignalSema(w.sema), w.sema);
    EXPECT_EQ(SignalSema(w.sema), w.sema);
    EXPECT_EQ(PollSema(w.sema), w.sema);
    EXPECT_EQ(PollSema(w.sema), w.sema);
    spawn(waitThenNote, 0, &w);
    EXPECT_EQ(SignalSema(w.sema), w.sema);  // straight to the waiter
    EXPECT_EQ(w.result, w.sema);
    EXPECT_EQ(PollSema(w.sema), KE_SEMA_ZERO);

    // Deleting wakes every waiter, in arrival order.
    int d = makeSema(0, 1);
    Waiter d1{d, "d1"}, d2{d, "d2"};
    spawn(waitThenNote, 0, &d1);
    spawn(waitThenNote, 0, &d2);
    EXPECT_EQ(ReferSemaStatus(d, &info), d);
    EXPECT_EQ(info.numWaitThreads, 2);
    EXPECT_EQ(DeleteSema(d), d);
    EXPECT_EQ(d1.result, KE_RELEASE_WAIT);
    EXPECT_EQ(d2.result, KE_RELEASE_WAIT);
    EXPECT_EQ(g_log, (Log{"w", "d1", "d2"}));

    EXPECT_EQ(WaitSema(d), KE_UNKNOWN_SEMID);
    EXPECT_EQ(SignalSema(0), KE_ILLEGAL_SEMID);
    EXPECT_EQ(makeSema(-1, 1), KE_ERROR);
}

struct Unwound {
    ~Unwound() { note("unwound"); }
};

void guardedWait(void* a) {
    Unwound guard;
    WaitSema(*static_cast<int*>(a));
    note("released");
}

void exitFromDeep(void*) {
    Unwound guard;
    ExitDeleteThread();
    note("not reached");
}

TEST_F(EeKernelTest, TerminateUnwindsABlockedThreadThatCanStartAgain) {
    int s = makeSema(0, 1);
    int t = spawn(guardedWait, 0, &s);
    EXPECT_EQ(EeLiveThreadCount(), 2);
    EXPECT_EQ(TerminateThread(t), t);
    EXPECT_EQ(g_log, (Log{"unwound"}));
    EXPECT_EQ(ReferThreadStatus(t, nullptr), THS_DORMANT);
    SemaParam info{};
    ReferSemaStatus(s, &info);
    EXPECT_EQ(info.numWaitThreads, 0);
    EXPECT_EQ(EeLiveThreadCount(), 1);
    EXPECT_EQ(TerminateThread(t), KE_DORMANT);
    EXPECT_EQ(TerminateThread(1), KE_ILLEGAL_THID);

    EXPECT_EQ(StartThread(t, &s), t);  // runs from its entry again
    EXPECT_EQ(StartThread(t, &s), KE_NOT_DORMANT);
    EXPECT_EQ(DeleteThread(t), KE_NOT_DORMANT);
    SignalSema(s);
    EXPECT_EQ(g_log, (Log{"unwound", "released", "unwound"}));
    EXPECT_EQ(DeleteThread(t), t);
    EXPECT_EQ(ReferThreadStatus(t, nullptr), KE_UNKNOWN_THID);

    g_log.clear();
    int x = spawn(exitFromDeep, 0);
    EXPECT_EQ(g_log, (Log{"unwound"}));
    EXPECT_EQ(ReferThreadStatus(x, nullptr), KE_UNKNOWN_THID);

    // Shutdown ends threads that are still waiting.
    g_log.clear();
    spawn(guardedWait, 0, &s);
    EeKernelShutdown();
    EeKernelInit();
    EXPECT_EQ(g_log, (Log{"unwound"}));
    EXPECT_EQ(EeLiveThreadCount(), 1);
    EXPECT_EQ(GetThreadId(), 1);
}

void requestExit(void* a) {
    EeRequestExit(7);
    *static_cast<int*>(a) = GetThreadId();  // only the main thread is asked to leave
}

TEST_F(EeKernelTest, ExitRequestIsThrownOnTheMainThreadOnce) {
    int seen = 0;
    int t = -1;
    try {
        t = spawn(requestExit, 0, &seen);
        GetThreadId();
        FAIL() << "no exit request";
    } catch (const EeExitRequest& e) {
        EXPECT_EQ(e.status, 7);
    }
    EXPECT_EQ(seen, t);
    EXPECT_EQ(GetThreadId(), 1);
}

void sleepForever(void*) { SleepThread(); }

TEST_F(EeKernelDeathTest, WaitingWithNothingToWakeHaltsAtOnce) {
    EXPECT_EXIT(
        {
            int s = makeSema(0, 1);
            spawn(sleepForever, 0);
            WaitSema(s);
        },
        testing::ExitedWithCode(3),
        "halt: deadlock.*thread 1 \\(priority 1, entry 0x00000000\\) waits on semaphore 1.*"
        "thread 2 \\(priority 0, entry 0x[0-9a-f]{8}\\) sleeps");
}

int idleHandler(int) { return 0; }

TEST_F(EeKernelDeathTest, WaitingThroughBlanksThatWakeNobodyHaltsAfter36000) {
    EXPECT_EXIT(
        {
            AddIntcHandler(INTC_VBLANK_S, idleHandler, 0);
            EnableIntc(INTC_VBLANK_S);
            SleepThread();
        },
        testing::ExitedWithCode(3), "36000 vertical blanks.*thread 1 .* sleeps");
}

}  // namespace
