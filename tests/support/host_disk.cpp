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
std::string fill_on;
std::string denied_dir, denied_file;

bool ends_with(const char* s, const std::string& suffix) {
    const size_t n = std::strlen(s);
    return n >= suffix.size() && suffix.compare(0, suffix.size(), s + n - suffix.size()) == 0;
}

// Whether `path` in `dirfd` is an object the account may not open.
bool denied(int dirfd, const char* path) {
    struct stat st;
    const bool dir = !denied_dir.empty() && denied_dir == path, file = !denied_file.empty() && denied_file == path;
    if (!(dir || file) || fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return dir ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

extern "C" int __real_fstatvfs(int fd, struct statvfs* st);

// The disk's block: a file takes its size in whole blocks.
off_t block_of(int fd) {
    struct statvfs st;
    return __real_fstatvfs(fd, &st) == 0 && st.f_frsize > 0 ? static_cast<off_t>(st.f_frsize) : 4096;
}

// How many of `size` bytes at `offset` of `fd` fit; -1 with errno set when
// none does.
ssize_t fitting(int fd, off_t offset, size_t size) {
    struct stat st;
    if (room < 0 || size == 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return static_cast<ssize_t>(size);
    const off_t block = block_of(fd);
    auto taken = [&](off_t n) { return (n + block - 1) / block * block; };
    const off_t end = offset + static_cast<off_t>(size);
    const off_t growth = taken(std::max(end, st.st_size)) - taken(st.st_size);
    if (growth <= room) {
        room -= growth;
        return static_cast<ssize_t>(size);
    }
    // As far as the blocks left go.
    const off_t limit = taken(st.st_size) + room / block * block;
    if (limit <= offset) {
        errno = ENOSPC;
        return -1;
    }
    room -= limit - taken(st.st_size);
    return static_cast<ssize_t>(limit - offset);
}

}  // namespace

void HostDiskSetRoom(long bytes) { room = bytes; }
long HostDiskRoom() { return room; }
void HostDiskFillOnCreate(const std::string& suffix) { fill_on = suffix; }
void HostDiskDenyDirectory(const std::string& name) { denied_dir = name; }
void HostDiskDenyFile(const std::string& name) { denied_file = name; }

void HostDiskReset() {
    room = -1;
    fill_on.clear();
    denied_dir.clear();
    denied_file.clear();
}

extern "C" {
ssize_t __real_pwrite(int fd, const void* buf, size_t size, off_t offset);
ssize_t __real_write(int fd, const void* buf, size_t size);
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
    if (denied(dirfd, path)) {
        errno = EACCES;
        return -1;
    }
    if ((flags & O_CREAT) && !fill_on.empty() && ends_with(path, fill_on)) {
        fill_on.clear();
        room = 0;
    }
    return __real_openat(dirfd, path, flags, mode);
}
}
TEST_WRAP_REAL(__real_pwrite);
TEST_WRAP_REAL(__real_write);
TEST_WRAP_REAL(__real_fstatvfs);
TEST_WRAP_REAL(__real_openat);
