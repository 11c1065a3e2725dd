// Thread calls of the host EE kernel.
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel_internal.h"

using namespace ee;

namespace {

bool validPriority(int p) { return p >= 0 && p < kPriorities; }

// The thread becomes dormant and its stack hands the CPU on and ends.
void finish(Thread* t, bool remove) {
    rqRemove(t);
    t->status = THS_DORMANT;
    t->waitType = WAIT_NONE;
    t->waitId = 0;
    t->live = false;
    // Handlers may still run on this stack while it hands over, so the object
    // and its stack outlive leave(); by then nothing in the kernel can reach it.
    if (remove) g.zombies.push_back(std::move(g.threads[t->id]));
    leave();
}

int statusOf(const Thread* t) { return t == g.cur && t->status == THS_RUN ? THS_RUN : t->status; }

int referStatus(int tid, ThreadParam* info) {
    int err = 0;
    Thread* t = tid == 0 ? caller() : findThread(tid, &err);
    if (!t) return err;
    int st = statusOf(t);
    if (info) {
        *info = t->param;
        info->status = st;
        info->currentPriority = t->priority;
        info->waitType = t->status == THS_WAIT ? t->waitType : 0;
        info->waitId = t->status == THS_WAIT ? t->waitId : 0;
        info->wakeupCount = t->wakeups;
    }
    return st;
}

int changePriority(int tid, int priority) {
    if (!validPriority(priority)) return KE_ILLEGAL_PRIORITY;
    int err = 0;
    Thread* t = tid == 0 ? caller() : findThread(tid, &err);
    if (!t) return err;
    if (t->status == THS_DORMANT) return KE_DORMANT;
    int old = t->priority;
    if (t->status == THS_RUN) {
        // The running thread keeps the CPU among equals at its new priority.
        rqRemove(t);
        t->priority = priority;
        rqPushHead(t);
    } else if (t->status == THS_READY && priority != old) {
        rqRemove(t);
        t->priority = priority;
        rqPushTail(t);
    } else {
        t->priority = priority;
    }
    return old;
}

int rotate(int priority) {
    if (!validPriority(priority)) return KE_ILLEGAL_PRIORITY;
    Thread* h = g.rqHead[priority];
    if (!h || h == g.rqTail[priority]) return priority;
    rqRemove(h);
    rqPushTail(h);
    return priority;
}

int wakeup(int tid) {
    int err = 0;
    Thread* t = findThread(tid, &err);
    if (!t) return err;
    if (t->status == THS_DORMANT) return KE_DORMANT;
    if (t->status == THS_WAIT && t->waitType == WAIT_SLEEP) {
        t->waitResult = t->id;
        makeReady(t);
    } else {
        ++t->wakeups;
    }
    return tid;
}

int cancelWakeup(int tid) {
    int err = 0;
    Thread* t = tid == 0 ? caller() : findThread(tid, &err);
    if (!t) return err;
    int n = t->wakeups;
    t->wakeups = 0;
    return n;
}

}  // namespace

void ee::threadMain(Thread* t) {
    bool remove = false;
    try {
        if (t->kill) throw Kill{};
        t->param.entry(t->arg);
    } catch (const ThreadExit& e) {
        remove = e.remove;
    } catch (const Kill&) {
        // TerminateThread or shutdown has already made it dormant; its killer
        // is still the current thread.
        t->live = false;
        return;
    } catch (...) {
        EeHalt("thread %d ended with an uncaught exception", t->id);
    }
    finish(t, remove);
}

int CreateThread(ThreadParam* param) {
    enter();
    if (!param || !param->entry) return KE_ERROR;
    if (!validPriority(param->initPriority)) return KE_ILLEGAL_PRIORITY;
    if (!g.inInterrupt) freeZombies();
    int live = 0;
    for (auto& t : g.threads) live += t != nullptr;
    if (live >= kMaxThreads) return KE_NO_RESOURCE;
    auto t = std::make_unique<Thread>();
    t->id = static_cast<int>(g.threads.size());
    t->param = *param;
    t->param.status = THS_DORMANT;
    t->priority = param->initPriority;
    g.threads.push_back(std::move(t));
    return g.threads.back()->id;
}

int DeleteThread(int tid) {
    Thread* self = enter();
    if (g.inInterrupt) return KE_ERROR;
    int err = 0;
    Thread* t = findThread(tid, &err);
    if (!t) return err;
    if (t == self || t->status != THS_DORMANT) return KE_NOT_DORMANT;
    // A dormant thread other than the caller has ended its stack.
    g.threads[tid].reset();
    return tid;
}

