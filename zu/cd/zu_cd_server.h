// The disc server's environment: drive start-up, the access settings every
// request uses, the vertical-blank-end tick that paces all of the server's
// waiting, the throttled clock read and the registration of the packed data
// file.
#pragma once
#include "platform/cdvd/libcdvd.h"
#include "zu/cd/zu_cdfile.h"
#include "zu/zu_types.h"

struct zuCdResult;
typedef void (*zuCdUserFunc)(zuCdResult* result);

// The configuration handed to the server at start.
struct zuCdEnviron {
    int media_type;     // accepted media mask
    int retry_mode;     // 0 retry without end, else at most six attempts
    int datapattern;    // 0 2048-byte sectors, 1 2328, 2 2340
    int access_mode;    // 1 by sector through the packed data file, 2 by name
    int access_device;  // 0 disc, 1 development host
    char* host_prefix;
    char* iso_prefix;
};

struct zuCdEnv {
    int request_media_type;
    int media_type;
    int media_status;
    int retry_mode;
    int access_mode;
    int datapattern;
    int device;
    int priority_host;
    char* host_prefix;
    char* iso_prefix;
    u_char* register_name;
    int register_offset;
    int cd_then_hd;
    int server_semaphore_id[2];   // tick handshake: request, wake
    int server_priority;
    int server_handler_id;
    int block_semaphore_id;
    int job_sync_semaphore_id;
    int job_end_semaphore_id;
    int job_exec_thread_id;
    int cmd_buf_semaphore_id;
    zuCdUserFunc user_function;
    int break_request;
    sceCdCLOCK rtc_buffer;
    int rtc_300ms_counter;
    int error_count;
};

enum {   // media_status
    ZU_CD_OK_DISC = 0,
    ZU_CD_DETECTING_DISC = 1,
    ZU_CD_NO_DISC = 2,
    ZU_CD_ILLEGAL_DISC = 3,
};

enum {   // accepted media mask bits
    ZU_CD_MEDIA_PS2DVD = 1,
    ZU_CD_MEDIA_PS2CD = 2,
    ZU_CD_MEDIA_PS2CDDA = 4,
    ZU_CD_MEDIA_PSCD = 8,
    ZU_CD_MEDIA_PSCDDA = 16,
    ZU_CD_MEDIA_DVDV = 32,
    ZU_CD_MEDIA_CDDA = 64,
};

// Start and stop.
void zuCdInit2(int diskless, int media);
void zuCdInit();
void zuCdLessInit();
void zuCdQuit();
void zuCdServerInit(const zuCdEnviron* environ, int diskless, int media);
void zuCdServerQuit();
void zuCdVeryInit(int diskless, int media);
int zuCdMmode(int media);
int zuSceCdInitMmode(int init_mode, int media);
int zuCdMediaMask(int media);

// Environment accessors; setters return the previous value.
int zuCdRetryMode();
int zuCdSetRetryMode(int mode);
int zuCdAccessMode();
int zuCdSetAccessMode(int mode);
int zuCdAccessDevice();
int zuCdSetAccessDevice(int device);
int zuCdPriorityHost();
int zuCdSetPriorityHost(int on);
int zuCdDataPattern();
int zuCdSectorSize(int datapattern);
int zuCdThenHd(int sw);
int zuCdGetMediaType();
int zuCdGetMediaStatus();
int zuCdStatusErrorCount();
u_char* zuCdRegisterName();
int zuCdRegisterOffset();
int zuCdStartJobSema();
int zuCdEndJobSema();
void zuCdServers();
int zuCdServerReady();
const char* zuCdResultString(int status);
void zuCdSetNamePath(char* host_path, char* iso_path);
const char* zuCdHostPath();
const char* zuCdIsoPath();

// The packed data file.
int zuCdRegisterFileDirect(const char* name, int sector);
int zuCdRegisterFile(ZU_FILE_DT file);
// Whether a packed data file is registered (found on the disc).
int zuCdPackedFileRegistered();

// Clock, asking the drive at most once every 22 ticks.
int zuCdReadClock(sceCdCLOCK* rtc);
int zuCdReadClockDec(sceCdCLOCK* dec);

// Names for diagnostics.
const char* zuCdGetErrorString(int error);
const char* zuCdMediaTypeString(int type);
const char* zuCdMediaStatusString(int status);

// For the job thread: the environment, one tick of waiting, the disc check.
zuCdEnv* zuCdEnvAddress();
void zuCdPleaseSignalMe();
int zuCdDiskType(int device);
