// Host stand-in for the console's EE kernel: threads, semaphores, interrupt
// handlers and a virtual clock with vertical blanks.
//
// Scheduling: every EE thread has a stack of its own on the host thread that
// called EeKernelInit, and exactly one runs at a time: the highest-priority
// ready thread (lower number first, FIFO within
// a priority). Switches happen only inside kernel calls and where an interrupt
// is delivered. Time is virtual and advances only when nothing can run (every
// thread waits, or the running thread is at a spin point with nothing of higher
// priority ready); the clock then jumps to the next event. A headless run never
// sleeps, and the same input gives the same schedule every run.
#pragma once
#include <cstdint>

// ---- Threads -------------------------------------------------------------
// Calls that act on a thread or semaphore return its id on success (SleepThread
// the caller's), or a negative KE_* code. Priorities run from 0 (highest) to 127.
struct ThreadParam {
    int status;               // THS_* below
    void (*entry)(void*);
    void* stack;
    int stackSize;            // ignored on the host
    void* gpReg;
    int initPriority;
    int currentPriority;
    uint32_t attr;
    uint32_t option;
    int waitType;             // 0 none, 1 sleep, 2 semaphore
    int waitId;               // semaphore id while waiting on one
    int wakeupCount;
};

enum {
    THS_RUN = 0x01,
    THS_READY = 0x02,
    THS_WAIT = 0x04,
    THS_SUSPEND = 0x08,
    THS_WAITSUSPEND = 0x0c,
    THS_DORMANT = 0x10,
};

// Negative kernel results.
enum {
    KE_ERROR = -1,
    KE_ILLEGAL_THID = -2,
    KE_UNKNOWN_THID = -3,
    KE_ILLEGAL_SEMID = -4,
    KE_UNKNOWN_SEMID = -5,
    KE_NOT_DORMANT = -6,
    KE_DORMANT = -7,
    KE_ILLEGAL_PRIORITY = -8,
    KE_SEMA_ZERO = -9,     // PollSema on a zero count
    KE_SEMA_OVF = -10,     // SignalSema beyond the maximum
    KE_NO_RESOURCE = -11,
    KE_RELEASE_WAIT = -12, // the wait ended because the semaphore was deleted
};

int CreateThread(ThreadParam* param);           // -> thread id (dormant)
int DeleteThread(int tid);                      // dormant threads only
int StartThread(int tid, void* arg);            // dormant -> ready; may switch
void ExitThread();                              // the calling thread becomes dormant
void ExitDeleteThread();                        // ... and is deleted
int TerminateThread(int tid);                   // another thread -> dormant
int GetThreadId();
int ChangeThreadPriority(int tid, int priority); // tid 0 = self; -> old priority
int iChangeThreadPriority(int tid, int priority);
int RotateThreadReadyQueue(int priority);
int iRotateThreadReadyQueue(int priority);
int ReferThreadStatus(int tid, ThreadParam* info); // tid 0 = self; -> status
int iReferThreadStatus(int tid, ThreadParam* info);
int SleepThread();                              // consumes a wake-up or waits for one
int WakeupThread(int tid);
int iWakeupThread(int tid);
int CancelWakeupThread(int tid);                // -> pending wake-ups, cleared
int iCancelWakeupThread(int tid);

// ---- Semaphores ------------------------------------------------------------
struct SemaParam {
    int currentCount;
    int maxCount;
    int initCount;
    int numWaitThreads;
    uint32_t attr;
    uint32_t option;
};

int CreateSema(SemaParam* param);               // -> semaphore id
int DeleteSema(int sid);                        // waiters wake with KE_RELEASE_WAIT
int SignalSema(int sid);                        // may switch to a released waiter
int iSignalSema(int sid);
int WaitSema(int sid);                          // -> sid, or KE_RELEASE_WAIT
int PollSema(int sid);                          // -> sid, or KE_SEMA_ZERO
int iPollSema(int sid);
int ReferSemaStatus(int sid, SemaParam* info);
int iReferSemaStatus(int sid, SemaParam* info);

// ---- Interrupts --------------------------------------------------------------
enum {
    INTC_GS = 0,
    INTC_SBUS = 1,
    INTC_VBLANK_S = 2,
    INTC_VBLANK_E = 3,
    INTC_VIF0 = 4,
    INTC_VIF1 = 5,
    INTC_VU0 = 6,
    INTC_VU1 = 7,
    INTC_IPU = 8,
    INTC_TIM0 = 9,
    INTC_TIM1 = 10,
    INTC_MAX = 16,
};
enum { DMAC_MAX = 16 };

// Handlers run in interrupt context on whichever EE thread's stack delivers them;
// they get the cause (or channel) and return 0 to let the chain go on.
typedef int (*EeHandler)(int cause);

int AddIntcHandler(int cause, EeHandler handler, int next);   // next 0: chain end; -> handler id
int RemoveIntcHandler(int cause, int hid);
int EnableIntc(int cause);                      // -> 1 when it changed, else 0
int DisableIntc(int cause);
int iEnableIntc(int cause);
int iDisableIntc(int cause);
int AddDmacHandler(int channel, EeHandler handler, int next);
int RemoveDmacHandler(int channel, int hid);
int EnableDmac(int channel);
int DisableDmac(int channel);
int iEnableDmac(int channel);
int iDisableDmac(int channel);
int DIntr();                                    // -> 1 when interrupts were enabled
int EI();

// ---- Host extensions ---------------------------------------------------------
// Registers the calling host thread as the EE main thread (id 1, priority 1)
// and starts the clock at time 0. Safe to call again after EeKernelShutdown.
void EeKernelInit();
// Ends every other EE thread and forgets all kernel objects.
void EeKernelShutdown();

// The one spin point: every busy wait of the system calls it once per turn.
// Delivers due interrupts, runs a ready thread of higher priority, and when
// nothing else can run advances the clock to the next event.
void EeSpin();

// True while an interrupt handler runs.
bool EeInInterrupt();

// The running EE thread's id without a kernel call: nothing is delivered and
// no switch happens, so code that must not be a switch point (the engine
// heap) may ask. In a handler, what GetThreadId answers there. 0 before
// EeKernelInit and on a host thread that is no EE thread.
int EeCurrentThreadId();

// Virtual clock, in nanoseconds since EeKernelInit.
int64_t EeClockNow();
// Vertical blanks at 50 Hz (PAL) or 59.94 Hz. The blank already due keeps its
// time; the new rate counts from it.
void EeClockSetPal(bool pal);
bool EeClockIsPal();
// Vertical-blank starts since EeKernelInit; the field begun by the latest
// vertical blank (1 odd, 0 even); fields alternate at each blank.
uint32_t EeVblankCount();
int EeOddField();

// Schedules a one-shot host event at an absolute virtual time; the callback
// runs in interrupt context when the clock reaches it. Returns an event id.
int EeScheduleEvent(int64_t when, void (*callback)(void* data), void* data);
// Raises the end interrupt of a DMA channel; its handlers run at the next
// delivery point (a kernel call, a spin point or a clock advance).
void EeRaiseDmac(int channel);
// Installs the function called in interrupt context at every vertical-blank
// start, after cause 2's handlers and whether or not that cause is enabled
// (null removes it). Returns the previous one. Backs sceGsSyncVCallback.
int (*EeSetVblankCallback(int (*func)(int)))(int);

// Asks the EE main thread to leave: the next kernel call or spin point made on
// the main thread throws EeExitRequest, which the host entry point catches.
struct EeExitRequest {
    int status;
};
void EeRequestExit(int status);

// Number of EE threads that are not dormant (main included); for tests.
int EeLiveThreadCount();
