// Battle task list: the battle's per-frame jobs (unit moves, attack and
// damage sequences, camera moves, music changes, menus, waits). Any battle
// module adds a task with a priority, a function and a data pointer;
// SlgTask_Exec runs the list once per frame in ascending priority (equal
// priorities in the order added) and deletes each task whose function
// returns nonzero. A fixed pool of 256 slots: no allocation.
#pragma once
#include "zu/zu_types.h"

typedef int (*SlgTaskFunc)(void* data);
typedef int (*SlgTaskCheckFunc)();

constexpr int SLG_TASK_PRIM_MAX = 256;
constexpr int SLG_TASK_PRI_UNIT = 5376;
constexpr int SLG_TASK_PRI_3D_POST = 7936;

// One task. A handle is a pointer to its slot; a deleted slot is cleared to
// zeros, so a stale handle reads as not running until the slot is taken
// again.
struct SLGTASK {
    short be;                   // nonzero while the slot is in use
    u_int bRun : 1;             // the function is being called
    u_int bWaitClear : 1;       // the task cancelled its wait (SlgTask_WaitCancel)
    u_int bLoop : 1;            // for the task's own use
    u_int bWaitTime : 1;        // waits until timer reaches time
    u_int bPause : 1;           // skipped while set
    u_int bContinue : 1;        // call the function again in the same frame
    u_int bPadDecideWait : 1;   // a pending time wait also ends on decide
    int priority;
    short signal;
    short unit_index;
    SlgTaskFunc func;
    SlgTaskCheckFunc check_func;  // when set, runs only in frames it answers nonzero
    SLGTASK* prev;
    SLGTASK* next;
    SlgTaskFunc dest_func;
    void* data;                 // not owned by the list
    float time;                 // wait in seconds
    float timer;                // seconds waited so far
};
typedef SLGTASK SLGTASK_PRIM;

struct SLGTASK_WORK {
    SLGTASK prim[SLG_TASK_PRIM_MAX];
    SLGTASK* head;
    SLGTASK* tail;
    int count;                  // where the next search for a free slot begins
};

void SlgTask_Init();
// Deletes every task (each destructor runs once), then clears the work.
void SlgTask_Quit();
void SlgTask_KillTaskAll();
void SlgTask_Exec();

// Adds a task; null when all 256 slots are in use. The name is not kept.
SLGTASK* SlgTask_AddTaskMain(int priority, SlgTaskFunc func, void* data, const char* func_name);
// A task that waits `wait_time` seconds (negative: 0) before its function first runs.
SLGTASK* SlgTask_AddTaskMain_WaitTime(int priority, SlgTaskFunc func, void* data, const char* func_name,
                                      float wait_time);
// A task that runs only in frames in which `check_func` answers nonzero.
SLGTASK* SlgTask_AddTaskMain_CheckCondition(int priority, SlgTaskFunc func, void* data, const char* func_name,
                                            SlgTaskCheckFunc check_func);
// A task that runs only in the frame in which a unit's turn has just ended.
SLGTASK* SlgTask_AddTurnEndTaskMain(int priority, SlgTaskFunc func, void* data, const char* func_name);

// Operations on a given task: nothing (0, null) for a null handle or a free slot.
int SlgTask_IsRunning(SLGTASK* task);
// Runs the task's destructor and removes it; the task now running is left
// alone (it ends itself by returning nonzero).
void SlgTask_KillTask(SLGTASK* task);
void SlgTask_SetDestructor(SLGTASK* task, SlgTaskFunc dest_func);
SlgTaskFunc SlgTask_GetFunc(SLGTASK* task);
void* SlgTask_GetData(SLGTASK* task);
// 1 while the task is in use and has not cancelled its wait.
int SlgTask_IsWait(SLGTASK* task);
void SlgTask_SetLoopFlag(SLGTASK* task, int onoff);
void SlgTask_SetSignal(SLGTASK* task, int signal);
void SlgTask_AddSignal(SLGTASK* task, int signal);
void SlgTask_SetUnitIndex(SLGTASK* task, int unit_index);
void SlgTask_SetPause(SLGTASK* task, int onoff);
void SlgTask_SetData(SLGTASK* task, void* data);

// Operations on the task now running: 0 (-1 for the unit) outside a task.
// Replaces the running task's function from its next call on; 1 on success.
int SlgTask_ChangeFuncMain(SlgTaskFunc func, const char* func_name);
int SlgTask_WaitCancel();
// The running task sleeps `wait_time` seconds (negative: 0) before its next call.
void SlgTask_SetWaitTime(float wait_time);
// As SlgTask_SetWaitTime, and the decide button ends the wait early; a
// negative time ends only by the button.
void SlgTask_SetWaitTimeWithPadDecide(float wait_time);
int SlgTask_GetLoopFlag();
int SlgTask_GetSignal();
int SlgTask_GetUnitIndex();
void SlgTask_SetContinue(int onoff);
