// The stream reader: the EE side of sharing the drive with the IOP's sound
// streams. Every disc data read is handed to it; its thread (priority 2, woken
// once per vertical blank) asks the IOP stream module for the drive, reads in
// chunks while it holds it and gives it back after each chunk.
#pragma once
#include "platform/cdvd/libcdvd.h"
#include "platform/ee/ee_sif_rpc.h"
#include "zu/zu_types.h"

struct SdStr3Request {
    int sector;
    int count;
    void* buf;
};

struct SdStr3Work {
    int SdStr3EeReadDiv;       // sectors per chunk (0: the whole request at once)
    int SdStr3EeReadDivRest;   // a rest up to Div + DivRest goes in one last chunk
    int SdStr3EeReadUse;       // the reader is started
    int SdStr3EeReadStat;      // a request is pending or running
    int SdStr3EeReadAllow;     // the IOP has granted the drive
    int SdStr3EeReading;       // an sceCdRead is in flight
    int SdStr3EeReadBreak;     // a break was asked for
    int thread_id;
    int SdStr3ZuSemaId;        // pacing: released once per vertical blank
    int state;
    int sector;                // next sector of the running request
    u_char* dest;
    int chunk;
    int done;
    SdStr3Request request;
    sceCdRMode sdstr3_cdrmode;
    sceSifClientData sdstr3_sifbd;
};

constexpr unsigned int SDSTR3_SERVER = 0x30;
constexpr int SDSTR3_THREAD_PRIORITY = 2;

int SdStrCdInit();
void SdStrCdQuit();
int SdStrCdRead(int sector, int count, void* buf);
int SdStrCdSync(int mode);
int SdStrCdBreak();
int SdStrSetDiv(int div, int rest);
void SdStrVsync();
void SdStriVsync();
// The reader's state, for diagnostics and tests.
const SdStr3Work* SdStrWork();
