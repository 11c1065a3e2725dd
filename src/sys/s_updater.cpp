/*
 * Keeps per-frame functions in six first-in, first-out lists fed from one pool of 32 elements.
 * UpdaterRegister moves an element from the free list to the tail of its order's list, and
 * UpdaterExec calls a range of lists without emptying them. UpdaterReset puts the elements back in
 * the pool; without it between frames, old registrations would run again and the pool would run
 * out.
 */
#include "src/sys/s_updater.h"

#include <cstring>

#include "zu/libc/zu_libc.h"

namespace {

struct Elem {
    Elem* next;
    int (*func)(void*);
    void* data;
};

struct List {
    Elem* head;
    Elem* tail;
};

struct UpdaterWork {
    Elem elems[UPDATER_ELEM_MAX];
    Elem* free_list;
    List table[UPDATER_ORDER_MAX];
};

UpdaterWork updater_work;

}  // namespace

void UpdaterInit() {
    std::memset(&updater_work, 0, sizeof updater_work);
    UpdaterReset();
}

void UpdaterQuit() { std::memset(&updater_work, 0, sizeof updater_work); }

void UpdaterDiscard() { UpdaterReset(); }

void UpdaterReset() {
    updater_work.free_list = nullptr;
    for (int i = UPDATER_ELEM_MAX - 1; i >= 0; i--) {
        updater_work.elems[i].next = updater_work.free_list;
        updater_work.free_list = &updater_work.elems[i];
    }
    for (List& l : updater_work.table) l = List{nullptr, nullptr};
}

int UpdaterRegister(int order, int (*func)(void*), void* data) {
    // An order outside the table or a 33rd registration in one frame is refused.
    if (order < 0 || order >= UPDATER_ORDER_MAX || !updater_work.free_list) {
        zulibc::printf("UpdaterRegister: order %d refused\n", order);
        return 1;
    }
    Elem* e = updater_work.free_list;
    updater_work.free_list = e->next;
    *e = Elem{nullptr, func, data};
    List& l = updater_work.table[order];
    if (l.tail) l.tail->next = e;
    else l.head = e;
    l.tail = e;
    return 0;
}

// end_order is exclusive: (2, 4) runs lists 2 and 3. An entry that a running function adds to its
// own list is still reached in the same call.
void UpdaterExec(int start_order, int end_order) {
    if (start_order < 0) start_order = 0;
    if (end_order > UPDATER_ORDER_MAX) end_order = UPDATER_ORDER_MAX;
    for (int order = start_order; order < end_order; order++)
        for (Elem* e = updater_work.table[order].head; e; e = e->next) e->func(e->data);
}
