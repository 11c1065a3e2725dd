/*
 * Runs up to eight registered callbacks at each vertical blank and counts the blanks. The
 * dispatcher stops at the first empty entry, so attaching and detaching keep the table packed and
 * change it with interrupts off. Nothing is called or counted until VSyncCallbackInit or
 * VSyncCallbackReset has installed the dispatcher.
 */
#include "src/sys/s_vsync.h"

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_sync.h"

namespace {

struct Entry {
    void (*func)(void*);
    void* data;
};

struct Work {
    Entry entries[VSYNC_CALLBACK_MAX];  // used entries packed at the front
    u_int vsync_count;                  // blanks since program load; never reset
};

Work work;

void clear_entries() {
    for (Entry& e : work.entries) e = Entry{nullptr, nullptr};
}

// Runs in interrupt context at every vertical blank.
int dispatcher(int) {
    work.vsync_count += 1;
    for (Entry& e : work.entries) {
        if (!e.func) break;
        e.func(e.data);
    }
    EI();
    return 0;
}

int detach(void (*func)(void*), void* data, bool match_data) {
    DIntr();
    for (int i = 0; i < VSYNC_CALLBACK_MAX && work.entries[i].func; i++) {
        if (work.entries[i].func != func || (match_data && work.entries[i].data != data)) continue;
        // Closing the gap keeps the call order; a hole left here would hide the later entries from
        // the dispatcher.
        for (int j = i; j < VSYNC_CALLBACK_MAX - 1; j++) work.entries[j] = work.entries[j + 1];
        work.entries[VSYNC_CALLBACK_MAX - 1] = Entry{nullptr, nullptr};
        EI();
        return 0;
    }
    EI();
    return 1;
}

}  // namespace

void VSyncCallbackInit() {
    clear_entries();
    sceGsSyncVCallback(dispatcher);
}

void VSyncCallbackQuit() {
    clear_entries();
    sceGsSyncVCallback(nullptr);
}

// Reinstalls the handler alone, so attached entries and the count survive.
void VSyncCallbackReset() { sceGsSyncVCallback(dispatcher); }

int VSyncCallbackAttach(void (*func)(void*), void* data) {
    DIntr();
    for (Entry& e : work.entries) {
        if (e.func) continue;
        e = Entry{func, data};
        EI();
        return 0;
    }
    EI();
    return 1;
}

int VSyncCallbackDetach(void (*func)(void*)) { return detach(func, nullptr, false); }
int VSyncCallbackDetachWithData(void (*func)(void*), void* data) { return detach(func, data, true); }

u_int VSyncGetCount() { return work.vsync_count; }
