/*
 * Executes the queued jobs one after another on the job thread. zuCdJobThread picks up the first
 * job, run() chooses a handler by its function number, and the handler fills the single static
 * command cmd before execute() or host_read() works from it. On the disc path execute() repeats
 * attempt(), which checks tray, medium and drive in that order before issue() sends the command.
 * Outcomes pass upwards as ZU_CD_OUT_* values and become a result status only at the end. cmd
 * serves one job at a time under cmd_buf_semaphore_id and is wiped after each.
 */
#include "zu/cd/zu_cd_exec.h"

#include <climits>
#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "zu/cd/libstr3.h"
#include "zu/cd/zu_cd_server.h"
#include "zu/cd/zu_hd.h"
#include "zu/libc/zu_missing.h"

namespace {

constexpr int RETRY_BUDGET = 5;       // retries after the first attempt in retry mode 1
constexpr int STATUS_TRIES = 60;
constexpr int NOT_READY_BREAK = 31;   // from this not-ready result of one execution on, break the drive
constexpr int ACCEPT_TRIES = 5;
constexpr int REISSUES = 5;

zuCdCommand cmd;

zuCdEnv& env() { return *zuCdEnvAddress(); }

void result_device(int device) {
    if (cmd.result) cmd.result->access_device = device;
}

int command_function(int func_no) {
    // All three parts are sectors: a file at 100 in a packed data file that starts at 5000, read
    // from its sector 3, gives 5103.
    int position = cmd.sect + cmd.offset + cmd.user_offset;
    switch (func_no) {
    case ZU_CD_CMD_READ: {
        int sectors = cmd.user_size ? cmd.user_size : cmd.size;
        if (cmd.result) {
            cmd.result->u.read.ptr.set(cmd.readp);
            cmd.result->u.read.position = position;
            cmd.result->u.read.size = sectors * ZU_CD_SECTOR;
            cmd.result->access_device = 0;
        }
        // SdStrCdRead returns 0 while an earlier read is still pending; issue() counts that as a
        // refusal and tries again.
        return SdStrCdRead(position, sectors, cmd.readp);
    }
    case ZU_CD_CMD_SEEK:
        if (cmd.result) cmd.result->u.seek.position = position;
        result_device(0);
        return sceCdSeek(static_cast<u_int>(position));
    case ZU_CD_CMD_STANDBY:
        result_device(0);
        return sceCdStandby();
    case ZU_CD_CMD_STOP:
        result_device(0);
        return sceCdStop();
    case ZU_CD_CMD_PAUSE:
        result_device(0);
        return sceCdPause();
    default:
        return 0;
    }
}

// Offers the command up to five times until it is accepted, then sorts the drive's error. A retry
// class sends the command again at most five times, so six accepted commands in a row with such an
// error end as ZU_CD_OUT_ERROR.
int issue(int func_no) {
    int reissues = 0;
    int error_retry = 0;
    for (;;) {
        int tries = 0;
        for (; tries < ACCEPT_TRIES; tries++) {
            if (command_function(func_no) == 1) break;
            zuCdPleaseSignalMe();
        }
        if (tries == ACCEPT_TRIES) error_retry = ACCEPT_TRIES;
        int cls = zuCdErrorClass(sceCdGetError());
        if (error_retry >= ACCEPT_TRIES) return ZU_CD_OUT_ERROR;
        if (cls == ZU_CD_OUT_RETRY) {
            if (reissues < REISSUES) {
                reissues++;
                continue;
            }
            return ZU_CD_OUT_ERROR;
        }
        return cls;
    }
}

// One attempt of an execution on the disc.
int attempt(int func_no, int& not_ready, int& budget, int initial, bool& final) {
    if (sceCdStatus() == SCECdStatShellOpen) return ZU_CD_OUT_TRAY_OPEN;

    // The medium: wait until the drive is ready, then the disc must be accepted.
    for (;;) {
        // This wait has no limit: it goes on while the drive is not ready or the disc is still
        // being detected. Every other status except an accepted disc ends the attempt as
        // ZU_CD_OUT_NO_DISC.
        if (sceCdDiskReady(1) == SCECdComplete) {
            int status = zuCdDiskType(0);
            if (status == ZU_CD_OK_DISC) break;
            if (status != ZU_CD_DETECTING_DISC) return ZU_CD_OUT_NO_DISC;
        }
        zuCdPleaseSignalMe();
    }

    // The drive.
    int ready = 0;
    // ready is both flag and outcome: 0 keeps polling, an open tray stops it at once, and 0 left
    // over after the last try becomes ZU_CD_OUT_ERROR below.
    for (int tries = 0; tries < STATUS_TRIES && !ready; tries++) {
        int status = sceCdStatus();
        if (status == SCECdStatShellOpen) {
            ready = ZU_CD_OUT_TRAY_OPEN;
        } else if ((status == SCECdStatStop || status == SCECdStatSpin || status == SCECdStatRead ||
                    status == SCECdStatPause) &&
                   sceCdDiskReady(1) == SCECdComplete) {
            ready = ZU_CD_OUT_DONE;
        } else {
            zuCdPleaseSignalMe();
        }
    }
    if (ready != ZU_CD_OUT_DONE) {
        int outcome = ready ? ready : ZU_CD_OUT_ERROR;
        not_ready++;
        // A drive that is not ready does not use up the retries: a budget down to 2 goes back to
        // 5, and execute() then takes one off. An initial 0 stays 0 and still ends the loop.
        budget = initial;
        // The count returns to 0 only if the break is accepted; otherwise the next not-ready
        // attempt tries to break again. The syncs let the stream reader finish its request before
        // and after the pause.
        if (not_ready >= NOT_READY_BREAK && sceCdBreak() == 1) {
            SdStrCdSync(0);
            sceCdPause();
            SdStrCdSync(0);
            not_ready = 0;
        }
        return outcome;
    }

    // Name mode takes position and length from the disc's own directory. The sector found is
    // absolute, so offset drops to 0, and the byte size is rounded up: one byte more than a sector
    // gives 2.
    if (cmd.access_mode == 2 && cmd.name) {
        sceCdlFILE* found = &cmd.cdlFILE;
        const char* iso = zuCdConvertIso9660Static(cmd.name, 0);
        if (!iso || !sceCdSearchFile(found, iso)) {
            zuMissing("file %s", cmd.name);
            // Another attempt would look up the same name on the same disc, so this ends execute()
            // whatever budget is left.
            final = true;
            return ZU_CD_OUT_NOT_FOUND;
        }
        cmd.sect = static_cast<int>(found->lsn);
        cmd.size = static_cast<int>((found->size + ZU_CD_SECTOR - 1) / ZU_CD_SECTOR);
        cmd.offset = 0;
    }
    if (func_no == ZU_CD_CMD_SEARCH) return ZU_CD_OUT_DONE;
    return issue(func_no);
}

int execute(int func_no) {
    cmd.func_no = func_no;
    // 0 allows a single attempt, so that job_read() can turn to the host quickly; 5 allows six
    // attempts, with budgets 5 down to 0; -1 never reaches 0 and repeats until the command is
    // done, aborted or final.
    int initial = env().cd_then_hd ? 0 : cmd.retry_mode ? RETRY_BUDGET : -1;
    int budget = initial;
    int not_ready = 0;
    int outcome;
    for (;;) {
        bool final = false;
        outcome = attempt(func_no, not_ready, budget, initial, final);
        if (outcome == ZU_CD_OUT_DONE || outcome == ZU_CD_OUT_ABORT || final || budget == 0) break;
        zuCdPleaseSignalMe();
        if (budget > 0) budget--;
    }
    env().error_count = not_ready;
    return outcome;
}

int host_read() {
    const char* name;
    long long offset, bytes;
    if (cmd.access_mode == 1) {
        // The host's copy of the packed data file.
        name = reinterpret_cast<const char*>(env().register_name);
        // The copy starts at the lowest sector in the table: with that at 100, a file at 120 and a
        // user offset of 3, reading starts 23 sectors in. The sum is done in long long so that the
        // INT_MAX check below sees the true value.
        offset = (static_cast<long long>(cmd.user_offset) + cmd.sect - zuCdFileMinSectInTable()) * ZU_CD_SECTOR;
        bytes = static_cast<long long>(cmd.user_size ? cmd.user_size : cmd.size) * ZU_CD_SECTOR;
    } else {
        name = cmd.name;
        offset = static_cast<long long>(cmd.user_offset) * ZU_CD_SECTOR;
        bytes = static_cast<long long>(cmd.user_size) * ZU_CD_SECTOR;
        // A whole-file read takes no more than the file's record gives: the
        // caller sized its buffer from that.
        if (bytes == 0 && cmd.size > 0) bytes = static_cast<long long>(cmd.size) * ZU_CD_SECTOR;
    }
    int n = 0;
    // A size of 0 would mean "to the end of the host file".
    bool sized = cmd.access_mode != 1 || bytes > 0;
    // If a condition fails, n stays 0 and the read ends as not found. In name mode a size of 0 is
    // let through, for a file without a recorded size.
    if (name && sized && offset >= 0 && offset <= INT_MAX && bytes <= INT_MAX)
        n = zuHdRead_2s(name, cmd.readp, static_cast<int>(bytes), static_cast<int>(offset));
    if (cmd.result) {
        cmd.result->u.read.ptr.set(cmd.readp);
        cmd.result->u.read.position = 0;
        cmd.result->u.read.size = n;
        cmd.result->access_device = 1;
    }
    return n > 0 ? ZU_CD_OUT_DONE : ZU_CD_OUT_NOT_FOUND;
}

// Resolves the reference, fills the command's file fields and reads.
int read_from(ZU_FILE_DT file, int mode, int device) {
    if (!zuCdResolveAccess(file, &mode, &device)) return ZU_CD_OUT_UNREADABLE;
    cmd.access_mode = mode;
    cmd.access_device = device;
    cmd.name = zuCdFileGetNameStringAddress(file);
    if (const zuCdFileSect* s = zuCdFileGetSectAddress(file)) {
        cmd.sect = static_cast<int>(s->sector);
        cmd.size = static_cast<int>(s->size);
    }
    if (device == 1) return host_read();
    return execute(ZU_CD_CMD_READ);
}

void fill_command(const zuCdJob* job) {
    // A direct sector record is already absolute; other files count from the start of the packed
    // data file, so its disc position is added.
    cmd.offset = zuCdFileDirectSect(zuCdFileGetSectAddress(job->file)) ? 0 : env().register_offset;
    cmd.RMode.trycount = 0;
    cmd.RMode.spindlctrl = SCECdSpinNom;
    cmd.RMode.datapattern = static_cast<u_char>(env().datapattern);
    cmd.access_mode = job->access_mode;
    cmd.access_device = job->access_device;
    cmd.retry_mode = env().retry_mode;
}

int job_read(const zuCdJob* job) {
    fill_command(job);
    cmd.readp = job->read_ptr;
    cmd.user_size = static_cast<int>(job->size);
    cmd.user_offset = job->offset;
    int outcome = read_from(job->file, job->access_mode, job->access_device);
    // The second try goes by name to the host, and its outcome replaces the first. A read already
    // made from the host is not repeated, nor is one that was aborted or whose reference could not
    // be resolved.
    if (env().cd_then_hd && cmd.access_device == 0 && outcome != ZU_CD_OUT_DONE && outcome != ZU_CD_OUT_ABORT &&
        outcome != ZU_CD_OUT_UNREADABLE)
        outcome = read_from(job->file, 2, 1);
    return outcome;
}

int job_seek(const zuCdJob* job) {
    fill_command(job);
    cmd.user_offset = job->offset;
    int mode = job->access_mode;
    int device = job->access_device;
    if (job->file == 0) {
        // No file: the position is the offset alone.
        mode = 1;
        cmd.offset = 0;
    } else {
        if (!zuCdResolveAccess(job->file, &mode, &device)) return ZU_CD_OUT_UNREADABLE;
        cmd.name = zuCdFileGetNameStringAddress(job->file);
        if (const zuCdFileSect* s = zuCdFileGetSectAddress(job->file)) {
            cmd.sect = static_cast<int>(s->sector);
            cmd.size = static_cast<int>(s->size);
        }
    }
    cmd.access_mode = mode;
    cmd.access_device = device;
    // The host has nothing to position, so the seek only reports where it would have gone.
    if (device == 1) {
        if (cmd.result) cmd.result->u.seek.position = cmd.sect + cmd.offset + cmd.user_offset;
        result_device(1);
        return ZU_CD_OUT_DONE;
    }
    return execute(ZU_CD_CMD_SEEK);
}

int job_drive(const zuCdJob* job, int command) {
    cmd.access_mode = job->access_mode;
    cmd.access_device = job->access_device;
    cmd.retry_mode = env().retry_mode;
    if (job->access_device == 1) {
        result_device(1);
        return ZU_CD_OUT_DONE;
    }
    return execute(command);
}

int job_search(const zuCdJob* job) {
    cmd.name = reinterpret_cast<char*>(job->file);
    cmd.access_mode = 2;
    cmd.access_device = 0;
    cmd.retry_mode = env().retry_mode;
    sceCdlFILE* out = static_cast<sceCdlFILE*>(job->read_ptr);
    if (cmd.result) {
        cmd.result->u.searchfile.cdl.set(out);
        cmd.result->access_device = 0;
    }
    // attempt() skips the lookup when the name is null and would still return ZU_CD_OUT_DONE for a
    // search, so null has to be caught here.
    if (!cmd.name) return ZU_CD_OUT_NOT_FOUND;
    int outcome = execute(ZU_CD_CMD_SEARCH);
    if (outcome == ZU_CD_OUT_DONE && out) std::memcpy(out, &cmd.cdlFILE, sizeof *out);
    return outcome;
}

int run(const zuCdJob* job) {
    switch (job->func) {
    case ZU_CD_JOB_READ: return job_read(job);
    case ZU_CD_JOB_SEEK: return job_seek(job);
    case ZU_CD_JOB_STANDBY: return job_drive(job, ZU_CD_CMD_STANDBY);
    case ZU_CD_JOB_STOP: return job_drive(job, ZU_CD_CMD_STOP);
    case ZU_CD_JOB_PAUSE: return job_drive(job, ZU_CD_CMD_PAUSE);
    case ZU_CD_JOB_SEARCH: return job_search(job);
    default: return ZU_CD_OUT_UNREADABLE;   // nothing was done: never report success
    }
}

}  // namespace