int StartThread(int tid, void* arg) {
    Thread* self = enter();
    int err = 0;
    Thread* t = findThread(tid, &err);
    if (!t) return err;
    if (t->status != THS_DORMANT) return KE_NOT_DORMANT;
    // A handler may restart the thread whose ending stack it runs on: that
    // stack is freed once another thread runs.
    if (t == tlSelf) g.deadStacks.push_back(std::move(t->stack));
    t->arg = arg;
    t->priority = t->param.initPriority;
    t->wakeups = 0;
    t->kill = false;
    t->rotatedEpoch = ~uint64_t{0};
    makeReady(t);
    prepareStack(t);
    preempt(self);
    return tid;
}

void ExitThread() {
    Thread* self = enterQuiet();
    if (g.inInterrupt) EeHalt("ExitThread called in interrupt context");
    if (self->id == 1) EeHalt("ExitThread called on the main thread");
    throw ThreadExit{false};
}

void ExitDeleteThread() {
    Thread* self = enterQuiet();
    if (g.inInterrupt) EeHalt("ExitDeleteThread called in interrupt context");
    if (self->id == 1) EeHalt("ExitDeleteThread called on the main thread");
    throw ThreadExit{true};
}

int TerminateThread(int tid) {
    Thread* self = enter();
    if (g.inInterrupt) return KE_ERROR;
    int err = 0;
    Thread* t = findThread(tid, &err);
    if (!t) return err;
    if (t == self || t->id == 1) return KE_ILLEGAL_THID;
    if (t->status == THS_DORMANT) return KE_DORMANT;
    if (t->status == THS_WAIT && t->waitType == WAIT_SEMA) {
        Sema* s = g.semas[t->waitId].get();
        Thread** link = &s->head;
        Thread* prev = nullptr;
        while (*link != t) {
            prev = *link;
            link = &(*link)->wqNext;
        }
        *link = t->wqNext;
        if (s->tail == t) s->tail = prev;
        t->wqNext = nullptr;
        --s->waiting;
    }
    rqRemove(t);
    t->status = THS_DORMANT;
    t->waitType = WAIT_NONE;
    t->waitId = 0;
    if (t->live) killStack(t);
    preempt(self);
    return tid;
}

int GetThreadId() {
    enter();
    return caller()->id;
}

int ChangeThreadPriority(int tid, int priority) {
    Thread* self = enter();
    int r = changePriority(tid, priority);
    preempt(self);
    return r;
}

int iChangeThreadPriority(int tid, int priority) {
    enterQuiet();
    return changePriority(tid, priority);
}

int RotateThreadReadyQueue(int priority) {
    Thread* self = enter();
    if (!validPriority(priority)) return KE_ILLEGAL_PRIORITY;
    bool own = !g.inInterrupt && g.rqHead[priority] == self;
    rotate(priority);
    if (own && !self->kill) {
        // Time must move on once every ready thread of this priority has
        // yielded, or threads that only yield would stop the clock.
        self->rotatedEpoch = g.epoch;
        bool all = true;
        for (Thread* t = g.rqHead[priority]; t; t = t->rqNext)
            if (t->rotatedEpoch != g.epoch) all = false;
        if (all) advanceOne();
    }
    preempt(self);
    return priority;
}

int iRotateThreadReadyQueue(int priority) {
    enterQuiet();
    return rotate(priority);
}

int ReferThreadStatus(int tid, ThreadParam* info) {
    enter();
    return referStatus(tid, info);
}

int iReferThreadStatus(int tid, ThreadParam* info) {
    enterQuiet();
    return referStatus(tid, info);
}

int SleepThread() {
    Thread* self = enter();
    if (g.inInterrupt || self->kill) return KE_ERROR;
    if (self->wakeups > 0) {
        --self->wakeups;
        return self->id;
    }
    rqRemove(self);
    self->status = THS_WAIT;
    self->waitType = WAIT_SLEEP;
    self->waitId = 0;
    block(self);
    return self->id;
}

int WakeupThread(int tid) {
    Thread* self = enter();
    int r = wakeup(tid);
    preempt(self);
    return r;
}

int iWakeupThread(int tid) {
    enterQuiet();
    return wakeup(tid);
}

int CancelWakeupThread(int tid) {
    enter();
    return cancelWakeup(tid);
}

int iCancelWakeupThread(int tid) {
    enterQuiet();
    return cancelWakeup(tid);
}
