// Battle task list. Only what the battle field asks of it is here so far: no
// task runs yet, every add answers "no task".
#pragma once

struct SLGTASK;
typedef int (*SlgTaskFunc)(void* data);

constexpr int SLG_TASK_PRI_UNIT = 5376;
constexpr int SLG_TASK_PRI_3D_POST = 7936;

SLGTASK* SlgTask_AddTaskMain(int priority, SlgTaskFunc func, void* data, const char* func_name);
SLGTASK* SlgTask_AddTurnEndTaskMain(int priority, SlgTaskFunc func, void* data, const char* func_name);
int SlgTask_IsRunning(SLGTASK* task);
void SlgTask_SetDestructor(SLGTASK* task, SlgTaskFunc dest_func);
// A task that waits `wait_time` seconds before its function first runs.
SLGTASK* SlgTask_AddTaskMain_WaitTime(int priority, SlgTaskFunc func, void* data, const char* func_name,
                                      float wait_time);
// Runs the task's destructor and removes it; nothing for null.
void SlgTask_KillTask(SLGTASK* task);
void SlgTask_SetSignal(SLGTASK* task, int signal);
void SlgTask_SetLoopFlag(SLGTASK* task, int onoff);
void SlgTask_SetPause(SLGTASK* task, int onoff);
// Replaces the data passed to the task's function.
void SlgTask_SetData(SLGTASK* task, void* data);
void SlgTask_SetUnitIndex(SLGTASK* task, int unit_index);
// The unit of the task now running (-1 outside a task).
int SlgTask_GetUnitIndex();
// The running task sleeps `wait_time` seconds before its next step.
void SlgTask_SetWaitTime(float wait_time);
// Replaces the running task's function from its next step on; 1 on success.
int SlgTask_ChangeFuncMain(SlgTaskFunc func, const char* func_name);
