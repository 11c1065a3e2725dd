/*
 * Keeps tasks in a fixed table of slots and answers the SlgTask_* calls from it. Slot addresses
 * serve as the SLGTASK handles, and Of turns a handle back into a live task. Frame sets running
 * around each task function, and the calls without a handle, such as the wait and function
 * changes, act on that task.
 */
#include "tests/support/slg_task_fake.h"

#include <algorithm>
#include <vector>

#include "src/game/sys/g_dt.h"

namespace {

struct Task {
    int priority = 0;
    SlgTaskFunc func = nullptr;
    SlgTaskFunc dest = nullptr;
    void* data = nullptr;
    std::string name;
    float wait = 0.0f;
    long order = 0;
    bool live = false;
    bool turn_end = false;
    bool paused = false;
    int unit = -1;
};

constexpr int TASK_MAX = 256;
Task tasks[TASK_MAX];
long added = 0;
Task* running = nullptr;

Task* Of(SLGTASK* t) {
    Task* p = reinterpret_cast<Task*>(t);
    return (p >= tasks && p < tasks + TASK_MAX && p->live) ? p : nullptr;
}

SLGTASK* Add(int priority, SlgTaskFunc func, void* data, const char* name, bool turn_end, float wait) {
    for (Task& t : tasks) {
        if (t.live) continue;
        // The order number comes from a running counter, so a task placed in a freed low slot
        // still sorts after older ones of its priority.
        t = Task{priority, func, nullptr, data, name ? name : "", wait, added++, true, turn_end, false, -1};
        return reinterpret_cast<SLGTASK*>(&t);
    }
    return nullptr;
}

void End(Task* t) {
    // Marked dead first, so a destructor that kills its own task does not run again.
    t->live = false;
    if (t->dest) t->dest(t->data);
}

}  // namespace

namespace slgtaskfake {

void Reset() {
    for (Task& t : tasks) t = Task{};
    added = 0;
    running = nullptr;
}

void Frame() {
    std::vector<Task*> order;
    for (Task& t : tasks)
        if (t.live && !t.turn_end) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const Task* a, const Task* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
    // Tasks added during the pass get numbers from here on, so one that refills a slot already in
    // the list waits for the next frame.
    const long frame_start = added;
    for (Task* t : order) {
        if (!t->live || t->paused || t->order >= frame_start) continue;
        // A sleeping task counts its wait down by the frame's length.
        if (t->wait > 0.0f) {
            // The frame that uses up the wait does not run the function: a wait of 2 with a step
            // of 1 skips two frames and runs on the third. A paused task's wait stands still.
            t->wait -= gGetDT();
            continue;
        }
        running = t;
        const int done = t->func(t->data);
        running = nullptr;
        if (done && t->live) End(t);
    }
}

void TurnEnd() {
    // The return value is ignored, so these tasks stay until killed, and running stays unset.
    for (Task& t : tasks)
        if (t.live && t.turn_end) t.func(t.data);
}

int Count() {
    int n = 0;
    for (const Task& t : tasks) n += t.live && !t.turn_end;
    return n;
}

int Count(const std::string& name) {
    int n = 0;
    for (const Task& t : tasks) n += t.live && !t.turn_end && t.name == name;
    return n;
}

}  // namespace slgtaskfake

extern "C" {

// The linker's wrap option matches mangled symbols, so the names are spelled mangled here.
SLGTASK* __wrap__Z19SlgTask_AddTaskMainiPFiPvES_PKc(int priority, SlgTaskFunc func, void* data, const char* name) {
    return Add(priority, func, data, name, false, 0.0f);
}
SLGTASK* __wrap__Z26SlgTask_AddTurnEndTaskMainiPFiPvES_PKc(int priority, SlgTaskFunc func, void* data,
                                                            const char* name) {
    return Add(priority, func, data, name, true, 0.0f);
}
int __wrap__Z17SlgTask_IsRunningP7SLGTASK(SLGTASK* task) { return Of(task) ? 1 : 0; }
void __wrap__Z21SlgTask_SetDestructorP7SLGTASKPFiPvE(SLGTASK* task, SlgTaskFunc dest) {
    if (Task* t = Of(task)) t->dest = dest;
}
void __wrap__Z16SlgTask_KillTaskP7SLGTASK(SLGTASK* task) {
    Task* t = Of(task);
    // A running task cannot kill itself; it ends through its return value.
    if (t && t != running) End(t);
}
void __wrap__Z16SlgTask_SetPauseP7SLGTASKi(SLGTASK* task, int onoff) {
    if (Task* t = Of(task)) t->paused = onoff != 0;
}
void __wrap__Z15SlgTask_SetDataP7SLGTASKPv(SLGTASK* task, void* data) {
    if (Task* t = Of(task)) t->data = data;
}
void __wrap__Z20SlgTask_SetUnitIndexP7SLGTASKi(SLGTASK* task, int unit) {
    if (Task* t = Of(task)) t->unit = unit;
}
int __wrap__Z20SlgTask_GetUnitIndexv() { return running ? running->unit : -1; }
void __wrap__Z19SlgTask_SetWaitTimef(float wait) {
    if (running) running->wait = wait;
}
int __wrap__Z22SlgTask_ChangeFuncMainPFiPvEPKc(SlgTaskFunc func, const char* name) {
    if (!running) return 0;
    // Takes effect at the task's next turn; a nonzero return from the current call still ends it.
    running->func = func;
    running->name = name ? name : "";
    return 1;
}

}  // extern "C"
