/*
 * Starts the disc drive, the vertical-blank-end tick and the job thread, and keeps the one
 * environment they share. zuCdInit2 prepares the file tables and hands default_environ to
 * zuCdServerInit, which brings the drive to rest, clears env, creates the semaphores and only then
 * installs the tick and starts the thread. From then on a waiting thread sleeps one tick at a time
 * in zuCdPleaseSignalMe, while the accessors read and change env directly, without a lock.
 * zuCdServerQuit takes the pieces down again, the thread and the handler before the semaphores
 * they use.
 */
#include "zu/cd/zu_cd_server.h"

#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_sync.h"
#include "zu/cd/libstr3.h"
#include "zu/cd/zu_cd_exec.h"
#include "zu/cd/zu_cd_job.h"
#include "zu/cd/zu_filesect.h"
#include "zu/cd/zu_hd.h"
#include "zu/sys/zu_system.h"

namespace {

// Ticks between two questions to the drive's clock: about 0.37 s at 60 fields a second.
constexpr int RTC_TICKS = 22;
constexpr int QUIET_WAIT_VSYNCS = 3600;
constexpr int JOB_THREAD_STACK = 16 * 1024;
constexpr int CALLBACK_THREAD_STACK = 4 * 1024;

char default_host_prefix[] = "";
char default_iso_prefix[] = "\\";

// Mask 7 is 1 + 2 + 4, the three PS2 media; then endless retries, 2048-byte sectors, access by
// name and the development host. zuCdInit2 overwrites the mask before each start.
zuCdEnviron default_environ = {7, 0, 0, 2, 1, default_host_prefix, default_iso_prefix};

zuCdEnv env;

// Stacks the console threads ran on; the host gives its threads their own.
alignas(16) u_char job_thread_stack[JOB_THREAD_STACK];
alignas(16) u_char callback_thread_stack[CALLBACK_THREAD_STACK];
alignas(64) u_char toc_buffer[4096];

const char* const error_names[] = {"SCECdErFAIL", "SCECdErNO", "SCECdErEOM", "SCECdErTRMOPN",
                                   "SCECdErREAD", "SCECdErCUD", "SCECdErNORDY", "SCECdErABRT"};
const int error_values[] = {SCECdErFAIL, SCECdErNO, SCECdErEOM, SCECdErTRMOPN,
                            SCECdErREAD, SCECdErCUD, SCECdErNORDY, SCECdErABRT};

const char* const media_names[] = {"SCECdIllgalMedia", "SCECdPS2DVD", "SCECdPS2CD", "SCECdPS2CDDA",
                                   "SCECdPSCD",        "SCECdPSCDDA", "SCECdDVDV",  "SCECdCDDA",
                                   "SCECdDETCT",       "SCECdNODISC", "SCECdUNKNOWN"};
const int media_values[] = {SCECdIllgalMedia, SCECdPS2DVD, SCECdPS2CD, SCECdPS2CDDA, SCECdPSCD, SCECdPSCDDA,
                            SCECdDVDV,        SCECdCDDA,   SCECdDETCT, SCECdNODISC,  SCECdUNKNOWN};

const char* const status_names[] = {"ZU_CD_OK_DISC", "ZU_CD_DETECTING_DISC", "ZU_CD_NO_DISC", "ZU_CD_ILLEGAL_DISC"};

int media_bit(int type) {
    switch (type) {
    case SCECdPS2DVD: return ZU_CD_MEDIA_PS2DVD;
    case SCECdPS2CD: return ZU_CD_MEDIA_PS2CD;
    case SCECdPS2CDDA: return ZU_CD_MEDIA_PS2CDDA;
    case SCECdPSCD: return ZU_CD_MEDIA_PSCD;
    case SCECdPSCDDA: return ZU_CD_MEDIA_PSCDDA;
    case SCECdDVDV: return ZU_CD_MEDIA_DVDV;
    case SCECdCDDA: return ZU_CD_MEDIA_CDDA;
    default: return 0;
    }
}

// Runs at every vertical-blank end: completes the tick handshake, counts the
// clock's wait down and lets the stream reader take its step. It returns 0 so
// that handlers installed after it still run.
int tick_handler(int) {
    // Polls, since an interrupt handler must not sleep, and wakes only when a thread has asked;
    // otherwise a stale wake would let the next zuCdPleaseSignalMe return without waiting.
    if (iPollSema(env.server_semaphore_id[0]) >= 0) iSignalSema(env.server_semaphore_id[1]);
    if (env.rtc_300ms_counter) env.rtc_300ms_counter--;
    SdStriVsync();
    return 0;
}

// Two decimal digits packed in a byte: 0x59 gives 5 * 10 + 9 = 59.
int bcd(u_char v) { return (v >> 4) * 10 + (v & 0x0f); }

void delete_sema(int& id) {
    if (id > 0) DeleteSema(id);
    id = -1;
}

}  // namespace

