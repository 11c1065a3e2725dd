/*
 * Simulates the disc drive with one shared record that commands change and status calls report.
 * sceCdRead notes the request and schedules read_done, which later delivers the sectors or an
 * error; the other commands go through command and finish at once. Completions pass through
 * notify, which queues a reason and wakes the callback thread, so both sceCdInitEeCB and
 * sceCdCallback must have been called for a reason to be delivered. The CdHost calls set faults in
 * the same record, to be met by later drive calls.
 */
#include "platform/cdvd/libcdvd.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/cdvd/cd_disc.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_sdstr3.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_log.h"

namespace {

constexpr int kNoForce = -1;
constexpr int kStartsWithoutDisc = 16;

struct Drive {
    int media = SCECdDVD;
    int state = SCECdStatPause;
    int error = SCECdErNO;
    bool tray_open = false;

    // Scripted faults.
    int forced_status = kNoForce;
    // Positive values count down per status call, a negative one lasts until cleared, and 0 means
    // no forcing.
    int forced_status_calls = 0;
    int forced_type = kNoForce;
    int not_ready_calls = 0;
    std::deque<int> read_errors;
    int refuse = 0;
    int break_result = 1;
    int read_latency = 0;

    // The read in flight; completions of an earlier generation are stale.
    bool reading = false;
    unsigned int read_lsn = 0;
    unsigned int read_count = 0;
    void* read_buf = nullptr;
    unsigned int generation = 0;

    // Completion callback and its thread.
    void (*callback)(int) = nullptr;
    int cb_thread = -1;
    std::deque<int> cb_reasons;

    int starts_without_disc = 0;
    int counts[CD_CALL_N] = {};
    void (*observer)(CdHostCall) = nullptr;
    std::vector<std::string> log;
};

Drive drive;

void count(CdHostCall call) {
    drive.counts[call]++;
    if (drive.observer) drive.observer(call);
}

bool has_disc() {
    CdDiscRefresh();
    return !drive.tray_open && CdDiscMounted();
}

// Length of one vertical blank period in the units of EeClockNow; the non-PAL value is 16683333
// after integer division.
int64_t blank_period() { return EeClockIsPal() ? 20000000 : 50050000 / 3; }

void notify(int reason) {
    if (!drive.callback || drive.cb_thread < 0) return;
    // Queued before the wake-up, so the thread finds the reason when it runs. Interrupt context
    // needs the i form of the kernel call.
    drive.cb_reasons.push_back(reason);
    if (EeInInterrupt()) iWakeupThread(drive.cb_thread);
    else WakeupThread(drive.cb_thread);
}

void read_done(void* data) {
    unsigned int generation = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(data));
    // Drops the event of a read that was cancelled. If read 5 is broken off, the generation
    // becomes 6 and a new read gets 7; the late event of 5 then finds reading true, but must not
    // complete read 7.
    if (!drive.reading || generation != drive.generation) return;
    drive.reading = false;
    drive.state = SCECdStatPause;
    // A scripted error comes before the disc check and leaves the read buffer untouched; each
    // completed read uses up one entry.
    if (!drive.read_errors.empty()) {
        drive.error = drive.read_errors.front();
        drive.read_errors.pop_front();
    } else if (!has_disc()) {
        drive.error = SCECdErTRMOPN;
    } else {
        drive.error = CdDiscRead(drive.read_lsn, drive.read_count, drive.read_buf) ? SCECdErNO : SCECdErREAD;
    }
    notify(SCECdFuncRead);
}

// A command other than a read: refused while the tray is open, no disc is in
// or another command runs; otherwise done at once.
int command(CdHostCall call, int reason, int state) {
    // Counted and shown to the observer even if the command is then refused. A refusal leaves
    // state and error as they were.
    count(call);
    if (drive.refuse > 0) {
        drive.refuse--;
        return 0;
    }
    if (drive.reading || !has_disc()) return 0;
    drive.state = state;
    drive.error = SCECdErNO;
    notify(reason);
    return 1;
}

// Nobody can put a disc into the host's drive. A system that keeps starting
// the drive again while it holds none is waiting for a disc that cannot come.
void count_start_without_disc() {
    CdDiscRefresh();
    if (CdDiscMounted()) return;
    // The count covers all starts without a disc since the drive reset and is not cleared when a
    // disc appears: fifteen return, the sixteenth halts.
    if (++drive.starts_without_disc < kStartsWithoutDisc) return;
    const std::string& dir = CdHostDiscDir();
    if (dir.empty()) EeHalt("disc drive: no disc (no disc directory was given)");
    EeHalt("disc drive: no disc (disc directory '%s' cannot be read)", dir.c_str());
}

