/*
 * Brings the hardware and the IOP up, then serves as a thin layer over the kernel's thread,
 * semaphore and interrupt calls. Start-up runs in a fixed order: the RPC link and the disc first,
 * the optional IOP reboot next, then the modules, and the unit resets last. The vertical-blank
 * wait service keeps its state in three global arrays. zuWaitSyncVInit fills them, a waiting
 * thread and an interrupt handler then meet through a pair of semaphores, and zuWaitSyncVQuit
 * empties them again. Clamps, angle reduction and display readers make up the rest and keep no
 * state here.
 */
#include "zu/sys/zu_system.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/dma/dma_reset.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif.h"
#include "platform/ee/ee_timer.h"
#include "platform/gs/gs_lib.h"
#include "platform/gs/gs_sync.h"
#include "platform/vif/vu_reset.h"
#include "zu/cd/zu_cd.h"
#include "zu/cd/zu_hd.h"

// Two semaphores per edge: index edge * 2 counts requests, edge * 2 + 1 is the one threads sleep
// on. -1 marks an empty slot.
int zuWaitSyncV_sid[4] = {-1, -1, -1, -1};
// One row per edge, holding the interrupt cause and then the handler id, both of which are needed
// to remove the handler.
int zuWaitSyncV_hid[2][2] = {{-1, -1}, {-1, -1}};
int zuWaitSyncV_init[2];

namespace {

constexpr int SCE_VERSION = 0x3020;
constexpr int MEDIA_CD = 1;
constexpr int MEDIA_DVD = 2;

// Matched by index with status_values, so both tables must be changed together.
const char* const status_names[] = {"RUN", "READY", "WAIT", "SUSPEND", "WAIT-SUSPEND", "DORMANT"};
const int status_values[] = {THS_RUN, THS_READY, THS_WAIT, THS_SUSPEND, THS_WAITSUSPEND, THS_DORMANT};

void clear_vram_half(sceGsDBuff* db) {
    // The environments were just written by the CPU; the cache has to be written back before the
    // transfer to the GS reads them from memory.
    FlushCache(0);
    sceGsSyncV(0);
    sceGsPutDrawEnv(&db->draw0);
    sceGsSyncPath(0, 0);
    sceGsPutDrawEnv(&db->draw1);
    sceGsSyncPath(0, 0);
}

void move_up_256_pages(sceGsDrawEnv1* env) {
    // The frame base page is the low nine bits of the register, so the sum wraps within 512 pages:
    // page 0x80 becomes 0x180, and 0x180 becomes 0x80.
    u_long fbp = (env->frame1 + 0x100) & 0x1ff;
    env->frame1 = (env->frame1 & ~u_long{0x1ff}) | fbp;
}

// The interrupt handler of one edge of the wait service releases each
// thread that asked for the edge.
int wait_sync_handler(int edge_index) {
    // Runs in interrupt context, hence the i-prefixed kernel calls. Three pending requests give
    // three signals, so a thread that asks after the loop has emptied the count waits for the next
    // edge.
    int request = zuWaitSyncV_sid[edge_index * 2];
    int wait = zuWaitSyncV_sid[edge_index * 2 + 1];
    while (iPollSema(request) >= 0) iSignalSema(wait);
    return 0;
}
int wait_sync_start(int) { return wait_sync_handler(0); }
int wait_sync_end(int) { return wait_sync_handler(1); }

void delete_wait_semas() {
    for (int& sid : zuWaitSyncV_sid) {
        if (sid >= 0) DeleteSema(sid);
        sid = -1;
    }
}

int init_edge(int edge) {
    if (zuWaitSyncV_init[edge]) return 0;
    // The semaphores come before the handler, because the first interrupt already reads their ids.
    for (int i = 0; i < 2; i++) {
        int sid = zuCreateSema(0, 0, 0);
        if (sid < 0) {
            delete_wait_semas();
            return sid;
        }
        zuWaitSyncV_sid[edge * 2 + i] = sid;
    }
    int cause = edge == 0 ? INTC_VBLANK_S : INTC_VBLANK_E;
    int hid = AddIntcHandler(cause, edge == 0 ? wait_sync_start : wait_sync_end, 0);
    zuWaitSyncV_hid[edge][0] = cause;
    zuWaitSyncV_hid[edge][1] = hid;
    EnableIntc(cause);
    zuWaitSyncV_init[edge] = 1;
    return 0;
}

void wait_edge(int edge) {
    int request = zuWaitSyncV_sid[edge * 2];
    int wait = zuWaitSyncV_sid[edge * 2 + 1];
    if (request < 0 || wait < 0) return;
    // The request goes first, since the handler releases only counted requests. If the interrupt
    // falls between the two calls, the wait semaphore already holds a count and WaitSema returns
    // at once.
    if (SignalSema(request) >= 0) WaitSema(wait);
}

// The stepping loop's result for a positive value, down to below 32, without
// a step for every turn: between two powers of two a float's spacing is
// fixed, so from 32 on (where no step rounds a tie) every step that stays
// inside the range takes the same amount. All of them but the last one are
// taken at once; the last one, which may leave the range, is stepped.
float step_down(float r, float step) {
    while (r >= 32.0f) {
        const double base = std::ldexp(1.0, std::ilogb(r));
        // Measures what one step really removes after float rounding, which can differ slightly
        // from step itself.
        const double taken = static_cast<double>(r) - static_cast<double>(r - step);
        // For r = 100 the base is 64 and 36 / 6.283 truncates to 5, less one is 4. The jump gives
        // about 74.87 and the plain step below about 68.58, still in the same range.
        const long steps = static_cast<long>((static_cast<double>(r) - base) / taken) - 1;
        if (steps > 0) r = static_cast<float>(static_cast<double>(r) - static_cast<double>(steps) * taken);
        r -= step;
    }
    return r;
}

// Brings r into the closed range lo to hi; both ends are left as they are. After step_down the
// magnitude is below 32, so at most five more steps follow.
float normalize_loop(float r) {
    const float lo = std::bit_cast<float>(0xC0490FDAu);
    const float hi = std::bit_cast<float>(0x40490FDAu);
    const float step = std::bit_cast<float>(0x40C90FDAu);
    // A step rounds alike upward and downward, so a negative value is the
    // positive one's mirror.
    r = r < 0.0f ? -step_down(-r, step) : step_down(r, step);
    while (r < lo) r += step;
    while (r > hi) r -= step;
    return r;
}

}  // namespace