// A CD allows 2 | 4 = 6, a DVD 1; any other value, such as the -1 from zuCdInit, allows all three
// PS2 media.
int zuCdMediaMask(int media) {
    if (media == SCECdCD) return ZU_CD_MEDIA_PS2CD | ZU_CD_MEDIA_PS2CDDA;
    if (media == SCECdDVD) return ZU_CD_MEDIA_PS2DVD;
    return 7;
}

void zuCdInit2(int diskless, int media) {
    zuHdInit();
    zuCdFileInit();
    zuCdFileSectInit();
    default_environ.media_type = zuCdMediaMask(media);
    zuCdServerInit(&default_environ, diskless, media);
}

void zuCdInit() { zuCdInit2(0, -1); }
void zuCdLessInit() { zuCdInit2(1, -1); }

// The server goes first: its tick handler calls SdStriVsync and must be removed before the stream
// reader shuts down.
void zuCdQuit() {
    zuCdServerQuit();
    SdStrCdQuit();
    zuHdQuit();
}

int zuCdMmode(int media) {
    int r;
    while ((r = sceCdMmode(media)) != 1) sceGsSyncV(0);
    return r;
}

// Any failed step starts over from sceCdInit, without limit. With diskless set, the ready, pause
// and contents-table calls are still made, but their failure is ignored.
void zuCdVeryInit(int diskless, int media) {
    for (;;) {
        while (sceCdInit(SCECdINIT) != 1) sceGsSyncV(0);
        zuCdMmode(media);
        if (sceCdDiskReady(0) != SCECdComplete && !diskless) continue;
        if (sceCdPause() != 1 && !diskless) continue;
        if (!diskless) SdStrCdSync(0);
        if (sceCdGetToc(toc_buffer) != 1 && !diskless) continue;
        if (!diskless) SdStrCdSync(0);
        // The drive must be stopped, spinning or paused before the stream reader starts. A break
        // leaves waited below the limit, so equality afterwards means the drive stayed busy
        // throughout.
        int waited = 0;
        for (; waited < QUIET_WAIT_VSYNCS; waited++) {
            int s = sceCdStatus();
            if (s == SCECdStatStop || s == SCECdStatSpin || s == SCECdStatPause) break;
            sceGsSyncV(0);
        }
        if (waited == QUIET_WAIT_VSYNCS) continue;
        SdStrCdInit();
        return;
    }
}

void zuCdServerInit(const zuCdEnviron* environ, int diskless, int media) {
    int priority = zuGetThreadPriority();
    zuCdVeryInit(diskless, media);
    // Lower numbers run first on the EE: with a caller at 10 the callback thread gets 8 and the
    // job thread 9, so both preempt the caller.
    sceCdInitEeCB(priority - 2, callback_thread_stack, CALLBACK_THREAD_STACK);
    sceCdCallback(nullptr);

    // Also forgets the packed data file and any name paths, so zuCdRegisterFile and
    // zuCdSetNamePath belong after start-up.
    std::memset(&env, 0, sizeof env);
    env.media_type = 0;
    env.media_status = ZU_CD_DETECTING_DISC;
    env.request_media_type = environ->media_type;
    env.retry_mode = environ->retry_mode;
    env.datapattern = environ->datapattern;
    env.access_mode = environ->access_mode;
    env.device = environ->access_device;
    env.host_prefix = environ->host_prefix;
    env.iso_prefix = environ->iso_prefix;
    env.server_priority = priority;

    env.server_semaphore_id[0] = zuCreateSema(1, 0, 0);
    env.server_semaphore_id[1] = zuCreateSema(1, 0, 0);
    env.block_semaphore_id = zuCreateSema(1, 0, 0);
    env.cmd_buf_semaphore_id = zuCreateSema(1, 1, 0);
    // The handler polls the handshake semaphores from its first tick, so they must exist by now.
    env.server_handler_id = AddIntcHandler(INTC_VBLANK_E, tick_handler, 0);
    EnableIntc(INTC_VBLANK_E);

    zuCdJobInit();
    zuCdExecInit();
    env.job_sync_semaphore_id = zuCreateSema(ZU_CD_JOB_N, 0, 0);
    env.job_end_semaphore_id = zuCreateSema(ZU_CD_JOB_N, 0, 0);
    env.job_exec_thread_id =
        zuCreateStartThread(zuCdJobThread, job_thread_stack, JOB_THREAD_STACK, priority - 1, 0, nullptr);
}

