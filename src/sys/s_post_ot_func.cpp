/*
 * Keeps one-shot callbacks in a fixed array indexed by order; registering fills a free slot, and
 * executing runs the slots in rising order and empties them.
 */
#include "src/sys/s_post_ot_func.h"

#include "zu/libc/zu_libc.h"

namespace {

struct Elem {
    int (*func)(void*);
    void* data;
};

struct PostOtFuncWork {
    Elem elems[POST_OT_FUNC_MAX];  // a slot is free when its func is null
};

PostOtFuncWork post_ot_func_work;

void clear() {
    for (Elem& e : post_ot_func_work.elems) e = Elem{nullptr, nullptr};
}

}  // namespace

void PostOtFuncInit() { clear(); }
void PostOtFuncTini() { clear(); }
void PostOtFuncDiscard() { clear(); }

int PostOtFuncRegister(int order, int (*func)(void*), void* data) {
    if (order < 0 || order >= POST_OT_FUNC_MAX) {
        zulibc::printf("PostOtFuncRegister: order %d outside 0..13\n", order);
        return 1;
    }
    Elem& e = post_ot_func_work.elems[order];
    if (e.func) return 1;
    e = Elem{func, data};
    return 0;
}

void PostOtFuncExec() {
    for (Elem& e : post_ot_func_work.elems) {
        if (!e.func) continue;
        e.func(e.data);
        // Cleared after the call, so a callback cannot register its own slot again, while one it
        // puts in a higher slot runs in the same pass.
        e = Elem{nullptr, nullptr};
    }
}
