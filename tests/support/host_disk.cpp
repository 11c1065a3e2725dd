#include "tests/support/host_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "tests/support/wrap_real.h"

namespace {

long room = -1;
std::string denied;

// How many of `size` bytes at `offset` of `fd` fit; -1 with errno set when
// none does.
ssize_t fitting(int fd, off_t offset, size_t size) {
    struct stat st;
    if (room < 0 || size == 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return static_cast<ssize_t>(size);
    const off_t end = offset + static_cast<off_t>(size);
    const off_t growth = end > st.st_size ? end - std::max(st.st_size, offset) : 0;
    if (growth <= room) {
        room -= growth;
        return static_cast<ssize_t>(size);
    }
    // Over the file's own bytes, then as far as the room goes.
    const off_t inside = st.st_size > offset ? st.st_size - offset : 0;
    const off_t fits = inside + room;
    if (fits <= 0) {
        errno = ENOSPC;
        return -1;
    }
    room = 0;
    return static_cast<ssize_t>(fits);
}

}  // namespace

void HostDiskSetRoom(long bytes) { room = bytes; }
long HostDiskRoom() { return room; }
void HostDiskDenyDirectory(const std::string& name) { denied = name; }

extern "C" {
ssize_t __real_pwrite(int fd, const void* buf, size_t size, off_t offset);
ssize_t __real_write(int fd, const void* buf, size_t size);
int __real_fstatvfs(int fd, struct statvfs* st);
int __real_openat(int dirfd, const char* path, int flags, ...);

ssize_t __wrap_pwrite(int fd, const void* buf, size_t size, off_t offset) {
    const ssize_t n = fitting(fd, offset, size);
    return n < 0 ? n : __real_pwrite(fd, buf, static_cast<size_t>(n), offset);
}

ssize_t __wrap_write(int fd, const void* buf, size_t size) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const ssize_t n = at < 0 ? static_cast<ssize_t>(size) : fitting(fd, at, size);
    return n < 0 ? n : __real_write(fd, buf, static_cast<size_t>(n));
}

int __wrap_fstatvfs(int fd, struct statvfs* st) {
    const int r = __real_fstatvfs(fd, st);
    if (r == 0 && room >= 0 && st->f_frsize > 0) {
        st->f_bavail = static_cast<fsblkcnt_t>(room) / st->f_frsize;
        st->f_bfree = st->f_bavail;
    }
    return r;
}

int __wrap_openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    if (!denied.empty() && std::strcmp(path, denied.c_str()) == 0) {
        struct stat st;
        if (fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            errno = EACCES;
            return -1;
        }
    }
    return __real_openat(dirfd, path, flags, mode);
}
}
TEST_WRAP_REAL(__real_pwrite);
TEST_WRAP_REAL(__real_write);
TEST_WRAP_REAL(__real_fstatvfs);
TEST_WRAP_REAL(__real_openat);
