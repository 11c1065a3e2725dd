/*
 * Keeps a list of distinct clean-up functions, packed in attach order and ended by null, and runs
 * it from the last entry back to the first. ResetFuncIsCalling returns 1 while that run is in
 * progress.
 */
#include "src/sys/s_reset_func.h"

#include "zu/zu_types.h"

namespace {

// Registered functions packed from the front, a null entry after the last.
void (*reset_func_list[RESET_FUNC_MAX + 1])();
int ResetFuncIsCalling_;

int find(void (*func)()) {
    for (int i = 0; i < RESET_FUNC_MAX && reset_func_list[i]; i++)
        if (reset_func_list[i] == func) return i;
    return -1;
}

}  // namespace

void ResetFuncInit() {
    for (auto& f : reset_func_list) f = nullptr;
    ResetFuncIsCalling_ = 0;
}

int ResetFuncAttach(void (*func)()) {
    if (!func) return 0;
    // A second attach succeeds without changing the function's place in the running order.
    if (find(func) >= 0) return 1;
    int n = ResetFuncNAttached();
    if (n >= RESET_FUNC_MAX) EeHalt("ResetFuncAttach: more than %d reset functions", RESET_FUNC_MAX);
    reset_func_list[n] = func;
    return 1;
}

int ResetFuncDetach(void (*func)()) {
    int i = func ? find(func) : -1;
    if (i < 0) return 0;
    // Closes the gap and keeps the attach order that ResetFuncTini runs backwards. The list has
    // one spare entry, so reading i + 1 at the last slot gets its null.
    for (; i < RESET_FUNC_MAX; i++) reset_func_list[i] = reset_func_list[i + 1];
    reset_func_list[RESET_FUNC_MAX] = nullptr;
    return 1;
}

int ResetFuncIsAttached(void (*func)()) { return func && find(func) >= 0 ? 1 : 0; }

int ResetFuncNAttached() {
    int n = 0;
    while (n < RESET_FUNC_MAX && reset_func_list[n]) n++;
    return n;
}

int ResetFuncIsCalling() { return ResetFuncIsCalling_; }

void ResetFuncTini() {
    ResetFuncIsCalling_ = 1;
    for (int i = RESET_FUNC_MAX - 1; i >= 0; i--) {
        if (reset_func_list[i]) {
            reset_func_list[i]();
            // A function may have detached itself or others while running.
            if (reset_func_list[i]) reset_func_list[i] = nullptr;
        }
    }
    ResetFuncIsCalling_ = 0;
}
