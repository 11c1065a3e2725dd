/*
 * Stands between a program and the host's file calls, so a test can make the disk fill up, refuse
 * an open, fail a chosen call or stop altogether. Each __wrap_ function first asks seam(), which
 * numbers the call and may fail it; only then come the standing conditions, such as denied names,
 * refused links or the room left, and last the __real_ call. The HostDisk functions set and read
 * the file-level state that the wrappers share. Numbering starts with HostDiskCount, and until
 * then seam() lets everything through, while room, denials, refused links and file sync errors
 * work without it.
 */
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
#include <vector>

#include "tests/support/wrap_real.h"
#include <cstdlib>
extern "C" void __sanitizer_print_stack_trace();

// The helpers below use the __real_ calls, so their own look at a file is neither numbered nor
// failed and does not shift the call numbers a test relies on.
extern "C" int __real_fstat(int fd, struct stat* st);
extern "C" int __real_fstatat(int dirfd, const char* path, struct stat* st, int flags);

namespace {

// Bytes, not blocks: fitting() takes whole blocks from it, and a remainder smaller than a block
// stays unused.
long room = -1;
std::string fill_on;
std::string denied_dir, denied_file;

bool counting = false;
long calls = 0, changes = 0;
// Call numbers start at 1, so 0 here, as in also_fail_at and stop_at, matches no call.
long fail_at = 0;
long also_fail_at = 0;
int also_fail_err = 0;
int fail_err = 0;
int failed_kind = -1;
long failed_changes = -1;
std::vector<int> kinds;   // of every call counted
long stop_at = 0;
bool stopped = false;
bool no_links = false;
long directory_syncs = 0, listings = 0;
int file_sync_error = 0;

// Whether this call of `kind` (on descriptor `fd`, -1 for a path) fails,
// with errno set.
bool seam(int kind, bool change, int fd = -1) {
    // Output to the standard descriptors would otherwise shift the numbers. Calls by path pass -1
    // and are counted.
    if (!counting || (fd >= 0 && fd <= 2)) return false;
    // Calls after the stop are refused before the counters, so calls, changes and kinds keep the
    // values they had at the stopping call.
    if (stopped) {
        errno = EIO;
        return true;
    }
    ++calls;
    kinds.push_back(kind);
    // The number of changes goes up only for a changing call. A stop is tested before the single
    // faults, so when both fall on one call the stop wins and failed_kind stays as it was.
    if (change && ++changes == stop_at) {
        stopped = true;
        errno = EIO;
        return true;
    }
    if (calls == also_fail_at) {
        errno = also_fail_err;
        return true;
    }
    if (calls == fail_at) {
        failed_kind = kind;
        // A changing call has already been added to changes here: if the third change is the one
        // that fails, this holds 3.
        failed_changes = changes;
        if (getenv("HOST_DISK_TRACE")) __sanitizer_print_stack_trace();
        // Set after the trace, since getenv and the printing may change errno.
        errno = fail_err;
        return true;
    }
    return false;
}

bool ends_with(const char* s, const std::string& suffix) {
    const size_t n = std::strlen(s);
    return n >= suffix.size() && suffix.compare(0, suffix.size(), s + n - suffix.size()) == 0;
}

// Whether `path` in `dirfd` is an object the account may not open.
bool denied(int dirfd, const char* path) {
    // The name must equal the path exactly as passed to openat, and the object must exist with the
    // matching type. Links are not followed, so a symbolic link of that name is not denied.
    struct stat st;
    const bool dir = !denied_dir.empty() && denied_dir == path, file = !denied_file.empty() && denied_file == path;
    if (!(dir || file) || __real_fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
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
    // No limit, an empty write, or anything but a plain file passes whole; if fstat fails, the
    // real write is left to report the bad descriptor.
    struct stat st;
    if (room < 0 || size == 0 || __real_fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return static_cast<ssize_t>(size);
    const off_t block = block_of(fd);
    auto taken = [&](off_t n) { return (n + block - 1) / block * block; };
    const off_t end = offset + static_cast<off_t>(size);
    // Only blocks beyond the file's present end cost room, so overwriting, or filling up the last
    // block, succeeds even with room 0.
    const off_t growth = taken(std::max(end, st.st_size)) - taken(st.st_size);
    if (growth <= room) {
        room -= growth;
        return static_cast<ssize_t>(size);
    }
    // As far as the blocks left go.
    const off_t limit = taken(st.st_size) + room / block * block;
    // With 4096-byte blocks, a 5000-byte file, room 10000 and 12000 bytes at offset 5000, growth
    // is 20480 - 8192 = 12288, too much. The limit is 8192 + 8192 = 16384, so 11384 bytes fit and
    // room drops to 1808. A write starting at or past the limit gets ENOSPC instead of a short
    // count.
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

const char* HostCallName(int kind) {
    // The order must follow enum HostCall, as the kind is the index.
    static const char* const names[HOST_CALL_KINDS] = {"open",   "read", "write",     "flush", "rename",
                                                       "link",   "unlink", "directory", "stat",  "room"};
    return kind >= 0 && kind < HOST_CALL_KINDS ? names[kind] : "none";
}

// Restarts the numbers but leaves armed faults and a stop in place; after a stop nothing is
// counted until HostDiskReset.
void HostDiskCount() {
    counting = true;
    calls = changes = 0;
    kinds.clear();
}
int HostDiskCallKind(long n) { return n >= 1 && n <= static_cast<long>(kinds.size()) ? kinds[static_cast<size_t>(n - 1)] : -1; }
long HostDiskCalls() { return calls; }
long HostDiskChanges() { return changes; }
void HostDiskFailCall(long n, int err) {
    fail_at = n;
    fail_err = err;
    failed_kind = -1;
    failed_changes = -1;
}
void HostDiskAlsoFailCall(long n, int err) {
    also_fail_at = n;
    also_fail_err = err;
}
int HostDiskFailedKind() { return failed_kind; }
long HostDiskFailedAtChange() { return failed_changes; }
void HostDiskStopAtChange(long n) { stop_at = n; }
bool HostDiskStopped() { return stopped; }
void HostDiskNoLinks(bool on) { no_links = on; }
long HostDiskDirectorySyncs() { return directory_syncs; }
long HostDiskListings() { return listings; }
void HostDiskFailFileSyncs(int err) { file_sync_error = err; }

// The directory sync and listing totals are kept, so a test compares them before and after an
// operation.
void HostDiskReset() {
    room = -1;
    fill_on.clear();
    denied_dir.clear();
    denied_file.clear();
    counting = stopped = no_links = false;
    calls = changes = fail_at = also_fail_at = stop_at = 0;
    fail_err = file_sync_error = 0;
    failed_kind = -1;
    failed_changes = -1;
}

extern "C" {
ssize_t __real_pwrite(int fd, const void* buf, size_t size, off_t offset);
ssize_t __real_write(int fd, const void* buf, size_t size);
int __real_openat(int dirfd, const char* path, int flags, ...);
ssize_t __real_read(int fd, void* buf, size_t size);
ssize_t __real_pread(int fd, void* buf, size_t size, off_t offset);
int __real_fsync(int fd);
int __real_renameat(int from_dir, const char* from, int to_dir, const char* to);
int __real_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
int __real_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);
int __real_unlinkat(int dirfd, const char* path, int flags);
int __real_mkdirat(int dirfd, const char* path, mode_t mode);
ssize_t __real_getdents64(int fd, void* buf, size_t size);
int __real_stat(const char* path, struct stat* st);

ssize_t __wrap_read(int fd, void* buf, size_t size) {
    return seam(HOST_READ, false, fd) ? -1 : __real_read(fd, buf, size);
}

ssize_t __wrap_pread(int fd, void* buf, size_t size, off_t offset) {
    return seam(HOST_READ, false, fd) ? -1 : __real_pread(fd, buf, size, offset);
}

int __wrap_fsync(int fd) {
    if (seam(HOST_FLUSH, false, fd)) return -1;
    struct stat st;
    // Counted once the seam lets the call through, before the real sync's result is known.
    if (__real_fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) directory_syncs++;
    if (__real_fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && file_sync_error) {
        errno = file_sync_error;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_renameat(int from_dir, const char* from, int to_dir, const char* to) {
    return seam(HOST_RENAME, true) ? -1 : __real_renameat(from_dir, from, to_dir, to);
}

int __wrap_renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
    return seam(HOST_RENAME, true) ? -1 : __real_renameat2(from_dir, from, to_dir, to, flags);
}

int __wrap_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    if (seam(HOST_LINK, true)) return -1;
    // Tested after the seam, so a refused link still counts as a call and a change.
    if (no_links) {
        errno = EPERM;
        return -1;
    }
    return __real_linkat(from_dir, from, to_dir, to, flags);
}

int __wrap_unlinkat(int dirfd, const char* path, int flags) {
    return seam(HOST_UNLINK, true) ? -1 : __real_unlinkat(dirfd, path, flags);
}

int __wrap_mkdirat(int dirfd, const char* path, mode_t mode) {
    return seam(HOST_DIRECTORY, true) ? -1 : __real_mkdirat(dirfd, path, mode);
}

ssize_t __wrap_getdents64(int fd, void* buf, size_t size) {
    if (seam(HOST_DIRECTORY, false, fd)) return -1;
    // Counts reads, not directories: one listing usually takes several, the last returning 0.
    listings++;
    return __real_getdents64(fd, buf, size);
}

int __wrap_stat(const char* path, struct stat* st) { return seam(HOST_STAT, false) ? -1 : __real_stat(path, st); }

int __wrap_fstat(int fd, struct stat* st) { return seam(HOST_STAT, false, fd) ? -1 : __real_fstat(fd, st); }

int __wrap_fstatat(int dirfd, const char* path, struct stat* st, int flags) {
    return seam(HOST_STAT, false) ? -1 : __real_fstatat(dirfd, path, st, flags);
}

ssize_t __wrap_pwrite(int fd, const void* buf, size_t size, off_t offset) {
    if (seam(HOST_WRITE, true, fd)) return -1;
    const ssize_t n = fitting(fd, offset, size);
    return n < 0 ? n : __real_pwrite(fd, buf, static_cast<size_t>(n), offset);
}

ssize_t __wrap_write(int fd, const void* buf, size_t size) {
    if (seam(HOST_WRITE, true, fd)) return -1;
    // A descriptor without a position, such as a pipe, makes lseek fail and is written without a
    // limit.
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const ssize_t n = at < 0 ? static_cast<ssize_t>(size) : fitting(fd, at, size);
    return n < 0 ? n : __real_write(fd, buf, static_cast<size_t>(n));
}

int __wrap_fstatvfs(int fd, struct statvfs* st) {
    if (seam(HOST_ROOM, false, fd)) return -1;
    const int r = __real_fstatvfs(fd, st);
    if (r == 0 && room >= 0 && st->f_frsize > 0) {
        // Rounded down to whole blocks: room 10000 with 4096-byte blocks reports 2. The disk's
        // total size stays the real one.
        st->f_bavail = static_cast<fsblkcnt_t>(room) / st->f_frsize;
        st->f_bfree = st->f_bavail;
    }
    return r;
}

int __wrap_openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode argument exists only with these flags, and reading it otherwise is undefined.
    // O_TMPFILE shares bits with O_DIRECTORY, so all its bits are compared.
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    if (seam(HOST_OPEN, (flags & O_CREAT) != 0)) return -1;
    if (denied(dirfd, path)) {
        errno = EACCES;
        return -1;
    }
    // Fires once, then forgets the suffix. The empty test is needed because an empty suffix would
    // match every path. The open itself goes on, so the file is created and later writes that need
    // new blocks fail.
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
TEST_WRAP_REAL(__real_read);
TEST_WRAP_REAL(__real_pread);
TEST_WRAP_REAL(__real_fsync);
TEST_WRAP_REAL(__real_renameat);
TEST_WRAP_REAL(__real_renameat2);
TEST_WRAP_REAL(__real_linkat);
TEST_WRAP_REAL(__real_unlinkat);
TEST_WRAP_REAL(__real_mkdirat);
TEST_WRAP_REAL(__real_getdents64);
TEST_WRAP_REAL(__real_stat);
TEST_WRAP_REAL(__real_fstat);
TEST_WRAP_REAL(__real_fstatat);