void zuCdExecInit() { std::memset(&cmd, 0, sizeof cmd); }

void zuCdJobThread(void*) {
    for (;;) {
        WaitSema(env().job_sync_semaphore_id);
        WaitSema(env().cmd_buf_semaphore_id);
        env().break_request = 0;
        zuCdJob* job = zuCdGetFirstJobList();
        // A wakeup can find the queue empty; the command buffer must be given back before waiting
        // again, or the next round would block on it.
        if (!job) {
            SignalSema(env().cmd_buf_semaphore_id);
            continue;
        }
        cmd.result = job->result;
        if (job->result) job->result->func_no = job->func;
        int outcome = run(job);
        // Wiped while the semaphore is still held; from here on the result is reached through job,
        // as cmd.result is gone.
        std::memset(&cmd, 0, sizeof cmd);
        SignalSema(env().cmd_buf_semaphore_id);

        while (SdStrCdSync(1) > 0) zuCdPleaseSignalMe();
        // Written only after the loop above has seen the stream reader finish, because a status
        // other than 0 tells the caller that the job is over and its buffer can be used.
        if (job->result) job->result->stts = zuCdOutcomeStatus(outcome);
        // Runs on this thread with the job still queued. It must not make a Block request, which
        // would wait for this same thread, and a new request with the same result block is
        // refused.
        if (job->user_function) job->user_function(job->result);
        // Copied first, because the slot may be taken by another request once it is freed and
        // interrupts are on.
        int block = job->block;
        DIntr();
        zuCdKillJob(job);
        EI();
        if (block) SignalSema(env().job_end_semaphore_id);
    }
}

