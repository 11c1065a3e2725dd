/*
 * Collects up to 64 function and data pairs and calls them in registration order when
 * UpdateQueueExec runs; a full queue refuses an entry by returning 1.
 */
#include "src/sys/s_update_queue.h"

namespace {

struct Elem {
    int (*func)(void*);
    void* data;
};

struct UpdateQueueWork {
    Elem elems[UPDATE_QUEUE_MAX];
    int n_elems;
};

UpdateQueueWork update_queue_work;

}  // namespace

void UpdateQueueInit() { update_queue_work.n_elems = 0; }
void UpdateQueueTini() { update_queue_work.n_elems = 0; }
void UpdateQueueDiscard() { update_queue_work.n_elems = 0; }

int UpdateQueueRegister(int (*func)(void*), void* data) {
    if (update_queue_work.n_elems >= UPDATE_QUEUE_MAX) return 1;
    update_queue_work.elems[update_queue_work.n_elems++] = Elem{func, data};
    return 0;
}

void UpdateQueueExec() {
    // Entries queued by a running entry run in the same pass.
    for (int i = 0; i < update_queue_work.n_elems; i++)
        update_queue_work.elems[i].func(update_queue_work.elems[i].data);
    // Emptied only after the loop, so a function that keeps queueing itself stops once all 64
    // slots are used.
    update_queue_work.n_elems = 0;
}