void callback_thread(void*) {
    for (;;) {
        SleepThread();
        // Several reasons can gather before the thread runs, so one wake-up empties the whole
        // queue. Each is removed before its callback, which may itself start commands that add
        // more.
        while (!drive.cb_reasons.empty()) {
            int reason = drive.cb_reasons.front();
            drive.cb_reasons.pop_front();
            if (drive.callback) drive.callback(reason);
        }
    }
}

}  // namespace

int sceCdInit(int mode) {
    if (mode == SCECdEXIT) {
        if (drive.cb_thread >= 0) {
            TerminateThread(drive.cb_thread);
            DeleteThread(drive.cb_thread);
            drive.cb_thread = -1;
        }
        // A read in flight is not cancelled here. It still completes and sets the drive's state,
        // but notify drops its reason because no callback is set.
        drive.callback = nullptr;
        return 1;
    }
    count_start_without_disc();
    CdSdStr3Install();
    return 1;
}

int sceCdMmode(int media) {
    drive.media = media;
    return 1;
}

int sceCdDiskReady(int mode) {
    count(CD_CALL_DISKREADY);
    // Taken before the count goes down, so a forced count of 1 makes exactly one call answer not
    // ready.
    bool busy = drive.tray_open || drive.not_ready_calls > 0;
    if (drive.not_ready_calls > 0) drive.not_ready_calls--;
    if (!busy) return SCECdComplete;
    // The waiting form takes time on a real drive; let the clock move.
    if (mode == 0 && !EeInInterrupt()) EeSpin();
    return SCECdNotReady;
}

int sceCdGetDiskType() {
    count(CD_CALL_DISKTYPE);
    if (drive.forced_type != kNoForce) return drive.forced_type;
    return has_disc() ? SCECdPS2DVD : SCECdNODISC;
}

int sceCdStatus() {
    count(CD_CALL_STATUS);
    if (drive.forced_status != kNoForce && drive.forced_status_calls != 0) {
        if (drive.forced_status_calls > 0) drive.forced_status_calls--;
        return drive.forced_status;
    }
    // Must come before the disc test: has_disc is false with the tray open, and the answer would
    // be stopped instead of open.
    if (drive.tray_open) return SCECdStatShellOpen;
    if (!has_disc()) return SCECdStatStop;
    return drive.reading ? SCECdStatRead : drive.state;
}

int sceCdGetError() { return drive.error; }

int sceCdGetToc(unsigned char* toc) {
    if (!has_disc()) return 0;
    if (toc) std::memset(toc, 0, 1024);
    return 1;
}

int sceCdPause() { return command(CD_CALL_PAUSE, SCECdFuncPause, SCECdStatPause); }
int sceCdStandby() { return command(CD_CALL_STANDBY, SCECdFuncStandby, SCECdStatPause); }
int sceCdStop() { return command(CD_CALL_STOP, SCECdFuncStop, SCECdStatStop); }

int sceCdSeek(unsigned int lsn) {
    int r = command(CD_CALL_SEEK, SCECdFuncSeek, SCECdStatPause);
    // Only accepted seeks are logged, whereas the call count includes refused ones.
    if (r) CdHostLogAdd("seek " + std::to_string(lsn));
    return r;
}

int sceCdBreak() {
    count(CD_CALL_BREAK);
    CdHostLogAdd("break");
    int r = drive.break_result;
    // Only an answer of 1 cancels the read; with another scripted result the read goes on. Raising
    // the generation makes the event already scheduled stale.
    if (r == 1 && drive.reading) {
        drive.reading = false;
        drive.generation++;
        drive.error = SCECdErABRT;
        drive.state = SCECdStatPause;
        notify(SCECdFuncBreak);
    }
    return r;
}