int zuGetSceVersion() { return SCE_VERSION; }

void ClearFrameBuffer(u_int flag) {
    if (!(flag & ZU_INIT_CLEAR_VRAM)) return;
    short omode = (flag & ZU_INIT_CLEAR_PAL) ? SCE_GS_PAL : SCE_GS_NTSC;
    sceGsResetGraph(0, SCE_GS_INTERLACE, omode, SCE_GS_FRAME);
    sceGsDBuff db;
    // Each 512 by 512 target at 32 bits takes 1 MB, or 128 pages. The two targets cover 256 pages,
    // and the second pass after the move covers the other 256 of the 4 MB.
    sceGsSetDefDBuff(&db, SCE_GS_PSMCT32, 512, 512, 1, SCE_GS_PSMZ24, 1);
    clear_vram_half(&db);
    move_up_256_pages(&db.draw0);
    move_up_256_pages(&db.draw1);
    clear_vram_half(&db);
}

// With ZU_INIT_REBOOT_IOP, iopconf[0] is the image and module_n counts it too, so five entries
// load four modules. Without that flag, the first entry is loaded as a module like the others.
int zuInitSystem(zuInitSystemData* data) {
    int media = (data->flag & ZU_INIT_DVD) ? MEDIA_DVD : MEDIA_CD;
    sceSifInitRpc(0);
    zuSceCdInitMmode(0, media);
    char** table = data->iopconf;
    int n = data->module_n;
    if (data->flag & ZU_INIT_REBOOT_IOP) {
        while (!sceSifRebootIop(table[0])) {
        }
        while (!sceSifSyncIop()) {
        }
        ClearFrameBuffer(data->flag);
        table++;
        n--;
        // The reboot wiped the IOP's side of the link, so RPC, heap, loader, disc and file
        // services are set up again before a module is loaded.
        sceSifInitRpc(0);
        sceSifInitIopHeap();
        sceSifLoadFileReset();
        zuSceCdInitMmode(0, media);
        sceFsReset();
    } else {
        ClearFrameBuffer(data->flag);
    }
    for (int i = 0; i < n; i++) {
        // A negative result is retried without limit, so start-up does not go on until the module
        // is in.
        while (sceSifLoadModule(table[i], 0, "") < 0) {
        }
    }
    zuHdSelectDeviceName(0);
    if (data->flag & ZU_INIT_TIMER0) EeTimerSetMode(0, 0x83);
    if (data->flag & ZU_INIT_TIMER1) EeTimerSetMode(1, 0x82);
    if (data->flag & ZU_INIT_VU0) sceDevVu0Reset();
    if (data->flag & ZU_INIT_VU1) sceDevVu1Reset();
    if (data->flag & ZU_INIT_GS_PATH) sceGsResetPath();
    if (data->flag & ZU_INIT_DMA) sceDmaReset(1);
    return zuGetSceVersion();
}

