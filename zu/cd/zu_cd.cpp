/*
 * Wraps each public call in a Request and sends it through queue(), which claims a job slot, fills
 * it and starts the job. File, raw-sector and plain drive requests differ only in how their
 * Request is built; the drive itself is worked later by the job thread. Names, buffers and result
 * blocks are passed on as pointers, so the caller keeps them alive until the job is done.
 */
#include "zu/cd/zu_cd.h"

#include <cstring>

#include "platform/ee/ee_kernel.h"

namespace {

struct Request {
    int func;
    ZU_FILE_DT file;
    void* ptr;
    u_int size;
    int offset;
    int mode;
    int device;
    int block;
    bool direct;        // a raw sector job: the job's own direct record is its file
    int direct_sector;
    int direct_size;
};

int queue(const Request& r, zuCdResult* result) {
    // The job thread must never meet a half-linked queue.
    DIntr();
    zuCdJob* job = zuCdSearchJob(result);
    if (!job) {
        EI();
        return 0;
    }
    // Cleared only once the slot is won: on a refusal for a duplicate, this block still belongs to
    // the job already queued.
    if (result) std::memset(static_cast<void*>(result), 0, sizeof *result);
    job->file = r.file;
    job->read_ptr = r.ptr;
    job->result = result;
    job->size = r.size;
    job->offset = r.offset;
    job->access_mode = r.mode;
    job->access_device = r.device;
    if (r.direct) {
        // The record sits inside the slot, so it lives as long as the job, and file carries its
        // address in place of a reference.
        zuCdFileSetSector(&job->file_buffer, r.direct_sector, r.direct_size);
        job->file = reinterpret_cast<ZU_FILE_DT>(&job->file_buffer);
    }
    EI();
    // Called with interrupts on again, since a blocking start waits on a semaphore until the job
    // thread has finished the job.
    zuCdStartJob(job, r.func, r.block);
    return 1;
}

Request file_request(int func, ZU_FILE_DT file, void* ptr, u_int size, int offset, int mode, int device, int block) {
    return Request{func, file, ptr, size, offset, mode, device, block, false, 0, 0};
}

// The length goes into the direct record and the job's own size stays 0, which job_read() takes as
// the whole file: sector 500 with size 16 reads sectors 500 to 515.
Request sector_request(int func, int sector, int size, void* ptr, int block) {
    return Request{func, 0, ptr, 0, 0, 1, 0, block, true, sector, size};
}

// With the environment's device set to 1, the job thread reports such a job as done without
// touching the drive.
int drive_request(int func, zuCdResult* result, int block) {
    return queue(file_request(func, 0, nullptr, 0, 0, zuCdAccessMode(), zuCdAccessDevice(), block), result);
}

}  // namespace

int zuCdRead(ZU_FILE_DT file, void* buf, zuCdResult* result) {
    return zuCdModeRead(file, buf, result, 0, 0, zuCdAccessMode(), zuCdAccessDevice(), 0);
}

int zuCdBlockRead(ZU_FILE_DT file, void* buf, zuCdResult* result) {
    return zuCdModeRead(file, buf, result, 0, 0, zuCdAccessMode(), zuCdAccessDevice(), 1);
}

// size and offset count sectors: size 4 with offset 2 reads the third to the sixth sector of the
// file, and size 0 asks for the whole file.
int zuCdRead2(ZU_FILE_DT file, void* buf, zuCdResult* result, u_int size, int offset) {
    return zuCdModeRead(file, buf, result, size, offset, zuCdAccessMode(), zuCdAccessDevice(), 0);
}

int zuCdModeRead(ZU_FILE_DT file, void* buf, zuCdResult* result, u_int size, int offset, int a_mode,
                 int a_device, int block) {
    return queue(file_request(ZU_CD_JOB_READ, file, buf, size, offset, a_mode, a_device, block), result);
}

int zuCdSectRead(int sector, int size, void* buf, zuCdResult* result) {
    return queue(sector_request(ZU_CD_JOB_READ, sector, size, buf, 0), result);
}

int zuCdSectBlockRead(int sector, int size, void* buf, zuCdResult* result) {
    return queue(sector_request(ZU_CD_JOB_READ, sector, size, buf, 1), result);
}

int zuCdSeek(ZU_FILE_DT file, zuCdResult* result) {
    return zuCdModeSeek(file, result, 0, zuCdAccessMode(), zuCdAccessDevice(), 0);
}

int zuCdBlockSeek(ZU_FILE_DT file, zuCdResult* result) {
    return zuCdModeSeek(file, result, 0, zuCdAccessMode(), zuCdAccessDevice(), 1);
}

int zuCdModeSeek(ZU_FILE_DT file, zuCdResult* result, int offset, int a_mode, int a_device, int block) {
    return queue(file_request(ZU_CD_JOB_SEEK, file, nullptr, 0, offset, a_mode, a_device, block), result);
}

int zuCdSectSeek(int sector, zuCdResult* result) {
    return queue(sector_request(ZU_CD_JOB_SEEK, sector, 0, nullptr, 0), result);
}

int zuCdSectBlockSeek(int sector, zuCdResult* result) {
    return queue(sector_request(ZU_CD_JOB_SEEK, sector, 0, nullptr, 1), result);
}

int zuCdStandby(zuCdResult* result) { return drive_request(ZU_CD_JOB_STANDBY, result, 0); }
int zuCdBlockStandby(zuCdResult* result) { return drive_request(ZU_CD_JOB_STANDBY, result, 1); }
int zuCdModeStandby(zuCdResult* result, int block) { return drive_request(ZU_CD_JOB_STANDBY, result, block); }
int zuCdStop(zuCdResult* result) { return drive_request(ZU_CD_JOB_STOP, result, 0); }
int zuCdBlockStop(zuCdResult* result) { return drive_request(ZU_CD_JOB_STOP, result, 1); }
int zuCdModeStop(zuCdResult* result, int block) { return drive_request(ZU_CD_JOB_STOP, result, block); }
int zuCdPause(zuCdResult* result) { return drive_request(ZU_CD_JOB_PAUSE, result, 0); }
int zuCdBlockPause(zuCdResult* result) { return drive_request(ZU_CD_JOB_PAUSE, result, 1); }
int zuCdModePause(zuCdResult* result, int block) { return drive_request(ZU_CD_JOB_PAUSE, result, block); }

int zuCdSearchFile(const char* name, sceCdlFILE* cdl, zuCdResult* result) {
    return zuCdModeSearchFile(name, cdl, result, 0);
}

int zuCdBlockSearchFile(const char* name, sceCdlFILE* cdl, zuCdResult* result) {
    return zuCdModeSearchFile(name, cdl, result, 1);
}

// The name travels in the file field and cdl in the buffer field; job_search() casts both back and
// fills cdl only on success.
int zuCdModeSearchFile(const char* name, sceCdlFILE* cdl, zuCdResult* result, int block) {
    ZU_FILE_DT file = reinterpret_cast<ZU_FILE_DT>(name);
    return queue(file_request(ZU_CD_JOB_SEARCH, file, cdl, 0, 0, 2, 0, block), result);
}

int zuCdCheckBusy() { return zuCdCountJob(); }
