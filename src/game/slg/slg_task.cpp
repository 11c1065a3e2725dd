/*
 * Keeps battle tasks in a doubly linked list threaded through a fixed slot array, both held in one
 * static work. Adding takes a free slot and links it by priority; the per-frame pass walks from
 * the head, applies the condition, wait and pause gates, then calls the function. Calls that take
 * no handle find their target through the bRun flag, which the pass raises around each call, so
 * they work only from inside a task function.
 */
#include "src/game/slg/slg_task.h"

#include <cstring>

#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"

namespace {

SLGTASK_WORK task_work;

bool InUse(const SLGTASK* t) { return t && t->be; }

// The first task of the list being called, or null outside the pass.
SLGTASK* Running() {
    // Costs a walk of the list for each call. It works because bRun is set just before a task
    // function is called and dropped once it is done.
    for (SLGTASK* t = task_work.head; t; t = t->next)
        if (t->bRun) return t;
    return nullptr;
}

SLGTASK* TakeSlot() {
    // After slot 255 is handed out the count stands at 256, so the next search wraps to slot 0.
    // Starting behind the last slot given out delays the reuse of a freed slot, and with it the
    // moment an old handle names a new task.
    if (task_work.count >= SLG_TASK_PRIM_MAX) task_work.count = 0;
    for (int n = 0; n < SLG_TASK_PRIM_MAX; ++n) {
        const int i = (task_work.count + n) % SLG_TASK_PRIM_MAX;
        SLGTASK* t = &task_work.prim[i];
        if (t->be) continue;
        std::memset(static_cast<void*>(t), 0, sizeof(*t));
        t->be = 1;
        t->unit_index = -1;
        task_work.count = i + 1;
        return t;
    }
    return nullptr;
}

// Before the first task of strictly greater priority, so that equal
// priorities run in the order they were added.
void Link(SLGTASK* t) {
    // With priorities 5, 10, 10 listed, a new 10 passes all three and becomes the tail, while a
    // new 7 stops at the first 10.
    SLGTASK* at = task_work.head;
    while (at && at->priority <= t->priority) at = at->next;
    t->next = at;
    t->prev = at ? at->prev : task_work.tail;
    if (t->prev) t->prev->next = t;
    else task_work.head = t;
    if (at) at->prev = t;
    else task_work.tail = t;
}

void Delete(SLGTASK* t) {
    // The destructor runs while the slot is still linked and its data readable; its return value
    // is ignored. The neighbours are read only afterwards, so list changes it makes are seen.
    if (t->dest_func) t->dest_func(t->data);
    // A sole task has no neighbours, so the comparison with the head is what shows that it is
    // linked.
    if (t->prev || t->next || task_work.head == t) {
        if (t->prev) t->prev->next = t->next;
        else task_work.head = t->next;
        if (t->next) t->next->prev = t->prev;
        else task_work.tail = t->prev;
    }
    std::memset(static_cast<void*>(t), 0, sizeof(*t));
}

SLGTASK* Add(int priority, SlgTaskFunc func, void* data) {
    SLGTASK* t = TakeSlot();
    if (!t) return nullptr;
    t->priority = priority;
    t->func = func;
    t->data = data;
    Link(t);
    return t;
}

int TurnEndCondition() { return SlgTurn_GetTurnEndFlag(); }

}  // namespace

// Forgets tasks without running their destructors, unlike SlgTask_Quit.
void SlgTask_Init() { std::memset(static_cast<void*>(&task_work), 0, sizeof(task_work)); }

void SlgTask_Quit() {
    SlgTask_KillTaskAll();
    std::memset(static_cast<void*>(&task_work), 0, sizeof(task_work));
}

void SlgTask_KillTaskAll() {
    // A destructor may kill other tasks: always take the current head.
    while (task_work.head) Delete(task_work.head);
}

void SlgTask_Exec() {
    const float dt = gGetDT();
    // Read once per pass, so one press ends every decide wait met in that pass.
    const bool decide = gPadPushF(0, 0) != 0;
    SLGTASK* t = task_work.head;
    while (t) {
        // Comes before the wait, so the timer stands still in frames the condition refuses.
        if (t->check_func && !t->check_func()) {
            t = t->next;
            continue;
        }
        if (t->bWaitTime) {
            t->timer += dt;
            // A finished wait falls through and the function runs in this same frame. A wait of 0
            // therefore ends at the first check, and a negative time never ends here.
            if (t->time >= 0.0f && t->timer >= t->time) {
                t->bWaitTime = 0;
            } else if (t->bPadDecideWait && decide) {
                SlgMenu_EndLoop(10);
                t->bWaitTime = 0;
                t->bPadDecideWait = 0;
            } else {
                t = t->next;
                continue;
            }
        }
        // Comes after the wait, so a paused task still counts its timer down.
        if (t->bPause) {
            t = t->next;
            continue;
        }
        t->bRun = 1;
        int ret;
        do {
            // Cleared before each call, so the function must ask again every time it wants
            // another; only the last call's return value counts.
            t->bContinue = 0;
            ret = t->func(t->data);
        } while (t->bContinue);
        t->bRun = 0;
        // Read after the call, so a task the function linked right behind this one still runs in
        // this pass, and before Delete, which zeroes the links.
        SLGTASK* next = t->next;
        if (ret) Delete(t);
        t = next;
    }
}

