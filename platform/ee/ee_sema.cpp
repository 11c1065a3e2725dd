// Semaphore calls of the host EE kernel. Waiters queue in arrival order.
#include "platform/ee/ee_kernel_internal.h"

using namespace ee;

namespace {

// Ids are table indices. DeleteSema empties a slot and CreateSema appends, so the id of a deleted
// semaphore is not handed out again and reports KE_UNKNOWN_SEMID here.
Sema* findSema(int sid, int* err) {
    if (sid <= 0) {
        *err = KE_ILLEGAL_SEMID;
        return nullptr;
    }
    if (static_cast<size_t>(sid) >= g.semas.size() || !g.semas[sid]) {
        *err = KE_UNKNOWN_SEMID;
        return nullptr;
    }
    return g.semas[sid].get();
}

// The caller must then set waitResult and call makeReady; until it does, the popped thread is in
// no queue.
Thread* popWaiter(Sema* s) {
    Thread* t = s->head;
    if (!t) return nullptr;
    s->head = t->wqNext;
    if (!s->head) s->tail = nullptr;
    t->wqNext = nullptr;
    --s->waiting;
    return t;
}

// Maximum 0 sets no limit: the vertical-blank wait service counts its requests
// in such a semaphore, created with maximum and initial count 0.
int signal(int sid) {
    int err = 0;
    Sema* s = findSema(sid, &err);
    if (!s) return err;
    // A waiter gets the signal directly and the count stays as it is, so WaitSema does not
    // decrement after waking. Two signals with two waiters and count 0 leave the count at 0.
    if (Thread* t = popWaiter(s)) {
        t->waitResult = sid;
        makeReady(t);
        return sid;
    }
    if (s->max > 0 && s->count >= s->max) return KE_SEMA_OVF;
    ++s->count;
    return sid;
}

int poll(int sid) {
    int err = 0;
    Sema* s = findSema(sid, &err);
    if (!s) return err;
    if (s->count <= 0) return KE_SEMA_ZERO;
    --s->count;
    return sid;
}

int refer(int sid, SemaParam* info) {
    int err = 0;
    Sema* s = findSema(sid, &err);
    if (!s) return err;
    if (info) {
        info->currentCount = s->count;
        info->maxCount = s->max;
        info->initCount = s->init;
        info->numWaitThreads = s->waiting;
        info->attr = s->attr;
        info->option = s->option;
    }
    return sid;
}

}  // namespace

int CreateSema(SemaParam* param) {
    enter();
    if (!param || param->initCount < 0 || param->maxCount < 0) return KE_ERROR;
    if (g.liveSemas >= kMaxSemas) return KE_NO_RESOURCE;
    auto s = std::make_unique<Sema>();
    // The next index becomes the id, so slot 0 must already exist in the table. The limit above
    // counts live semaphores, not slots, as the table keeps growing.
    s->id = static_cast<int>(g.semas.size());
    s->count = s->init = param->initCount;
    s->max = param->maxCount;
    s->attr = param->attr;
    s->option = param->option;
    g.semas.push_back(std::move(s));
    ++g.liveSemas;
    return g.semas.back()->id;
}

int DeleteSema(int sid) {
    Thread* self = enter();
    int err = 0;
    Sema* s = findSema(sid, &err);
    if (!s) return err;
    // Waiters leave the queue before the semaphore is freed, and the preempt comes last, so no
    // thread runs while the deletion is half done.
    while (Thread* t = popWaiter(s)) {
        t->waitResult = KE_RELEASE_WAIT;
        makeReady(t);
    }
    g.semas[sid].reset();
    --g.liveSemas;
    preempt(self);
    return sid;
}

int SignalSema(int sid) {
    Thread* self = enter();
    int r = signal(sid);
    preempt(self);
    return r;
}

// Unlike SignalSema this does not switch threads; a woken thread just becomes ready.
int iSignalSema(int sid) {
    enterQuiet();
    return signal(sid);
}

int WaitSema(int sid) {
    Thread* self = enter();
    int err = 0;
    Sema* s = findSema(sid, &err);
    if (!s) return err;
    if (s->count > 0) {
        --s->count;
        return sid;
    }
    // Taking an available count is allowed in a handler, but blocking there would suspend the
    // interrupted thread.
    if (g.inInterrupt || self->kill) return KE_ERROR;
    self->wqNext = nullptr;
    if (s->tail) s->tail->wqNext = self;
    else s->head = self;
    s->tail = self;
    ++s->waiting;
    // The running thread is in the ready queue too, so it has to leave before block picks a
    // successor.
    rqRemove(self);
    self->status = THS_WAIT;
    self->waitType = WAIT_SEMA;
    self->waitId = sid;
    block(self);
    // The waker chose this value: the id from signal, KE_RELEASE_WAIT from DeleteSema. The
    // semaphore may be gone by now, so it is not read again.
    return self->waitResult;
}

int PollSema(int sid) {
    enter();
    return poll(sid);
}

int iPollSema(int sid) {
    enterQuiet();
    return poll(sid);
}

int ReferSemaStatus(int sid, SemaParam* info) {
    enter();
    return refer(sid, info);
}

int iReferSemaStatus(int sid, SemaParam* info) {
    enterQuiet();
    return refer(sid, info);
}