int sceCdRead(unsigned int lsn, unsigned int sectors, void* buf, sceCdRMode*) {
    count(CD_CALL_READ);
    if (drive.refuse > 0) {
        drive.refuse--;
        return 0;
    }
    // A null buffer is accepted only for a read of 0 sectors. A second read is refused, not
    // queued, since the record holds just one.
    if (drive.reading || !has_disc() || (sectors > 0 && !buf)) return 0;
    CdHostLogAdd("read " + std::to_string(lsn) + " " + std::to_string(sectors));
    drive.reading = true;
    drive.read_lsn = lsn;
    drive.read_count = sectors;
    drive.read_buf = buf;
    drive.error = SCECdErNO;
    drive.generation++;
    // With latency 0 the event is due at once, yet the data still wait for the kernel to run it.
    // Latency 2 on PAL adds 40000000.
    int64_t when = EeClockNow() + drive.read_latency * blank_period();
    EeScheduleEvent(when, read_done, reinterpret_cast<void*>(static_cast<uintptr_t>(drive.generation)));
    return 1;
}

int sceCdSync(int mode) {
    if (mode == 0)
        while (drive.reading) EeSpin();
    return drive.reading ? 1 : 0;
}

int sceCdSearchFile(sceCdlFILE* file, const char* name) {
    count(CD_CALL_SEARCH);
    CdHostLogAdd(std::string("search ") + (name ? name : "(null)"));
    if (!file || !has_disc()) return 0;
    const CdDiscFile* f = CdDiscFind(name);
    if (!f) return 0;
    std::memset(file, 0, sizeof *file);
    file->lsn = f->lsn;
    // The field has 32 bits, so a larger size is held at the maximum instead of wrapping to a
    // small number.
    file->size = f->size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(f->size);
    // Takes the part after the last backslash; a name without one is used whole, as npos + 1 is 0.
    // The 16-byte field cuts longer results: "FILEDATA.BIN;1" has 14 characters and fits.
    const char* base = f->name.c_str() + f->name.rfind('\\') + 1;
    std::snprintf(file->name, sizeof file->name, "%s;1", base);
    return 1;
}

int sceCdInitEeCB(int priority, void*, int) {
    // There is one callback thread at most; a further call returns its id and ignores the new
    // priority.
    if (drive.cb_thread >= 0) return drive.cb_thread;
    ThreadParam param;
    std::memset(&param, 0, sizeof param);
    param.entry = callback_thread;
    param.initPriority = priority;
    int id = CreateThread(&param);
    if (id < 0) return id;
    drive.cb_thread = id;
    StartThread(id, nullptr);
    return id;
}

void* sceCdCallback(void (*func)(int)) {
    void (*old)(int) = drive.callback;
    drive.callback = func;
    // The previous function is returned so that the caller can put it back.
    return reinterpret_cast<void*>(old);
}

void CdHostDriveReset() {
    drive = Drive{};
    CdDiscRefresh();
}

void CdHostSetTrayOpen(bool open) {
    drive.tray_open = open;
    // Ends the read without calling notify, unlike sceCdBreak: the program learns of it from
    // sceCdSync and sceCdGetError.
    if (open && drive.reading) {
        drive.reading = false;
        drive.generation++;
        drive.error = SCECdErTRMOPN;
    }
}

void CdHostForceStatus(int status, int calls) {
    // A negative status clears the call count too, so the drive's own status shows again at once.
    drive.forced_status = status < 0 ? kNoForce : status;
    drive.forced_status_calls = status < 0 ? 0 : calls;
}

void CdHostForceDiskType(int type) { drive.forced_type = type < 0 ? kNoForce : type; }
void CdHostForceNotReady(int calls) { drive.not_ready_calls = calls > 0 ? calls : 0; }

void CdHostQueueReadErrors(int error, int count) {
    // Entries add to those already queued and are used in order; a read that is broken off uses
    // none.
    for (int i = 0; i < count; i++) drive.read_errors.push_back(error);
}

void CdHostRefuseCommands(int count) { drive.refuse = count > 0 ? count : 0; }
void CdHostSetBreakResult(int result) { drive.break_result = result; }
void CdHostSetReadLatency(int blanks) { drive.read_latency = blanks > 0 ? blanks : 0; }
int CdHostCallCount(CdHostCall call) { return call >= 0 && call < CD_CALL_N ? drive.counts[call] : 0; }
void CdHostSetObserver(void (*observer)(CdHostCall)) { drive.observer = observer; }
const std::vector<std::string>& CdHostLog() { return drive.log; }
void CdHostLogClear() { drive.log.clear(); }
void CdHostLogAdd(const std::string& entry) { EeLogAppend(drive.log, entry); }
