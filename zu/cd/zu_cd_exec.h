// The disc job thread: takes the head of the job queue, decides where its file
// is read from, drives the disc (through the stream reader for data) or the
// host, retries, and writes the job's result.
#pragma once
#include "platform/cdvd/libcdvd.h"
#include "zu/cd/zu_cd_job.h"
#include "zu/cd/zu_cdfile.h"

// The command buffer of the job being executed.
struct zuCdCommand {
    int command;
    u_int arg[4];
    int access_mode;
    int access_device;
    int retry_mode;
    int sect;          // first sector of the file, relative to the packed data file or absolute
    int size;          // sectors
    int offset;        // disc sector added to sect: the packed data file's start, or 0
    char* name;
    void* readp;
    sceCdRMode RMode;
    int user_size;     // sectors to read, 0 = the whole file
    int user_offset;   // first sector to read within the file
    int func_no;       // drive command
    int block;
    sceCdlFILE cdlFILE;
    zuCdResult* result;
};

enum {   // outcomes inside the server
    ZU_CD_OUT_DONE = 1,
    ZU_CD_OUT_ERROR = 2,
    ZU_CD_OUT_RETRY = 3,
    ZU_CD_OUT_ABORT = 4,
    ZU_CD_OUT_TRAY_OPEN = 5,
    ZU_CD_OUT_NO_DISC = 6,
    ZU_CD_OUT_WRONG_DISC = 7,
    ZU_CD_OUT_UNREADABLE = 8,
    ZU_CD_OUT_NOT_FOUND = 9,
};

enum {   // drive commands
    ZU_CD_CMD_SEARCH = -1,
    ZU_CD_CMD_READ = 1,
    ZU_CD_CMD_SEEK = 4,
    ZU_CD_CMD_STANDBY = 5,
    ZU_CD_CMD_STOP = 6,
    ZU_CD_CMD_PAUSE = 7,
};

void zuCdExecInit();
void zuCdJobThread(void* arg);
// Where a reference is read from: adjusts the access mode (1 sector, 2 name)
// and device (0 disc, 1 host); 0 when the reference cannot be read at all.
int zuCdResolveAccess(ZU_FILE_DT file, int* mode, int* device);
// The result-block status of a server outcome.
int zuCdOutcomeStatus(int outcome);
// The class of a drive error: 1 done, 2 error, 3 retry, 4 aborted.
int zuCdErrorClass(int error);
