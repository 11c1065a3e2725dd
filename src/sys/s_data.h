// Data slots: every file of the packed data file that is in memory, one slot
// per data id with the file's address and its reference count. Files are read
// one at a time through the disc request API, either blocking (start-up code)
// or in the background (the data-load queue, once per frame); a file can be
// registered as a DAR archive on arrival, and is released at its last
// reference.
#pragma once
#include "zu/cd/zu_cdfile.h"
#include "zu/zu_types.h"

constexpr int DATA_N = 2343;   // data ids 0 to 2342

enum {
    DATA_TYPE_PLAIN = 0,
    DATA_TYPE_DAR = 1,
};

// Called on the main thread when a load completes, with the file's address.
typedef int (*DataCallback)(void* address);

// Blocking loads: the file's address. A file the disc cannot deliver ends the
// program with a message: the system cannot go on without it.
void* DataLoad(int id);
void* DataLoadDar(int id);

// Background loads: 0 when the load was started or the file was already
// loaded (one more reference either way), 1 when the layer is busy and the
// call must be repeated, -1 when the id names no file that can be read.
int DataLoadBack(int id);
int DataLoadBackAt(int id, void* address);
int DataLoadBackDar(int id);
int DataLoadBackDarAt(int id, void* address);

// Code overlays: read to the overlay area (or `address`) without touching the
// slot; 0 when started (or the file is empty), 1 when busy, -1 when the file
// cannot be read there.
int DataLoadOverlayA(int id);
int DataLoadOverlayB(int id);
int DataLoadOverlayC(int id);
int DataLoadOverlayAt(int id, void* address);

// Drops one reference; the last one releases the file.
void DataFree(int id);

// The file's address; null while it is loading or not loaded.
void* DataAddress(int id);
// Sizes in whole 2048-byte sectors, as reads deliver them.
int DataSize(int id);
int FileDataSize(ZU_FILE_DT file);
const char* FileDataName(ZU_FILE_DT file);
int DataLoadedCount(int id);
int DataNLoaded();

// Completion: each runs DataExec first.
int DataIsLoading();
int DataIsLoadingById(int id);
void DataWaitLoading();
// Ends the load in flight once its read has reported: on success the file
// is in place and its callback runs; on failure the slot is emptied again.
void DataExec();
void DataSeek(int id);
int Status();

// Files of the development host.
int HdDataSize(const char* name);
void* HdDataLoad(const char* name, void* buf, int size, int offset);

void DataInit();
// Waits for the load in flight and releases everything still loaded.
void DataTini();
void DataFontPrintLoaded();
void DataPrintfLoaded();

// The region code overlays are read into: the code at its start, the
// overlay's data file behind the code area. The host never runs what is read
// there.
constexpr int DATA_OVERLAY_CODE_SIZE = 0x20000;
constexpr int DATA_OVERLAY_DATA_SIZE = 0x40000;
u_char* DataOverlayArea();
u_char* DataOverlayDataArea();

// Data id of the last load that failed, -1 for none (diagnostics and tests).
int DataLastFailedId();
