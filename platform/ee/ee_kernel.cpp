// Scheduler core of the host EE kernel: the ready queues, switching between
// the threads' stacks, the idle clock loop, the spin point and start-up /
// shutdown.
//
// A switch between EE threads is a switch of stacks on one host thread, in
// user space: it saves the callee-saved registers and the floating-point
// control words on the old stack and loads them from the new one, about as
// cheap as a call. The host scheduler never takes part, so the cost does not
// depend on the load of the machine or on its cores; the GS's band workers
// are the only other host threads and run wherever the host puts them.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include <cxxabi.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_asan.h"
#include "platform/ee/ee_kernel_internal.h"

namespace ee {

State& g = *new State;
thread_local Thread* tlSelf = nullptr;

namespace {

std::atomic<bool> exitRequested{false};
std::atomic<int> exitStatus{0};

// Host threads got 8 MiB by default; the mapping is reserved, and only the
// pages a thread touches take memory.
constexpr size_t kStackBytes = size_t{8} << 20;
constexpr size_t kGuardBytes = 4096;

void entryOfStack();

}  // namespace

// ---- Stacks and the switch ---------------------------------------------------

// The C library's contexts work on every host, shadow stacks included, but
// save the signal mask with a system call at every switch.
namespace {

void switchContext(Thread* from, Thread* to) { swapcontext(&from->uc, &to->uc); }

[[noreturn]] void jumpContext(Thread* to) {
    setcontext(&to->uc);
    __builtin_unreachable();
}

void makeUContext(Thread* t) {
    getcontext(&t->uc);
    t->uc.uc_stack.ss_sp = t->stack.low();
    t->uc.uc_stack.ss_size = t->stack.size();
    t->uc.uc_link = nullptr;
    makecontext(&t->uc, entryOfStack, 0);
}

}  // namespace

#if EE_SWITCH_ASM
// ee_switch_stack(save, to): pushes the callee-saved registers, the MXCSR and
// the x87 control word, stores the stack pointer in *save and pops the same
// from `to`. A fresh stack (makeContext) returns into ee_start_stack, which
// calls the function in r13; its frame pointer is null and its return address
// marked undefined, so back-traces end there.
extern "C" void ee_switch_stack(void** save, void* to);
extern "C" void ee_start_stack();
asm(R"(
    .pushsection .text
    .p2align 4
    .globl ee_switch_stack
    .hidden ee_switch_stack
    .type ee_switch_stack, @function
ee_switch_stack:
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $16, %rsp
    stmxcsr 8(%rsp)
    fnstcw (%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    fldcw (%rsp)
    ldmxcsr 8(%rsp)
    addq $16, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .size ee_switch_stack, .-ee_switch_stack

    .p2align 4
    .globl ee_start_stack
    .hidden ee_start_stack
    .type ee_start_stack, @function
ee_start_stack:
    .cfi_startproc
    .cfi_undefined rip
    callq *%r13
    ud2
    .cfi_endproc
    .size ee_start_stack, .-ee_start_stack
    .popsection
)");

namespace {

// A return to an address the host's shadow stack did not push faults, so
// where the host enforces shadow stacks the kernel uses the C library's
// contexts, which keep one per stack.
bool shadowStacksOn() {
    constexpr int kArchShstkStatus = 0x5005;
    unsigned long features = 0;
    return syscall(SYS_arch_prctl, kArchShstkStatus, &features) == 0 && (features & 1) != 0;
}

bool ownSwitch = true;

void switchStack(Thread* from, Thread* to) {
    if (ownSwitch) ee_switch_stack(&from->sp, to->sp);
    else switchContext(from, to);
}

[[noreturn]] void jumpStack(Thread* to) {
    if (!ownSwitch) jumpContext(to);
    void* discard;
    ee_switch_stack(&discard, to->sp);
    __builtin_unreachable();
}

// The frame ee_switch_stack pops: control words, r15, r14, r13 (the function),
// r12, rbx, rbp (null), then the return address into ee_start_stack, placed so
// that the call there sees the stack aligned as the ABI asks.
void makeContext(Thread* t) {
    if (!ownSwitch) {
        makeUContext(t);
        return;
    }
    uint64_t* top = reinterpret_cast<uint64_t*>(t->stack.low() + t->stack.size());
    uint64_t* sp = top - 11;
    uint16_t fcw;
    uint32_t mxcsr;
    asm volatile("fnstcw %0" : "=m"(fcw));
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    std::memset(sp, 0, 11 * sizeof *sp);
    std::memcpy(&sp[0], &fcw, sizeof fcw);
    std::memcpy(&sp[1], &mxcsr, sizeof mxcsr);
    sp[4] = reinterpret_cast<uint64_t>(&entryOfStack);
    sp[8] = reinterpret_cast<uint64_t>(&ee_start_stack);
    t->sp = sp;
}

void chooseSwitch() { ownSwitch = !shadowStacksOn(); }

}  // namespace
#else
namespace {

void switchStack(Thread* from, Thread* to) { switchContext(from, to); }
[[noreturn]] void jumpStack(Thread* to) { jumpContext(to); }
void makeContext(Thread* t) { makeUContext(t); }
void chooseSwitch() {}

}  // namespace
#endif

Stack& Stack::operator=(Stack&& o) noexcept {
    if (this != &o) {
        this->~Stack();
        base_ = o.base_;
        size_ = o.size_;
        o.base_ = nullptr;
        o.size_ = 0;
    }
    return *this;
}

Stack::~Stack() {
    if (!base_) return;
#ifdef EE_ASAN
    // Frames that never returned leave their red zones poisoned; the next
    // mapping at these addresses must start clean.
    ASAN_UNPOISON_MEMORY_REGION(low(), size());
    __lsan_unregister_root_region(low(), size());
#endif
    munmap(base_, size_);
}

void Stack::allocate() {
    if (base_) return;
    void* p = mmap(nullptr, kStackBytes + kGuardBytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) EeHalt("no memory for a thread's stack");
    base_ = static_cast<char*>(p);
    size_ = kStackBytes + kGuardBytes;
    mprotect(base_, kGuardBytes, PROT_NONE);
#ifdef EE_ASAN
    // The leak check scans host threads' stacks, not this mapping: what only
    // a waiting EE thread still points to must not count as leaked.
    __lsan_register_root_region(low(), size());
#endif
}

char* Stack::low() const { return base_ + kGuardBytes; }
size_t Stack::size() const { return size_ - kGuardBytes; }

namespace {

// The runtime's per-host-thread exception globals, as the C++ ABI lays them out.
EhState* ehGlobals() { return reinterpret_cast<EhState*>(abi::__cxa_get_globals()); }

#ifdef EE_ASAN
Thread* switchedFrom = nullptr;   // for the stack bounds of the main thread
#endif

// After a switch, on the stack switched to. The main thread's stack is the
// host's: its bounds come from the first switch away from it.
void arrived(Thread* self) {
#ifdef EE_ASAN
    const void* low = nullptr;
    size_t size = 0;
    __sanitizer_finish_switch_fiber(self->fakeStack, &low, &size);
    if (switchedFrom && switchedFrom->stackSize == 0) {
        switchedFrom->stackLow = low;
        switchedFrom->stackSize = size;
    }
#else
    (void)self;
#endif
}

// Runs `to` until something switches back to `from`.
void runOther(Thread* from, Thread* to) {
    EhState* eh = ehGlobals();
    from->eh = *eh;
    *eh = to->eh;
    tlSelf = to;
#ifdef EE_ASAN
    switchedFrom = from;
    __sanitizer_start_switch_fiber(&from->fakeStack, to->stackLow, to->stackSize);
#endif
    switchStack(from, to);
    arrived(from);
}

void entryOfStack() {
    Thread* t = tlSelf;
    t->fakeStack = nullptr;
    arrived(t);
    threadMain(t);
    endStack();
}

// Nothing may touch kernel state between handing the CPU on and getting it back.
void switchTo(Thread* self, Thread* next) {
    next->status = THS_RUN;
    g.cur = next;
    runOther(self, next);
    if (self->kill) throw Kill{};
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

}  // namespace

void prepareStack(Thread* t) {
    t->stack.allocate();
#ifdef EE_ASAN
    ASAN_UNPOISON_MEMORY_REGION(t->stack.low(), t->stack.size());
#endif
    t->stackLow = t->stack.low();
    t->stackSize = t->stack.size();
    t->fakeStack = nullptr;
    t->eh = EhState{};
    t->live = true;
    makeContext(t);
}

void endStack() {
    Thread* to = g.cur;
    *ehGlobals() = to->eh;
    tlSelf = to;
#ifdef EE_ASAN
    switchedFrom = nullptr;
    __sanitizer_start_switch_fiber(nullptr, to->stackLow, to->stackSize);
#endif
    jumpStack(to);
}

void killStack(Thread* t) {
    t->kill = true;
    runOther(tlSelf, t);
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
}

// Everything parked here has ended its stack for good, and the caller runs
// on another.
void freeZombies() {
    g.zombies.clear();
    g.deadStacks.clear();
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
    chooseSwitch();
    g.up = true;
}

void EeKernelShutdown() {
    if (!g.up) return;
    if (!tlSelf || tlSelf->id != 1 || g.inInterrupt)
        EeHalt("EeKernelShutdown must be called by the main thread outside interrupts");
    // One at a time, so that guest destructors never run side by side.
    for (size_t i = 2; i < g.threads.size(); ++i) {
        Thread* t = g.threads[i].get();
        if (t && t->live) killStack(t);
    }
    freeZombies();
    g = State{};
    exitRequested.store(false);
    tlSelf = nullptr;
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

int EeCurrentThreadId() {
    const Thread* t = caller();
    return t ? t->id : 0;
}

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