int zuCdResolveAccess(ZU_FILE_DT file, int* mode, int* device) {
    int kind = zuCdFileKind(file);
    const char* name = zuCdFileGetNameStringAddress(file);
    // Host priority overrides the mode and device asked for, provided the file can be reached by
    // name.
    if (env().priority_host == 1 && zuCdFilePriorityHost(file) && (name || kind == ZU_FILE_KIND_NAME)) {
        *mode = 2;
        *device = 1;
    }
    switch (kind) {
    case ZU_FILE_KIND_NAME:
        if (zuCdFileDirectName(zuCdFileGetNameAddress(file))) *mode = 2;
        // A name reference stays in sector mode only with a name, a sector record and a registered
        // packed data file. Otherwise it is read by name, and device 0 becomes 1: mode 1 on device
        // 0 without a record ends as mode 2 on the host.
        if (*mode == 1 && name && zuCdFileGetSectAddress(file) && zuCdPackedFileRegistered()) return 1;
        *mode = 2;
        if (*device == 0) *device = 1;
        return 1;
    case ZU_FILE_KIND_NUMBER:
        // A numbered file does not switch modes: if what the chosen mode needs is absent, the
        // reference is refused and the job ends as unreadable.
        if (*mode == 1 && !zuCdFileGetSectAddress(file)) return 0;
        if (*mode == 2 && !name) return 0;
        return 1;
    case ZU_FILE_KIND_SECT:
        if (zuCdFileDirectSect(zuCdFileGetSectAddress(file))) *mode = 1;
        else if (*mode == 2 && !name) *mode = 1;
        // Sector mode on the host reads the host's copy of the packed data
        // file; without a registered one the disc is the only place.
        if (*mode == 1 && *device == 1 && !zuCdPackedFileRegistered()) *device = 0;
        return 1;
    default:
        return 0;
    }
}

