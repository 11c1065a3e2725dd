// Private state of the host EE kernel, shared by its source files.
//
// Every EE thread runs on the host thread that called EeKernelInit, each on a
// stack of its own; a switch saves the callee-saved registers on the old
// stack and loads the new one (switchStack), without the host scheduler. Only
// that host thread touches the kernel state, so it needs no lock; a call from
// any other host thread is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <ucontext.h>

// x86-64 switches with a few instructions of its own (unless the host
// enforces shadow stacks); other hosts, and a build with EE_SWITCH_UCONTEXT
// defined, with the C library's contexts.
#if defined(__x86_64__) && !defined(EE_SWITCH_UCONTEXT)
#define EE_SWITCH_ASM 1
#else
#define EE_SWITCH_ASM 0
#endif

#include "platform/ee/ee_kernel.h"

namespace ee {

constexpr int kPriorities = 128;
constexpr int kMaxThreads = 256;
constexpr int kMaxSemas = 256;
constexpr int kMaxHandlers = 32;               // per cause or channel
constexpr uint32_t kDeadlockBlanks = 36000;    // about ten minutes of video time
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

enum { WAIT_NONE = 0, WAIT_SLEEP = 1, WAIT_SEMA = 2 };

// The memory an EE thread's stack lives in: mapped, with an inaccessible page
// below it so an overflow faults instead of writing into other memory.
class Stack {
public:
    Stack() = default;
    Stack(Stack&& o) noexcept : base_(o.base_), size_(o.size_) { o.base_ = nullptr, o.size_ = 0; }
    Stack& operator=(Stack&& o) noexcept;
    ~Stack();
    void allocate();               // once; the mapping is kept for restarts
    char* low() const;             // lowest usable address
    size_t size() const;           // usable bytes
private:
    char* base_ = nullptr;         // the guard page
    size_t size_ = 0;              // the whole mapping
};

// The C++ runtime's exception bookkeeping is per host thread (the exceptions
// being handled, and the count in flight); each EE thread keeps its own, so
// a switch inside a catch block or while unwinding cannot mix them up.
struct EhState {
    void* caught = nullptr;
    unsigned int uncaught = 0;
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
    bool kill = false;          // set when its stack must unwind and end
    bool live = false;          // its stack holds a context that has not ended
    void* sp = nullptr;         // the saved context while it does not run
    ucontext_t uc;              // ... where the C library's contexts keep it
    Stack stack;                // none for the main thread: it keeps the host's
    const void* stackLow = nullptr;   // bounds and fake frames for AddressSanitizer
    size_t stackSize = 0;
    void* fakeStack = nullptr;
    EhState eh;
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
    std::vector<std::unique_ptr<Thread>> zombies;   // ended, deleted, not yet freed
    std::vector<Stack> deadStacks;                  // stacks a restart replaced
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
// The EE thread running on this host thread; null on every other host thread.
extern thread_local Thread* tlSelf;

// Unwinds a terminated thread's stack to its entry wrapper.
struct Kill {};
// Unwinds ExitThread / ExitDeleteThread to the entry wrapper.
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
// A thread has become dormant and its stack is done: picks the thread to run
// next and makes it current; the caller then ends its stack (endStack).
void leave();
// Makes a terminated thread's stack unwind and end. The caller stays current,
// so only the dying thread runs meanwhile.
void killStack(Thread* t);
// Frees the stacks and threads that ended for good.
void freeZombies();
// Gives a dormant thread a fresh context that enters threadMain when run.
void prepareStack(Thread* t);
// Switches from the ending stack to the current thread, for good.
[[noreturn]] void endStack();
// The body of every EE thread but the main one: runs the entry, ends the thread.
void threadMain(Thread* t);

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