SLGTASK* SlgTask_AddTaskMain(int priority, SlgTaskFunc func, void* data, const char*) {
    return Add(priority, func, data);
}

SLGTASK* SlgTask_AddTaskMain_WaitTime(int priority, SlgTaskFunc func, void* data, const char*, float wait_time) {
    SLGTASK* t = Add(priority, func, data);
    if (t) {
        t->bWaitTime = 1;
        t->time = wait_time < 0.0f ? 0.0f : wait_time;
    }
    return t;
}

SLGTASK* SlgTask_AddTaskMain_CheckCondition(int priority, SlgTaskFunc func, void* data, const char*,
                                            SlgTaskCheckFunc check_func) {
    SLGTASK* t = Add(priority, func, data);
    if (t) t->check_func = check_func;
    return t;
}

SLGTASK* SlgTask_AddTurnEndTaskMain(int priority, SlgTaskFunc func, void* data, const char* name) {
    return SlgTask_AddTaskMain_CheckCondition(priority, func, data, name, TurnEndCondition);
}

int SlgTask_IsRunning(SLGTASK* task) { return InUse(task) ? 1 : 0; }

void SlgTask_KillTask(SLGTASK* task) {
    if (InUse(task) && !task->bRun) Delete(task);
}

void SlgTask_SetDestructor(SLGTASK* task, SlgTaskFunc dest_func) {
    if (task) task->dest_func = dest_func;
}
SlgTaskFunc SlgTask_GetFunc(SLGTASK* task) { return InUse(task) ? task->func : nullptr; }
void* SlgTask_GetData(SLGTASK* task) { return InUse(task) ? task->data : nullptr; }
// Looks at bWaitClear alone; a pending time wait makes no difference to the answer.
int SlgTask_IsWait(SLGTASK* task) { return InUse(task) && !task->bWaitClear ? 1 : 0; }
void SlgTask_SetLoopFlag(SLGTASK* task, int onoff) {
    if (InUse(task)) task->bLoop = onoff ? 1 : 0;
}
void SlgTask_SetSignal(SLGTASK* task, int signal) {
    if (InUse(task)) task->signal = static_cast<short>(signal);
}
void SlgTask_AddSignal(SLGTASK* task, int signal) {
    if (InUse(task)) task->signal = static_cast<short>(task->signal | signal);
}
void SlgTask_SetUnitIndex(SLGTASK* task, int unit_index) {
    if (InUse(task)) task->unit_index = static_cast<short>(unit_index);
}
void SlgTask_SetPause(SLGTASK* task, int onoff) {
    if (InUse(task)) task->bPause = onoff ? 1 : 0;
}
void SlgTask_SetData(SLGTASK* task, void* data) {
    if (InUse(task)) task->data = data;
}

int SlgTask_ChangeFuncMain(SlgTaskFunc func, const char*) {
    SLGTASK* t = Running();
    if (!t) return 0;
    // The data pointer stays as it was. If bContinue is set, the new function is called in the
    // same frame.
    t->func = func;
    return 1;
}

int SlgTask_WaitCancel() {
    SLGTASK* t = Running();
    if (!t) return 0;
    t->bWaitClear = 1;
    return 1;
}

void SlgTask_SetWaitTime(float wait_time) {
    SLGTASK* t = Running();
    if (!t) return;
    t->timer = 0.0f;
    t->bWaitTime = 1;
    t->time = wait_time < 0.0f ? 0.0f : wait_time;
}

void SlgTask_SetWaitTimeWithPadDecide(float wait_time) {
    SLGTASK* t = Running();
    if (!t) return;
    // Kept negative on purpose of the check in SlgTask_Exec, where a time below 0 leaves the
    // button as the only way out.
    t->time = wait_time;
    t->timer = 0.0f;
    t->bWaitTime = 1;
    t->bPadDecideWait = 1;
}

int SlgTask_GetLoopFlag() {
    SLGTASK* t = Running();
    return t ? t->bLoop : 0;
}
int SlgTask_GetSignal() {
    SLGTASK* t = Running();
    return t ? t->signal : 0;
}
int SlgTask_GetUnitIndex() {
    SLGTASK* t = Running();
    return t ? t->unit_index : -1;
}
void SlgTask_SetContinue(int onoff) {
    if (SLGTASK* t = Running()) t->bContinue = onoff ? 1 : 0;
}
