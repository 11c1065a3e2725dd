// The disc drive library: the drive over the disc directory (cd_disc.h).
//
// Commands complete at a delivery point of the kernel: a read is accepted at
// once, its data arrive and sceCdSync(1) turns 0 at the next delivery point
// (or after a scripted latency), as on the console where the drive works
// beside the EE. Tests script the drive's faults through the CdHost* calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cdvd/cd_clock.h"

struct sceCdlFILE {
    unsigned int lsn;
    unsigned int size;            // bytes
    char name[16];
    unsigned char date[8];
    unsigned int flag;
};
static_assert(sizeof(sceCdlFILE) == 36);

struct sceCdRMode {
    unsigned char trycount;
    unsigned char spindlctrl;
    unsigned char datapattern;
    unsigned char pad;
};
static_assert(sizeof(sceCdRMode) == 4);

enum {
    SCECdINIT = 0x00,
    SCECdEXIT = 0x05,
};

enum {   // sceCdMmode
    SCECdCD = 1,
    SCECdDVD = 2,
};

enum {   // sceCdGetDiskType
    SCECdNODISC = 0x00,
    SCECdDETCT = 0x01,
    SCECdUNKNOWN = 0x05,
    SCECdPSCD = 0x10,
    SCECdPSCDDA = 0x11,
    SCECdPS2CD = 0x12,
    SCECdPS2CDDA = 0x13,
    SCECdPS2DVD = 0x14,
    SCECdCDDA = 0xFD,
    SCECdDVDV = 0xFE,
    SCECdIllgalMedia = 0xFF,
};

enum {   // sceCdGetError
    SCECdErFAIL = -1,
    SCECdErNO = 0x00,
    SCECdErABRT = 0x01,
    SCECdErNORDY = 0x13,
    SCECdErCUD = 0x14,
    SCECdErREAD = 0x30,
    SCECdErTRMOPN = 0x31,
    SCECdErEOM = 0x32,
};

enum {   // sceCdStatus
    SCECdStatStop = 0x00,
    SCECdStatShellOpen = 0x01,
    SCECdStatSpin = 0x02,
    SCECdStatRead = 0x06,
    SCECdStatPause = 0x0A,
    SCECdStatSeek = 0x12,
    SCECdStatEmg = 0x20,
};

enum {   // sceCdDiskReady
    SCECdComplete = 0x02,
    SCECdNotReady = 0x06,
};

enum {   // sceCdRMode.spindlctrl and .datapattern
    SCECdSpinMax = 0,
    SCECdSpinNom = 1,
    SCECdSecS2048 = 0,
    SCECdSecS2328 = 1,
    SCECdSecS2340 = 2,
};

enum {   // reasons passed to the completion callback
    SCECdFuncRead = 1,
    SCECdFuncSeek = 4,
    SCECdFuncStandby = 5,
    SCECdFuncStop = 6,
    SCECdFuncPause = 7,
    SCECdFuncBreak = 8,
};

int sceCdInit(int mode);
int sceCdMmode(int media);
int sceCdDiskReady(int mode);       // mode 0 waits while the drive is busy, 1 asks
int sceCdGetDiskType();
int sceCdStatus();
int sceCdGetError();
int sceCdGetToc(unsigned char* toc);
int sceCdPause();
int sceCdStandby();
int sceCdStop();
int sceCdSeek(unsigned int lsn);
int sceCdBreak();
int sceCdRead(unsigned int lsn, unsigned int sectors, void* buf, sceCdRMode* mode);
int sceCdSync(int mode);            // mode 0 waits, 1 -> nonzero while a command runs
int sceCdSearchFile(sceCdlFILE* file, const char* name);
int sceCdInitEeCB(int priority, void* stack, int stack_size);

// Disc streaming: reads that follow one another from a start sector through a
// ring of `bufmax` sectors in IOP memory. The host reads the sectors straight
// from the disc. Init and start answer 1, 0 when refused (CdHostRefuseStream).
int sceCdStInit(unsigned int bufmax, unsigned int bankmax, unsigned int iop_bufaddr);
int sceCdStStart(unsigned int lsn, sceCdRMode* mode);
// Reads `sectors` sectors into buf; mode 0 blocks until they are there.
// Returns the sectors read; *err the drive's error (0 none).
int sceCdStRead(unsigned int sectors, void* buf, unsigned int mode, unsigned int* err);
int sceCdStStop();
// The next `count` stream init/start calls are refused.
void CdHostRefuseStream(int count);
void* sceCdCallback(void (*func)(int));

// ---- Host controls for tests -------------------------------------------------
enum CdHostCall {
    CD_CALL_STATUS,
    CD_CALL_DISKREADY,
    CD_CALL_DISKTYPE,
    CD_CALL_READ,
    CD_CALL_SEEK,
    CD_CALL_STANDBY,
    CD_CALL_STOP,
    CD_CALL_PAUSE,
    CD_CALL_BREAK,
    CD_CALL_SEARCH,
    CD_CALL_N,
};

// Back to a closed tray holding the disc directory, no faults, counters and
// log cleared. Forgets the callback thread (call it after a kernel restart).
void CdHostDriveReset();
// An open tray: status 1, not ready, no disc; commands are refused.
void CdHostSetTrayOpen(bool open);
// The next `calls` sceCdStatus calls answer `status` (calls < 0: until
// cleared with a negative status).
void CdHostForceStatus(int status, int calls);
// sceCdGetDiskType answers `type` (negative: the drive's own answer again).
void CdHostForceDiskType(int type);
// The next `calls` sceCdDiskReady calls answer not ready.
void CdHostForceNotReady(int calls);
// The next `count` reads end with `error` instead of delivering data.
void CdHostQueueReadErrors(int error, int count);
// The next `count` commands (read, seek, standby, stop, pause) are refused.
void CdHostRefuseCommands(int count);
// What sceCdBreak answers (1 by default).
void CdHostSetBreakResult(int result);
// A read completes this many vertical blanks after it was accepted (0: at the
// next delivery point).
void CdHostSetReadLatency(int blanks);
int CdHostCallCount(CdHostCall call);
// Called (in the caller's context) at every counted drive call.
void CdHostSetObserver(void (*observer)(CdHostCall call));
// Drive and stream-module events in order: "read LSN N", "break", "seek LSN",
// "search NAME", "sdstr3 F".
const std::vector<std::string>& CdHostLog();
void CdHostLogClear();
void CdHostLogAdd(const std::string& entry);
