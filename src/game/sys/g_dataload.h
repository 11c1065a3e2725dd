// Data-load queue: the game queues loads by data id and the queue starts one
// background load at a time through the data layer, one step per frame, so
// play never waits for the disc. Sync markers queued behind loads report (or
// call back) once everything before them has arrived; marks group entries.
// Releases are queued too and run once per frame after the frame's DMA has
// finished, so nothing still being drawn is freed.
#pragma once
#include "zu/zu_types.h"

enum {   // FK_W.kind
    FK_NONE = 0,        // empty or finished
    FK_DATA = 1,        // plain data
    FK_DAR = 2,         // a DAR archive
    FK_OVERLAY_A = 3,   // code overlay slots
    FK_OVERLAY_B = 4,
    FK_OVERLAY_C = 5,
    FK_MARK = 6,
    FK_SYNC = 7,
};

enum {   // load priorities of the callers
    PRI_EVENT = 4,      // event archives and chapter scripts
};

enum {   // FK_W.flag
    FK_STARTED = 1,
    FK_CANCELED = 2,    // cancelled while its load runs: freed when it arrives
};

enum {   // status handed to a sync marker's callback
    CALLBACK_DONE = 0,
    CALLBACK_CANCELED = 1,
};

typedef void (*gDataLoadCallback)(int status);

// One load-queue entry.
struct FK_W {
    void* address;   // destination (null: the data layer allocates); a sync marker's callback
    u_int file;      // data id, sync code or mark number
    short kind;      // FK_*
    short pri;       // always 0: entries are taken in queue order
    short mark;      // the mark current when it was queued
    short flag;      // FK_STARTED, FK_CANCELED
};

// One release-queue entry.
struct FR_W {
    u_int file;
};

// One row of the overlay table: an overlay binary and its data file.
struct OvlDataTblType_ {
    u_int bin_id;
    u_int data_id;
    void* data_begin;
    void* data_end;
};

constexpr int FK_W_N = 128;
constexpr int FR_W_N = 128;
constexpr int OVL_DATA_TBL_N = 4;

// 1 queued, 0 when the ring is full (or the kind is not 1 to 7).
int gDataLoadIn(int kind, int pri, u_int file, void* address);
int gDataLoad(int kind, int pri, u_int file);
int gDataLoadAt(int kind, int pri, u_int file, void* address);
// A sync marker: its code (0 to 32767, wrapping), -1 when the ring is full.
int gDataLoadSyncSet(int pri);
// The same with a callback, called with CALLBACK_DONE when the marker is
// passed and CALLBACK_CANCELED when it is cancelled.
int gDataLoadSyncSetCallback(int pri, gDataLoadCallback callback);
// 1 while the marker with that code is still queued.
int gDataLoadSync(int code);
// Queues a mark entry; returns its number, -1 when the ring is full.
int gDataLoadMarkSet();
// Free entries of the ring.
int gDataLoadRoom();

int gDataIsLoading();
// Runs the queue until everything queued has arrived (while paused: until
// the load under way has arrived), with the DMA task scheduler paused.
void gDataWaitLoading();
void gDataLoadPause();
void gDataLoadContinue();

// The first queued or running load of `file` not cancelled yet, or null.
FK_W* gDataLoadSearchFile(u_int file);
void gDataLoadCancel(FK_W* entry);
// 0 when a load was found and cancelled, 1 when none was.
int gDataLoadCancelByID(u_int file);
int gDataLoadCancelAll();
int gDataLoadCancelAfterSync(int sync);
int gDataLoadCancelByMark(int mark);
void gDataLoadSetDelayTime(float sec);

// 1 queued, 0 when 128 releases are already queued.
int gDataFree(u_int file);
int gDataFreeIn(u_int file);
void gDataFreeExec();
void gDataFreeExecSync();
int gDataFreeStatus();

void gDataLoadInit();
void gDataLoadExec();
void gDataLoadQuit();
