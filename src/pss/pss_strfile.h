// The stream movie player's file access: a movie file read by disc streaming
// ("cdrom0:" names) or through the host's file calls (other names).
#pragma once
#include "platform/cdvd/libcdvd.h"
#include "zu/zu_types.h"

struct StrFile {
    int isOnCD;
    int size;          // the file's size in bytes
    sceCdlFILE fp;     // the disc file's position and size
    u_int iopBuf;      // IOP buffer of disc streaming
    int iopOwned;      // the player allocated iopBuf
    int fd;            // host file descriptor
};

// Opens `name`: a name without a device is a host file; "cdrom0:" names a
// disc file (upper case, backslashes, ";1" unless a version is given), read
// by disc streaming; any other device is opened as it is. 1 on success, 0 on
// failure: the player does not try again.
int strFileOpen(StrFile* file, const char* name);
// Reads `size` bytes (whole sectors from the disc) into `buf`, which must be
// 64-byte aligned; the bytes read, -1 on an error.
int strFileRead(StrFile* file, void* buf, int size);
void strFileClose(StrFile* file);
