#include "tests/support/host_disk.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/wrap_real.h"

namespace {

long room = -1;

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

extern "C" {
ssize_t __real_pwrite(int fd, const void* buf, size_t size, off_t offset);
ssize_t __real_write(int fd, const void* buf, size_t size);

ssize_t __wrap_pwrite(int fd, const void* buf, size_t size, off_t offset) {
    const ssize_t n = fitting(fd, offset, size);
    return n < 0 ? n : __real_pwrite(fd, buf, static_cast<size_t>(n), offset);
}

ssize_t __wrap_write(int fd, const void* buf, size_t size) {
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const ssize_t n = at < 0 ? static_cast<ssize_t>(size) : fitting(fd, at, size);
    return n < 0 ? n : __real_write(fd, buf, static_cast<size_t>(n));
}
}
TEST_WRAP_REAL(__real_pwrite);
TEST_WRAP_REAL(__real_write);
