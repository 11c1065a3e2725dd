// Start-up of the hardware and the IOP, and the engine's wrappers over the
// kernel: threads, semaphores, handler removal, the vertical-blank wait
// service, clamps and angle utilities, GS parameter and display readers.
#pragma once
#include "zu/zu_types.h"

struct zuInitSystemData {
    char** iopconf;   // IOP image path followed by the module paths
    int module_n;     // entries in iopconf
    u_int flag;       // ZU_INIT_* start-up actions
};

enum : u_int {
    ZU_INIT_TIMER0 = 0x01,
    ZU_INIT_VU0 = 0x02,
    ZU_INIT_VU1 = 0x04,
    ZU_INIT_GS_PATH = 0x08,
    ZU_INIT_DMA = 0x10,
    ZU_INIT_REBOOT_IOP = 0x20,
    ZU_INIT_DVD = 0x40,
    ZU_INIT_TIMER1 = 0x80,
    ZU_INIT_CLEAR_VRAM = 0x100,
    ZU_INIT_CLEAR_PAL = 0x200,
};

int zuInitSystem(zuInitSystemData* data);
int zuGetSceVersion();
void ClearFrameBuffer(u_int flag);

int zuCreateThread(void (*entry)(void*), void* stack, int stackSize, int initPriority, int option);
int zuStartThread(int id, void* arg);
int zuCreateStartThread(void (*entry)(void*), void* stack, int stackSize, int initPriority, int option, void* arg);
int zuGetThreadPriority();
int zuGetThreadIdPriority(int tid);
int zuChangeThreadPriority(int priority);
int zuTerminateDeleteThread(int thread_id);
int zuReferThreadStatus(int tid);
const char* zuThreadStatusString(int status);

int zuCreateSema(int maxCount, int initCount, int option);
int zuSignalSema(int sid);
int zuiSignalSema(int sid);
int zuWaitSema(int sid);
int zuDeleteSema(int sid);
int zuCancelSema(int sid);
int zuCancelSemaWithReport(int sid);

void zuPrintThreadStatus();
void zuReferAllThread();
void zuiReferSema(int sid);
void zuiReferAllSema();
void zuReferSema(int sid);
void zuReferAllSema();

int zuRemoveDmacHandler(int channel, int hid);
int zuRemoveIntcHandler(int cause, int hid);

int zuWaitSyncVInit(int which);
void zuWaitSyncVin();
void zuWaitSyncVout();
void zuWaitSyncVQuit();
extern int zuWaitSyncV_sid[4];
extern int zuWaitSyncV_hid[2][2];
extern int zuWaitSyncV_init[2];

int zuClampInt(int x, int l, int h);
u_int zuClampUInt(u_int x, u_int l, u_int h);
float zuClampFloat(float x, float l, float h);
int zuClampIntL(int x, int l);
int zuClampIntH(int x, int h);
u_int zuClampUIntL(u_int x, u_int l);
u_int zuClampUIntH(u_int x, u_int h);
float zuClampFloatL(float x, float l);
float zuClampFloatH(float x, float h);
float zuNormalizeRadian(float r);

int zuGsGetInterMode();
int zuGsGetFFMode();
int zuGsGetVersion();

// The display registers a display environment holds.
struct zuDispEnv {
    u_long pmode;
    u_long smode2;
    u_long dispfb;
    u_long display;
    u_long bgcolor;
};
int zuCrtcGetWidth(const zuDispEnv* disp);
int zuCrtcGetHeight(const zuDispEnv* disp);
