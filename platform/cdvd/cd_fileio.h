// File I/O of the console's devices: the development host and the disc.
//
// "host0:", "sim:" and "atfile:" name files of the host directory given to the
// host entry point (for "atfile:" the path starts after the first ','); a
// leading '/' or '\' is the host directory itself. ".." is refused, and so is
// anything a symbolic link would take outside the directory. "cdrom0:" names
// files of the disc (read only, cd_disc.h). Results are byte counts,
// descriptors or 0 on success, and negative SCE_E* codes on failure.
#pragma once
#include <cstdint>

enum {
    SCE_RDONLY = 0x0001,
    SCE_WRONLY = 0x0002,
    SCE_RDWR = 0x0003,
    SCE_APPEND = 0x0100,
    SCE_CREAT = 0x0200,
    SCE_TRUNC = 0x0400,
    SCE_EXCL = 0x0800,
};

enum { SCE_SEEK_SET = 0, SCE_SEEK_CUR = 1, SCE_SEEK_END = 2 };

// Error numbers; the calls return them negated.
enum {
    SCE_ENOENT = 2,
    SCE_EIO = 5,
    SCE_EBADF = 9,
    SCE_EACCES = 13,
    SCE_EEXIST = 17,
    SCE_ENODEV = 19,
    SCE_ENOTDIR = 20,
    SCE_EISDIR = 21,
    SCE_EINVAL = 22,
    SCE_EMFILE = 24,
    SCE_ENOSPC = 28,
    SCE_ENAMETOOLONG = 36,
    SCE_ENOTEMPTY = 39,
};

// sceIoStat.mode: the file type bits and nine permission bits.
enum : unsigned int {
    SCE_STM_FDIR = 0x4000,
    SCE_STM_FREG = 0x8000,
    SCE_STM_PERM = 0x01FF,
};

enum : unsigned int { SCE_CST_MODE = 0x0001 };   // sceChstat: change the mode

struct sceIoStat {
    unsigned int mode;
    unsigned int attr;
    unsigned int size;            // low 32 bits of the size
    unsigned char ctime[8];       // reserved, second, minute, hour, day, month, year (2 bytes)
    unsigned char atime[8];
    unsigned char mtime[8];
    unsigned int hisize;          // high 32 bits of the size
    unsigned int private_[6];
};
static_assert(sizeof(sceIoStat) == 64);

struct sceIoDirent {
    sceIoStat stat;
    char name[256];
    uint32_t private_;
};
static_assert(sizeof(sceIoDirent) == 324);

constexpr int SCE_IO_MAX_FILES = 32;
constexpr int SCE_IO_NAME_MAX = 1023;

int sceOpen(const char* name, int flags, ...);
int sceClose(int fd);
int sceRead(int fd, void* buf, int nbyte);
int sceWrite(int fd, const void* buf, int nbyte);
int sceLseek(int fd, int offset, int whence);
int sceGetstat(const char* name, sceIoStat* stat);
int sceChstat(const char* name, sceIoStat* stat, unsigned int cbit);
int sceRename(const char* from, const char* to);
int sceRemove(const char* name);
int sceDopen(const char* name);
int sceDread(int fd, sceIoDirent* entry);   // 1 an entry, 0 the end, < 0 an error
int sceDclose(int fd);
// A device result -> the standard (positive) error number, 0 for success.
int sceStdioConvertError(int result);

// Open descriptors (tests check that nothing is left open).
int CdFileIoOpenCount();
// Closes every descriptor.
void CdFileIoReset();