void zuCdServerQuit() {
    if (env.job_exec_thread_id > 0) zuTerminateDeleteThread(env.job_exec_thread_id);
    env.job_exec_thread_id = 0;
    delete_sema(env.job_sync_semaphore_id);
    delete_sema(env.job_end_semaphore_id);
    if (env.server_handler_id > 0) zuRemoveIntcHandler(INTC_VBLANK_E, env.server_handler_id);
    env.server_handler_id = 0;
    delete_sema(env.server_semaphore_id[0]);
    delete_sema(env.server_semaphore_id[1]);
    delete_sema(env.block_semaphore_id);
    delete_sema(env.cmd_buf_semaphore_id);
}

int zuSceCdInitMmode(int init_mode, int media) {
    int r = sceCdInit(init_mode);
    if (r == 1) {
        r = sceCdMmode(media);
        default_environ.media_type = zuCdMediaMask(media);
        env.request_media_type = zuCdMediaMask(media);
    }
    return r;
}

int zuCdRetryMode() { return env.retry_mode; }
int zuCdSetRetryMode(int mode) {
    int old = env.retry_mode;
    env.retry_mode = mode;
    return old;
}
int zuCdAccessMode() { return env.access_mode; }
int zuCdSetAccessMode(int mode) {
    int old = env.access_mode;
    env.access_mode = mode;
    return old;
}
int zuCdAccessDevice() { return env.device; }
int zuCdSetAccessDevice(int device) {
    int old = env.device;
    env.device = device;
    return old;
}
int zuCdPriorityHost() { return env.priority_host == 1; }
int zuCdSetPriorityHost(int on) {
    int old = env.priority_host;
    env.priority_host = on;
    return old;
}
int zuCdDataPattern() { return env.datapattern; }
int zuCdSectorSize(int datapattern) {
    if (datapattern == SCECdSecS2328) return 2328;
    if (datapattern == SCECdSecS2340) return 2340;
    return 2048;
}
int zuCdThenHd(int sw) {
    int old = env.cd_then_hd;
    env.cd_then_hd = sw > 0;
    return old;
}
int zuCdGetMediaType() { return env.media_type; }
int zuCdGetMediaStatus() { return env.media_status; }
int zuCdStatusErrorCount() { return env.error_count; }
u_char* zuCdRegisterName() { return env.register_name; }
int zuCdRegisterOffset() { return env.register_offset; }
int zuCdStartJobSema() { return env.job_sync_semaphore_id; }
int zuCdEndJobSema() { return env.job_end_semaphore_id; }
void zuCdServers() {}
int zuCdServerReady() { return 1; }
const char* zuCdResultString(int) { return ""; }

// Keeps the pointers, not copies, so the texts must outlive their use; null brings the default
// prefix back.
void zuCdSetNamePath(char* host_path, char* iso_path) {
    env.host_prefix = host_path;
    env.iso_prefix = iso_path;
}
const char* zuCdHostPath() { return env.host_prefix ? env.host_prefix : default_host_prefix; }
const char* zuCdIsoPath() { return env.iso_prefix ? env.iso_prefix : default_iso_prefix; }

// Sector -1 means search the disc by name. A failed conversion or search stores 0, which
// zuCdPackedFileRegistered reads as not registered. The name is kept by pointer and must stay
// valid.
int zuCdRegisterFileDirect(const char* name, int sector) {
    if (sector == -1) {
        sceCdlFILE found;
        const char* iso = zuCdConvertIso9660Static(name, 0);
        sector = iso && sceCdSearchFile(&found, iso) ? static_cast<int>(found.lsn) : 0;
    }
    env.register_name = reinterpret_cast<u_char*>(const_cast<char*>(name));
    env.register_offset = sector;
    return sector;
}

