// DMA task scheduler: one ordered queue per DMA channel (1 VIF1, 2 GIF) and
// one for the vertical blank (10). A task thread, woken by the channels'
// DMA-end interrupts and by the vertical blank, starts each queued transfer
// when the one before it on its channel has ended, runs queued calls in order
// with the transfers, lets one channel wait for another, and returns packets
// to the buffer pool once they have been transferred.
#pragma once
#include "zu/zu_types.h"

constexpr int TASK_MAX = 192;
constexpr int TASK_CHANNEL_MAX = 11;
constexpr int TASK_CHANNEL_VIF1 = 1;
constexpr int TASK_CHANNEL_GIF = 2;
constexpr int TASK_CHANNEL_VSYNC = 10;
constexpr int TASK_THREAD_PRIORITY = 32;

enum {
    TASK_NONE = 0,
    TASK_SEND = 1,
    TASK_SENDN = 2,
    TASK_SYNC = 3,
    TASK_WAIT = 4,
    TASK_FUNCP = 5,
    TASK_FUNCU = 6,
    TASK_VSYNC = 7,
};

void TaskInit();
void TaskQuit();
// A source-chain send of packet on channel chno (1 or 2) with tag transfer
// tte; with buf_flag 1 the packet returns to the pool after its transfer.
void TaskAddDmaSend(int chno, int tte, void* packet, int buf_flag);
// A call func(data) in order with the work queued before it on chno.
void TaskAddFuncP(int chno, void (*func)(void*), void* data);
void TaskAddFuncU(int chno, void (*func)(u_int), u_int data);
// Channel chno1 waits, at this point of its queue, until channel chno0 has
// finished what is queued on it now; nothing when chno0 is empty.
void TaskAddSync(int chno0, int chno1);
// func(data, 1) is polled at each vertical blank (func(data, 0) when it
// reaches the head of the queue) until it returns 0.
void TaskAddVSync(int (*func)(void*, int), void* data);
void TaskAddFlushVif1();
void TaskAddFlushGif();
void TaskStart();
void TaskPause();
int TaskIsRunning();
void TaskSetAcceptFlag(int flag);

// Diagnostics: tasks queued on a channel; task-thread wake-ups since the last
// TaskStart; vertical-blank events dropped because the event ring was full.
int TaskQueueLength(int chno);
int TaskWakeups();
int TaskDroppedEvents();