int zuCreateThread(void (*entry)(void*), void* stack, int stackSize, int initPriority, int) {
    ThreadParam param;
    // Fields not assigned below reach the kernel as zero. The fifth argument is not read.
    std::memset(&param, 0, sizeof param);
    param.entry = entry;
    param.stack = stack;
    param.stackSize = stackSize;
    param.initPriority = initPriority;
    return CreateThread(&param);
}

int zuStartThread(int id, void* arg) {
    StartThread(id, arg);
    return id;
}

int zuCreateStartThread(void (*entry)(void*), void* stack, int stackSize, int initPriority, int option,
                        void* arg) {
    int id = zuCreateThread(entry, stack, stackSize, initPriority, option);
    // A negative id means the thread was not created; it goes back to the caller unstarted.
    if (id >= 0) zuStartThread(id, arg);
    return id;
}

int zuGetThreadPriority() { return zuGetThreadIdPriority(GetThreadId()); }

int zuGetThreadIdPriority(int tid) {
    ThreadParam info;
    std::memset(&info, 0, sizeof info);
    ReferThreadStatus(tid, &info);
    return info.currentPriority;
}

int zuChangeThreadPriority(int priority) { return ChangeThreadPriority(GetThreadId(), priority); }

int zuTerminateDeleteThread(int thread_id) {
    // The kernel deletes only dormant threads, so termination has to come first.
    TerminateThread(thread_id);
    DeleteThread(thread_id);
    return thread_id;
}

int zuReferThreadStatus(int tid) {
    ThreadParam info;
    std::memset(&info, 0, sizeof info);
    ReferThreadStatus(tid, &info);
    return info.status;
}

// Returns null for a status that is not in the table, so callers must test before printing.
const char* zuThreadStatusString(int status) {
    for (size_t i = 0; i < sizeof status_values / sizeof status_values[0]; i++)
        if (status_values[i] == status) return status_names[i];
    return nullptr;
}

int zuCreateSema(int maxCount, int initCount, int) {
    SemaParam param;
    std::memset(&param, 0, sizeof param);
    param.maxCount = maxCount;
    param.initCount = initCount;
    return CreateSema(&param);
}

// Returns sid, not the kernel's result, as do the other one-call semaphore wrappers below.
int zuSignalSema(int sid) {
    SignalSema(sid);
    return sid;
}

int zuiSignalSema(int sid) {
    iSignalSema(sid);
    return sid;
}

int zuWaitSema(int sid) {
    WaitSema(sid);
    return sid;
}

int zuDeleteSema(int sid) {
    DeleteSema(sid);
    return sid;
}

// Drains the count by polling, so it does not block: a semaphore holding 3 ends at 0 and the
// result is 3.
int zuCancelSema(int sid) {
    int taken = 0;
    while (PollSema(sid) >= 0) taken++;
    return taken;
}

int zuCancelSemaWithReport(int sid) { return zuCancelSema(sid); }

void zuPrintThreadStatus() {}
void zuReferAllThread() {}
void zuiReferSema(int) {}
void zuiReferAllSema() {}
void zuReferSema(int) {}
void zuReferAllSema() {}