// The sector comes from the record itself or, for a name, from the registered sector table; only
// when there is no such record is the disc searched.
int zuCdRegisterFile(ZU_FILE_DT file) {
    // A number or no reference has no text to register by.
    int kind = zuCdFileKind(file);
    if (kind != ZU_FILE_KIND_SECT && kind != ZU_FILE_KIND_NAME) return 0;
    const char* name = zuCdFileGetNameStringAddress(file);
    if (const zuCdFileSect* sect = zuCdFileGetSectAddress(file))
        return zuCdRegisterFileDirect(name, static_cast<int>(sect->sector));
    return zuCdRegisterFileDirect(name, -1);
}

int zuCdPackedFileRegistered() { return env.register_name != nullptr && env.register_offset != 0; }

// A good read returns 1 and loads the counter with 22; until 22 ticks have passed, calls return 0
// and repeat the stored time. A failed read returns the drive's code, also with the stored time,
// and leaves the counter at 0 so that the next call asks again. A return of 0 therefore need not
// mean a bad time.
int zuCdReadClock(sceCdCLOCK* rtc) {
    bool running = env.rtc_300ms_counter != 0;
    int r = 0;
    if (!running) {
        r = sceCdReadClock(rtc);
        if (r == 1) {
            env.rtc_300ms_counter = RTC_TICKS;
            env.rtc_buffer = *rtc;
            return r;
        }
    }
    *rtc = env.rtc_buffer;
    return running ? 0 : r;
}

int zuCdReadClockDec(sceCdCLOCK* dec) {
    sceCdCLOCK clock;
    std::memset(&clock, 0, sizeof clock);
    int r = zuCdReadClock(&clock);
    dec->stat = clock.stat;
    dec->second = static_cast<u_char>(bcd(clock.second));
    dec->minute = static_cast<u_char>(bcd(clock.minute));
    dec->hour = static_cast<u_char>(bcd(clock.hour));
    dec->day = static_cast<u_char>(bcd(clock.day));
    dec->month = static_cast<u_char>(bcd(clock.month));
    dec->year = static_cast<u_char>(bcd(clock.year));
    return r;
}

const char* zuCdGetErrorString(int error) {
    for (size_t i = 0; i < sizeof error_values / sizeof error_values[0]; i++)
        if (error_values[i] == error) return error_names[i];
    return "undefined";
}

const char* zuCdMediaTypeString(int type) {
    for (size_t i = 0; i < sizeof media_values / sizeof media_values[0]; i++)
        if (media_values[i] == type) return media_names[i];
    return "undef";
}

const char* zuCdMediaStatusString(int status) {
    return status >= 0 && status < 4 ? status_names[status] : "undef";
}

zuCdEnv* zuCdEnvAddress() { return &env; }

// Sleeps until the next tick: the first semaphore asks, tick_handler takes it and signals the
// second. Needs the handler installed.
void zuCdPleaseSignalMe() {
    SignalSema(env.server_semaphore_id[0]);
    WaitSema(env.server_semaphore_id[1]);
}

// The host counts as an accepted disc of type 0. For the drive, env.media_type keeps the raw type,
// while the test uses its mask bit: a PS2 DVD has bit 1, and 1 & 6 against a CD-only mask is 0, so
// it is illegal. Types the chain does not name count as no disc.
int zuCdDiskType(int device) {
    if (device == 1) {
        env.media_type = 0;
        env.media_status = ZU_CD_OK_DISC;
        return ZU_CD_OK_DISC;
    }
    int type = sceCdGetDiskType();
    int status;
    if (int bit = media_bit(type)) status = (bit & env.request_media_type) ? ZU_CD_OK_DISC : ZU_CD_ILLEGAL_DISC;
    else if (type == SCECdDETCT) status = ZU_CD_DETECTING_DISC;
    else if (type == SCECdUNKNOWN || type == SCECdIllgalMedia) status = ZU_CD_ILLEGAL_DISC;
    else status = ZU_CD_NO_DISC;
    env.media_type = type;
    env.media_status = status;
    return status;
}
