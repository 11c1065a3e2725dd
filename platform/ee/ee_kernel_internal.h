// Private state of the host EE kernel, shared by its source files.
//
// Exactly one host thread runs at a time: the one whose EE thread is current.
// A switch sets the current thread and releases its semaphore (the baton), and
// the old thread then waits on its own. The baton orders every access, so the
// kernel state needs no lock; a call from any other host thread is refused.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/ee/ee_kernel.h"

namespace ee {

constexpr int kPriorities = 128;
constexpr int kMaxThreads = 256;
constexpr int kMaxSemas = 256;
constexpr int kMaxHandlers = 32;               // per cause or channel
constexpr uint32_t kDeadlockBlanks = 36000;    // about ten minutes of video time
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

enum { WAIT_NONE = 0, WAIT_SLEEP = 1, WAIT_SEMA = 2 };

// The hand-over signal of one thread: a counting semaphore on a futex that
// blocks at once. The library semaphore spins and yields before it sleeps,
// which on the one core the kernel's host threads share only delays the
// thread that has just been handed the CPU.
struct Baton {
    std::atomic<int> count{0};
    std::atomic<int> sleepers{0};
    void release();
    void acquire();
};

struct Thread {
    int id = 0;
    ThreadParam param{};
    void* arg = nullptr;
    int priority = 0;
    int status = THS_DORMANT;   // THS_RUN, THS_READY, THS_WAIT or THS_DORMANT
    int waitType = WAIT_NONE;
    int waitId = 0;
    int wakeups = 0;
    int waitResult = 0;
    bool kill = false;          // set when its host thread must unwind and end
    std::thread host;
    Baton go;                   // released when it becomes current or is killed
    Thread* rqPrev = nullptr;   // ready queue links (the running thread is queued too)
    Thread* rqNext = nullptr;
    bool queued = false;
    Thread* wqNext = nullptr;   // semaphore wait queue link
    uint64_t rotatedEpoch = ~uint64_t{0};
};

struct Sema {
    int id = 0;
    int count = 0;
    int max = 0;
    int init = 0;
    uint32_t attr = 0;
    uint32_t option = 0;
    Thread* head = nullptr;     // FIFO of waiters
    Thread* tail = nullptr;
    int waiting = 0;
};

struct Handler {
    int id;
    EeHandler fn;
};

struct Source {                 // one INTC cause or DMA channel
    std::vector<Handler> chain;
    bool enabled = false;
    uint64_t seq = 0;           // arrival order while pending
};

struct Event {                  // one-shot host event, kept in a min-heap
    int64_t when;
    uint64_t seq;
    void (*cb)(void*);
    void* data;
};

struct Fired {                  // a host event whose time has come, not yet run
    void (*cb)(void*);
    void* data;
    uint64_t seq;
};

struct State {
    bool up = false;
    std::vector<std::unique_ptr<Thread>> threads;   // index = id; 0 unused
    std::vector<std::thread> zombies;               // host threads left to join
    Thread* cur = nullptr;                          // the running (or last running) thread
    Thread* rqHead[kPriorities] = {};
    Thread* rqTail[kPriorities] = {};
    uint64_t rqMask[2] = {};
    std::vector<std::unique_ptr<Sema>> semas;       // index = id; 0 unused
    int liveSemas = 0;

    Source intc[INTC_MAX];
    Source dmac[DMAC_MAX];
    uint32_t intcPending = 0;
    uint32_t dmacPending = 0;
    int (*vblankCb)(int) = nullptr;
    bool cbPending = false;
    uint64_t cbSeq = 0;
    std::vector<Fired> fired;
    size_t firedHead = 0;
    uint64_t pendSeq = 0;
    int nextHandlerId = 1;
    bool intsOn = true;
    bool inInterrupt = false;

    std::vector<Event> events;
    uint64_t eventSeq = 0;
    int nextEventId = 1;

    int64_t now = 0;
    bool pal = false;
    bool palWanted = false;
    int64_t anchor = 0;          // time of the blank the current rate counts from
    int64_t nextIndex = 1;       // index of the next blank since the anchor
    int64_t nextStart = 0;
    int64_t nextEnd = kNever;
    uint32_t blanks = 0;
    uint64_t epoch = 0;          // clock advances so far
};

// Never destroyed: threads still blocked when the process exits must not meet
// destroyed kernel objects.
extern State& g;
extern thread_local Thread* tlSelf;

// Unwinds a terminated thread's host stack to its trampoline.
struct Kill {};
// Unwinds ExitThread / ExitDeleteThread to the trampoline.
struct ThreadExit {
    bool remove;
};

// Entry checks for a kernel call made by guest code; in thread context also a
// delivery point (and where a pending exit request is thrown on the main thread).
Thread* enter();
// Entry checks only, for i-calls and host extensions.
Thread* enterQuiet();
// The thread a call with id 0 means: the running thread, also in a handler.
Thread* caller();

Thread* findThread(int tid, int* err);
void rqPushHead(Thread* t);
void rqPushTail(Thread* t);
void rqRemove(Thread* t);
Thread* bestReady();
void makeReady(Thread* t);

// Switches to a strictly better ready thread if there is one (thread context).
void preempt(Thread* self);
// The calling thread stopped being ready: run the next thread, waiting for the
// clock if nothing can run, and return once the caller runs again.
void block(Thread* self);
// A thread has become dormant and its host thread ends: hand over the CPU.
void leave();
// Waits until the thread is current again; throws Kill if it was terminated.
void waitTurn(Thread* self);
// Makes a terminated thread's host thread unwind and end, and joins it. The
// caller stays current, so only the dying thread runs meanwhile.
void killHost(Thread* t);
void joinZombies();
// Puts the calling host thread on the core the kernel's threads share.
void pinHostThread();

// Interrupts and clock.
bool hasWork();
// Runs whatever is pending and deliverable, in arrival order (interrupt context).
void dispatch();
// Processes the earliest timed event whose time has come; false if none.
bool processOneDue();
// The delivery point: each due event in time order, each followed by dispatch.
void deliver();
void latchIntc(int cause);
void advanceOne();
int64_t nextEventTime();
bool canEverWake();
void resetClock();

}  // namespace ee