int zuCdOutcomeStatus(int outcome) {
    switch (outcome) {
    case ZU_CD_OUT_DONE: return ZU_CD_STTS_DONE;
    case ZU_CD_OUT_ABORT: return ZU_CD_STTS_ABORTED;
    case ZU_CD_OUT_NOT_FOUND: return ZU_CD_STTS_NOT_FOUND;
    case ZU_CD_OUT_UNREADABLE: return ZU_CD_STTS_UNREADABLE;
    case ZU_CD_OUT_NO_DISC: return ZU_CD_STTS_NO_DISC;
    case ZU_CD_OUT_WRONG_DISC: return ZU_CD_STTS_WRONG_DISC;
    case ZU_CD_OUT_TRAY_OPEN: return ZU_CD_STTS_TRAY_OPEN;
    default: return ZU_CD_STTS_DRIVE_ERROR;
    }
}

int zuCdErrorClass(int error) {
    switch (error) {
    case SCECdErNO: return ZU_CD_OUT_DONE;
    case SCECdErFAIL:
    case SCECdErEOM:
    case SCECdErREAD:
    // issue() repeats only the command for this class; an error from the default case goes back to
    // execute(), which starts again from the tray check.
    case SCECdErNORDY: return ZU_CD_OUT_RETRY;
    case SCECdErABRT: return ZU_CD_OUT_ABORT;
    default: return ZU_CD_OUT_ERROR;
    }
}
