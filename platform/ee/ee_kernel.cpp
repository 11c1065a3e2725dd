// Scheduler core of the host EE kernel: the ready queues, switching between
// host threads, the idle clock loop, the spin point and start-up / shutdown.
#include <atomic>
#include <bit>
#include <cstdio>
#include <string>

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel_internal.h"

namespace ee {

State& g = *new State;
thread_local Thread* tlSelf = nullptr;

namespace {

std::atomic<bool> exitRequested{false};
std::atomic<int> exitStatus{0};

// Nothing may touch kernel state between handing the baton on and getting it back.
void switchTo(Thread* self, Thread* next) {
    next->status = THS_RUN;
    g.cur = next;
    next->go.release();
    waitTurn(self);
}

[[noreturn]] void deadlock(const char* why) {
    std::string list;
    for (auto& t : g.threads) {
        if (!t || t->status == THS_DORMANT) continue;
        char line[160];
        if (t->waitType == WAIT_SEMA)
            std::snprintf(line, sizeof line, "\n  thread %d (priority %d, entry 0x%08x) waits on semaphore %d",
                          t->id, t->priority, EeFuncAddr(t->param.entry), t->waitId);
        else
            std::snprintf(line, sizeof line, "\n  thread %d (priority %d, entry 0x%08x) sleeps", t->id,
                          t->priority, EeFuncAddr(t->param.entry));
        list += line;
    }
    EeHalt("deadlock: every thread waits and %s%s", why, list.c_str());
}

// Every EE thread waits: move the clock on, event by event, until an interrupt
// makes one ready.
void idleUntilReady() {
    uint32_t start = g.blanks;
    while (!bestReady()) {
        if (!canEverWake()) deadlock("no interrupt handler, vertical-blank callback or event can wake one");
        if (g.blanks - start >= kDeadlockBlanks) deadlock("none became ready in 36000 vertical blanks");
        advanceOne();
    }
}

// All host threads of EE threads share one host core. Only one of them runs
// at a time anyway; on one core a hand-over is a switch on that core, not a
// wake-up of another (possibly idle) core, so it costs the same whatever the
// host scheduler does with the rest of the machine.
cpu_set_t savedAffinity;
bool affinitySaved = false;
int kernelCpu = -1;

void pinToKernelCpu() {
    if (kernelCpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(kernelCpu, &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

void pinMainThread() {
    affinitySaved = pthread_getaffinity_np(pthread_self(), sizeof savedAffinity, &savedAffinity) == 0;
    int cpu = sched_getcpu();
    kernelCpu = affinitySaved && cpu >= 0 && CPU_ISSET(cpu, &savedAffinity) ? cpu : -1;
    pinToKernelCpu();
}

void unpinMainThread() {
    if (affinitySaved) pthread_setaffinity_np(pthread_self(), sizeof savedAffinity, &savedAffinity);
    affinitySaved = false;
    kernelCpu = -1;
}

}  // namespace

void pinHostThread() { pinToKernelCpu(); }

void Baton::release() {
    count.fetch_add(1);
    // A thread that has not yet gone to sleep sees the count and returns.
    if (sleepers.load() > 0)
        syscall(SYS_futex, reinterpret_cast<int*>(&count), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void Baton::acquire() {
    for (;;) {
        int v = count.load(std::memory_order_acquire);
        if (v > 0) {
            if (count.compare_exchange_weak(v, v - 1, std::memory_order_acquire)) return;
            continue;
        }
        // Sleeps only while the count is still 0; a release in between wakes
        // it at once or makes the call return.
        sleepers.fetch_add(1);
        syscall(SYS_futex, reinterpret_cast<int*>(&count), FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
        sleepers.fetch_sub(1);
    }
}

void waitTurn(Thread* self) {
    do self->go.acquire();
    while (g.cur != self && !self->kill);
    if (self->kill) throw Kill{};
}

void killHost(Thread* t) {
    t->kill = true;
    t->go.release();
    t->host.join();
    t->kill = false;
}

Thread* enterQuiet() {
    Thread* t = tlSelf;
    if (!t) EeHalt(g.up ? "EE kernel call from a host thread that is not an EE thread"
                        : "EE kernel call before EeKernelInit");
    return t;
}

Thread* enter() {
    Thread* t = enterQuiet();
    if (g.inInterrupt || t->kill) return t;
    if (t->id == 1 && exitRequested.load(std::memory_order_relaxed)) {
        exitRequested.store(false);
        throw EeExitRequest{exitStatus.load()};
    }
    if (hasWork()) {
        deliver();
        preempt(t);
    }
    return t;
}

Thread* caller() { return g.inInterrupt ? g.cur : tlSelf; }

Thread* findThread(int tid, int* err) {
    if (tid <= 0) {
        *err = KE_ILLEGAL_THID;
        return nullptr;
    }
    if (static_cast<size_t>(tid) >= g.threads.size() || !g.threads[tid]) {
        *err = KE_UNKNOWN_THID;
        return nullptr;
    }
    return g.threads[tid].get();
}

void rqPushHead(Thread* t) {
    int p = t->priority;
    t->rqPrev = nullptr;
    t->rqNext = g.rqHead[p];
    if (g.rqHead[p]) g.rqHead[p]->rqPrev = t;
    else g.rqTail[p] = t;
    g.rqHead[p] = t;
    g.rqMask[p >> 6] |= uint64_t{1} << (p & 63);
    t->queued = true;
}

void rqPushTail(Thread* t) {
    int p = t->priority;
    t->rqNext = nullptr;
    t->rqPrev = g.rqTail[p];
    if (g.rqTail[p]) g.rqTail[p]->rqNext = t;
    else g.rqHead[p] = t;
    g.rqTail[p] = t;
    g.rqMask[p >> 6] |= uint64_t{1} << (p & 63);
    t->queued = true;
}

void rqRemove(Thread* t) {
    if (!t->queued) return;
    int p = t->priority;
    if (t->rqPrev) t->rqPrev->rqNext = t->rqNext;
    else g.rqHead[p] = t->rqNext;
    if (t->rqNext) t->rqNext->rqPrev = t->rqPrev;
    else g.rqTail[p] = t->rqPrev;
    if (!g.rqHead[p]) g.rqMask[p >> 6] &= ~(uint64_t{1} << (p & 63));
    t->rqPrev = t->rqNext = nullptr;
    t->queued = false;
}

Thread* bestReady() {
    if (g.rqMask[0]) return g.rqHead[std::countr_zero(g.rqMask[0])];
    if (g.rqMask[1]) return g.rqHead[64 + std::countr_zero(g.rqMask[1])];
    return nullptr;
}

void makeReady(Thread* t) {
    t->status = THS_READY;
    t->waitType = WAIT_NONE;
    t->waitId = 0;
    rqPushTail(t);
}

// The running thread is always the head of its own priority's queue, so a head
// other than the caller means a strictly higher priority (or a rotation).
void preempt(Thread* self) {
    if (g.inInterrupt || self->kill) return;
    Thread* b = bestReady();
    if (b == self) return;
    self->status = THS_READY;
    switchTo(self, b);
}

void block(Thread* self) {
    Thread* b = bestReady();
    if (!b) {
        idleUntilReady();
        b = bestReady();
    }
    if (b == self) {
        self->status = THS_RUN;
        g.cur = self;
        return;
    }
    switchTo(self, b);
}

void leave() {
    Thread* b = bestReady();
    if (!b) {
        idleUntilReady();
        b = bestReady();
    }
    b->status = THS_RUN;
    g.cur = b;
    b->go.release();
}

// Host threads parked here have handed the baton on for good.
void joinZombies() {
    for (auto& h : g.zombies) h.join();
    g.zombies.clear();
}

}  // namespace ee

using namespace ee;

void EeKernelInit() {
    if (g.up) EeKernelShutdown();
    g.threads.resize(2);
    g.semas.resize(1);
    auto main = std::make_unique<Thread>();
    main->id = 1;
    main->priority = 1;
    main->param.initPriority = 1;
    main->param.currentPriority = 1;
    main->status = THS_RUN;
    rqPushHead(main.get());
    g.cur = main.get();
    tlSelf = main.get();
    g.threads[1] = std::move(main);
    resetClock();
    exitRequested.store(false);
    pinMainThread();
    g.up = true;
}

void EeKernelShutdown() {
    if (!g.up) return;
    if (!tlSelf || tlSelf->id != 1 || g.inInterrupt)
        EeHalt("EeKernelShutdown must be called by the main thread outside interrupts");
    // One at a time, so that guest destructors never run side by side.
    for (size_t i = 2; i < g.threads.size(); ++i) {
        Thread* t = g.threads[i].get();
        if (!t || !t->host.joinable()) continue;
        if (t->status == THS_DORMANT) t->host.join();
        else killHost(t);
    }
    joinZombies();
    g = State{};
    exitRequested.store(false);
    tlSelf = nullptr;
    unpinMainThread();
}

void EeSpin() {
    Thread* self = enter();
    if (g.inInterrupt || self->kill) return;
    deliver();
    if (bestReady() != self) {
        preempt(self);
        return;
    }
    advanceOne();
    preempt(self);
}

bool EeInInterrupt() { return g.inInterrupt; }

void EeRequestExit(int status) {
    exitStatus.store(status);
    exitRequested.store(true);
}

int EeLiveThreadCount() {
    int n = 0;
    for (auto& t : g.threads)
        if (t && t->status != THS_DORMANT) ++n;
    return n;
}
