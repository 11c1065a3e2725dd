// The development host's files: reads, sizes, writes, status, mode changes,
// renames, removals, directory listing and one background read. Every name
// gets the selected host device in front; one semaphore serialises all host
// access.
#pragma once
#include "platform/cdvd/cd_fileio.h"
#include "zu/zu_types.h"

typedef sceIoDirent zuHdDirent;
typedef sceIoStat zuHdStat;

struct zuHdDirIterator_ {
    int fd;               // open directory, -1 when closed
    zuHdDirent dirent;
};
typedef zuHdDirIterator_ zuHdDirIterator;

constexpr int ZU_HD_NAME_SIZE = 1024;
constexpr int ZU_HD_HOSTNAME_SIZE = 64;

void zuHdInit();
void zuHdQuit();
void zuHdSelectDeviceName(int select);
// "atfile:" + hostname, with ',' or '/' added as needed, becomes device 2 and
// is selected; null returns to the saved selection. 0 (and nothing changed)
// when the name does not fit the device-name buffer.
int zuHdSetHostName(const char* hostname);
int zuHdDeviceNumber();
const char* zuHdDeviceName();
int zuHdWaitSema();
void zuHdSignalSema();
// The device-qualified name of `src` into `dest` (ZU_HD_NAME_SIZE bytes); 0
// when an argument is null or the name does not fit.
int hd_conv_filename(char* dest, const char* src);

int zuHdReads(const char* name, void* buf, int size, int offset);
int zuHdRead_2s(const char* name, void* buf, int size, int offset);
void* zuHdRead(const char* name, void* buf, int size, int offset);
void* zuHdRead_2(const char* name, void* buf, int size, int offset);
int zuHdSize(const char* name);
void* zuHdWrite(const char* name, const void* buf, int size, int mode);
int zuHdGetStat(const char* name, zuHdStat* stat);
int zuHdChmod(const char* name, int mode);
int zuHdRename(const char* from, const char* to);
int zuHdRemove(const char* name);
zuHdDirIterator* zuHdDirOpen(const char* dname, zuHdDirIterator* it);
zuHdDirIterator* zuHdDirNext(zuHdDirIterator* it);
zuHdDirIterator* zuHdDirClose(zuHdDirIterator* it);

void* zuHdNonBlockRead_2(const char* name, void* buf, int size, int offset);
int zuHdNonBlockReadWait();
int zuHdNonBlockReadWait2();
int zuHdNonBlockReadEndCode();
