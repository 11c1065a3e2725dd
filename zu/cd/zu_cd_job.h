// The disc job queue: four job slots linked first in, first out, and the
// caller-owned result block in which a job reports its outcome.
#pragma once
#include "platform/cdvd/libcdvd.h"
#include "zu/cd/zu_cd_server.h"
#include "zu/cd/zu_cdfile.h"
#include "zu/zu_types.h"

enum {   // zuCdResult.stts
    ZU_CD_STTS_PENDING = 0,
    ZU_CD_STTS_DONE = 1,
    ZU_CD_STTS_ABORTED = 2,
    ZU_CD_STTS_NOT_FOUND = 3,
    ZU_CD_STTS_UNREADABLE = 4,
    ZU_CD_STTS_NO_DISC = 5,
    ZU_CD_STTS_WRONG_DISC = 6,
    ZU_CD_STTS_TRAY_OPEN = 7,
    ZU_CD_STTS_DRIVE_ERROR = 8,
};

enum {   // job functions
    ZU_CD_JOB_READ = 1,
    ZU_CD_JOB_SEEK = 2,
    ZU_CD_JOB_STANDBY = 3,
    ZU_CD_JOB_STOP = 4,
    ZU_CD_JOB_PAUSE = 5,
    ZU_CD_JOB_SEARCH = 6,
};

struct zuCdResult {
    int stts;
    int func_no;
    int access_device;
    union {
        struct {
            EePtr32<void> ptr;
            int size;       // bytes
            int position;   // first disc sector, 0 on the host
        } read;
        struct {
            int position;
        } seek;
        struct {
            EePtr32<sceCdlFILE> cdl;
        } searchfile;
    } u;
};
static_assert(sizeof(zuCdResult) == 24);

struct zuCdJob {
    int func;                 // 0 free, else the job function
    zuCdJob* prev_work;
    zuCdJob* next_work;
    ZU_FILE_DT file;          // for a search: the name text
    void* read_ptr;           // for a search: the caller's sceCdlFILE
    zuCdResult* result;
    u_int size;               // sectors, 0 = the whole file
    int offset;               // first sector within the file
    int access_mode;
    int access_device;
    int block;
    zuCdUserFunc user_function;
    zuCdFileSect file_buffer; // direct sector record of a raw sector job
};

constexpr int ZU_CD_JOB_N = 4;

struct zuCdJobEnv {
    zuCdJob job[ZU_CD_JOB_N];
    sceCdlFILE CdlFile;
};

void zuCdJobInit();
zuCdJob* zuCdSearchJob(zuCdResult* result);
zuCdJob* zuCdGetFirstJobList();
void zuCdKillJob(zuCdJob* job);
int zuCdCountJob();
// Hands a prepared slot to the job thread; waits for it when blocking.
void zuCdStartJob(zuCdJob* job, int func_no, int block);
void zuCdUserFunction(zuCdUserFunc func);
zuCdUserFunc zuCdGetUserFunction();