int zuRemoveDmacHandler(int channel, int hid) {
    int was_enabled = DisableDmac(channel);
    int result = RemoveDmacHandler(channel, hid);
    // Turned back on only when it was on before and the removal succeeded, so a channel that was
    // off stays off.
    if (result >= 0 && was_enabled == 1) EnableDmac(channel);
    return result;
}

int zuRemoveIntcHandler(int cause, int hid) {
    int was_enabled = DisableIntc(cause);
    int result = RemoveIntcHandler(cause, hid);
    if (result >= 0 && was_enabled == 1) EnableIntc(cause);
    return result;
}

// 1 sets up the start of the blank, 2 its end, and other values both. An edge already set up is
// left alone.
int zuWaitSyncVInit(int which) {
    if (which == 1) return init_edge(0);
    if (which == 2) return init_edge(1);
    int result = init_edge(0);
    if (result < 0) return result;
    return init_edge(1);
}

void zuWaitSyncVin() { wait_edge(0); }
void zuWaitSyncVout() { wait_edge(1); }

void zuWaitSyncVQuit() {
    for (int edge = 0; edge < 2; edge++) {
        // The handler goes before the semaphores are deleted, because it uses their ids on each
        // interrupt.
        if (zuWaitSyncV_hid[edge][1] >= 0) zuRemoveIntcHandler(zuWaitSyncV_hid[edge][0], zuWaitSyncV_hid[edge][1]);
        zuWaitSyncV_hid[edge][0] = zuWaitSyncV_hid[edge][1] = -1;
        zuWaitSyncV_init[edge] = 0;
    }
    delete_wait_semas();
}

// The lower bound is tested first and wins when the bounds are crossed: x = 5 with l = 10 and h =
// 3 gives 10.
int zuClampInt(int x, int l, int h) { return x < l ? l : x > h ? h : x; }
u_int zuClampUInt(u_int x, u_int l, u_int h) { return x < l ? l : x > h ? h : x; }
// NaN fails both comparisons and comes back unchanged.
float zuClampFloat(float x, float l, float h) { return x < l ? l : x > h ? h : x; }
int zuClampIntL(int x, int l) { return x < l ? l : x; }
int zuClampIntH(int x, int h) { return x > h ? h : x; }
u_int zuClampUIntL(u_int x, u_int l) { return x < l ? l : x; }
u_int zuClampUIntH(u_int x, u_int h) { return x > h ? h : x; }
float zuClampFloatL(float x, float l) { return x < l ? l : x; }
float zuClampFloatH(float x, float h) { return x > h ? h : x; }

float zuNormalizeRadian(float r) {
    // Infinities and NaN would never leave the loop. Above 2^27 a float's
    // spacing (16) is more than twice the step, so the step no longer changes
    // it: only there is the value reduced first; up to 2^27 the loop ends and
    // its rounding is kept.
    if (!std::isfinite(r)) return r;
    // The remainder keeps the sign of r and is smaller than one turn, so normalize_loop has at
    // most one step left.
    if (std::fabs(r) > 134217728.0f) r = std::fmod(r, std::bit_cast<float>(0x40C90FDAu));
    return normalize_loop(r);
}

int zuGsGetInterMode() { return sceGsGetGParam()->sceGsInterMode; }
int zuGsGetFFMode() { return sceGsGetGParam()->sceGsFFMode; }
int zuGsGetVersion() { return sceGsGetGParam()->sceGsVersion; }

// Derived from the horizontal magnification alone: a field of 3 gives 2560 / 4 = 640, and 4 gives
// 512.
int zuCrtcGetWidth(const zuDispEnv* disp) {
    int magh = static_cast<int>((disp->display >> 23) & 0xf);
    return 2560 / (magh + 1);
}

int zuCrtcGetHeight(const zuDispEnv* disp) {
    int h = static_cast<int>((disp->display >> 44) & 0x7ff) + 1;
    // An interlaced display in frame mode shows half the lines per field, rounded up: a field of
    // 447 means 448 lines and returns 224.
    if (zuGsGetInterMode() == SCE_GS_INTERLACE && zuGsGetFFMode() == SCE_GS_FRAME) h = (h + 1) / 2;
    return h;
}
