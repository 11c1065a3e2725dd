/*
 * Carries out the console's file and directory calls on the host. A name is split into device and
 * path: host paths are walked directory by directory below the host directory, disc paths are
 * looked up in the mounted disc. Open files and directories share one fixed table, and the number
 * given to the caller is the slot's index plus one. Failures come back as negative SCE codes.
 */
#include "platform/cdvd/cd_fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/cdvd/cd_disc.h"
#include "platform/cdvd/cd_host_dirs.h"

namespace {

enum Device { DEV_HOST, DEV_DISC };
enum Kind { FREE, HOST_FILE, DISC_FILE, HOST_DIR };

// The kind decides which fields count. A default Desc is a free slot, so assigning Desc{} releases
// one, but it does not close the host descriptor: that has to be done before.
struct Desc {
    Kind kind = FREE;
    int fd = -1;                    // host descriptor of a host file
    std::string path;               // host file of a disc file
    uint64_t size = 0;              // disc file
    uint64_t pos = 0;               // disc file
    struct Entry {
        std::string name;
        struct stat st;
    };
    std::vector<Entry> entries;     // directory entries, sorted
    // Index of the entry sceDread looks at next.
    size_t next = 0;
};

Desc table[SCE_IO_MAX_FILES];

// Turns a host errno into the negative code the callers return; codes without a counterpart become
// an I/O error. ELOOP is what O_NOFOLLOW gives for a symbolic link, hence the access error.
int err(int e) {
    switch (e) {
    case ENOENT: return -SCE_ENOENT;
    case EACCES:
    case EPERM:
    case ELOOP: return -SCE_EACCES;
    case EEXIST: return -SCE_EEXIST;
    case EBADF: return -SCE_EBADF;
    case ENOTDIR: return -SCE_ENOTDIR;
    case EISDIR: return -SCE_EISDIR;
    case EINVAL: return -SCE_EINVAL;
    case EMFILE:
    case ENFILE: return -SCE_EMFILE;
    case ENOSPC: return -SCE_ENOSPC;
    case ENAMETOOLONG: return -SCE_ENAMETOOLONG;
    case ENOTEMPTY: return -SCE_ENOTEMPTY;
    default: return -SCE_EIO;
    }
}

bool starts(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Splits "device:path"; returns 0 or a negative error.
int split(const char* name, Device& dev, const char*& path) {
    if (!name) return -SCE_EINVAL;
    if (std::strlen(name) > static_cast<size_t>(SCE_IO_NAME_MAX)) return -SCE_ENAMETOOLONG;
    if (starts(name, "host0:")) {
        dev = DEV_HOST;
        // The path points into the caller's string, just past the prefix: "host0:a/b" leaves
        // "a/b".
        path = name + 6;
    } else if (starts(name, "sim:")) {
        dev = DEV_HOST;
        path = name + 4;
    } else if (starts(name, "atfile:")) {
        // "atfile:HOST,PATH": the host part names the machine, not a file.
        const char* comma = std::strchr(name + 7, ',');
        if (!comma) return -SCE_ENOENT;
        dev = DEV_HOST;
        path = comma + 1;
    } else if (starts(name, "cdrom0:")) {
        dev = DEV_DISC;
        path = name + 7;
    } else {
        return -SCE_ENODEV;
    }
    return 0;
}

// A host-device path, opened as the directory that holds it and the name
// inside it. The walk from the host directory opens each directory with
// O_NOFOLLOW, so no symbolic link is followed and nothing swapped in after
// a check can lead outside. The root itself has the leaf ".".
struct HostName {
    int dir = -1;
    std::string leaf;
    bool is_root = false;
    HostName() = default;
    // The destructor closes dir, so a copy would close the same descriptor twice.
    HostName(const HostName&) = delete;
    HostName& operator=(const HostName&) = delete;
    ~HostName() {
        if (dir >= 0) close(dir);
    }
};

// Only the directories on the way have to exist. The leaf is not looked at, which lets sceOpen
// create it and leaves a missing one for the caller's own call to report.
int resolve(const char* path, HostName& out) {
    const std::string& root = CdHostHostDir();
    if (root.empty()) return -SCE_ENODEV;
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = path;; ++p) {
        // The terminating zero counts as a separator, so the last part is stored like the others:
        // "/a//./b\c" gives a, b and c.
        if (*p == '/' || *p == '\\' || *p == '\0') {
            // Refused wherever it stands, even in "a/..", which would stay inside the root.
            if (part == "..") return -SCE_EACCES;
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    // Opened without O_NOFOLLOW: the host directory itself may be a link, the parts below it may
    // not.
    out.dir = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (out.dir < 0) return -SCE_ENODEV;
    out.is_root = parts.empty();
    if (parts.empty()) {
        out.leaf.assign(1, '.');   // not = ".": GCC 12 at -O2 warns falsely (-Wrestrict)
        return 0;
    }
    // Stops short of the last part: for a/b/c it opens a, then b inside it, and keeps c as the
    // leaf. One directory is held at a time, and the destructor closes the last.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        int next = openat(out.dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A link where a directory is named is refused, as a link itself.
            int e = errno;
            struct stat st;
            if (fstatat(out.dir, parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return -SCE_EACCES;
            // The code kept from openat, since fstatat may have changed errno.
            return err(e);
        }
        close(out.dir);
        out.dir = next;
    }
    out.leaf = parts.back();
    return 0;
}

// Finds a free slot without claiming it. The slot stays free until the caller sets its kind, so a
// caller that fails before then has nothing to give back.
int alloc() {
    for (int i = 0; i < SCE_IO_MAX_FILES; ++i)
        if (table[i].kind == FREE) return i;
    return -1;
}

// Numbers start at 1, so 0 and negative values are rejected along with those past the table and
// those of closed slots.
Desc* lookup(int fd) {
    int i = fd - 1;
    if (i < 0 || i >= SCE_IO_MAX_FILES || table[i].kind == FREE) return nullptr;
    return &table[i];
}

// Writes UTC in plain binary, not BCD, with the year's low byte first: 2001 is 0x07d1 and is
// stored as 0xd1, 0x07.
void put_time(unsigned char* out, time_t t) {
    struct tm tm;
    gmtime_r(&t, &tm);
    int year = tm.tm_year + 1900;
    out[0] = 0;
    out[1] = static_cast<unsigned char>(tm.tm_sec);
    out[2] = static_cast<unsigned char>(tm.tm_min);
    out[3] = static_cast<unsigned char>(tm.tm_hour);
    out[4] = static_cast<unsigned char>(tm.tm_mday);
    out[5] = static_cast<unsigned char>(tm.tm_mon + 1);
    out[6] = static_cast<unsigned char>(year & 0xff);
    out[7] = static_cast<unsigned char>(year >> 8);
}

void fill_stat(sceIoStat* out, const struct stat& st) {
    std::memset(out, 0, sizeof *out);
    out->mode = (S_ISDIR(st.st_mode) ? SCE_STM_FDIR : S_ISREG(st.st_mode) ? SCE_STM_FREG : 0u) |
                (static_cast<unsigned int>(st.st_mode) & SCE_STM_PERM);
    uint64_t size = static_cast<uint64_t>(st.st_size);
    // The size is split into 32-bit halves: 5 GiB gives 0x40000000 here and 1 in hisize.
    out->size = static_cast<unsigned int>(size);
    out->hisize = static_cast<unsigned int>(size >> 32);
    put_time(out->ctime, st.st_ctime);
    put_time(out->atime, st.st_atime);
    put_time(out->mtime, st.st_mtime);
}

int open_disc(const char* path, int flags) {
    if ((flags & 3) != SCE_RDONLY) return -SCE_EACCES;
    CdDiscRefresh();
    const CdDiscFile* f = CdDiscFind(path);
    if (!f) return -SCE_ENOENT;
    int i = alloc();
    if (i < 0) return -SCE_EMFILE;
    // Path and size are copied from the disc's table, so the open file outlives a remount. No host
    // file is opened yet; sceRead does that on each call.
    table[i] = Desc{};
    table[i].kind = DISC_FILE;
    table[i].path = f->host_path;
    table[i].size = f->size;
    return i + 1;
}

}  // namespace

int sceOpen(const char* name, int flags, ...) {
    Device dev;
    const char* path;
    if (int r = split(name, dev, path)) return r;
    if (dev == DEV_DISC) return open_disc(path, flags);
    int o;
    switch (flags & 3) {
    case SCE_RDONLY: o = O_RDONLY; break;
    case SCE_WRONLY: o = O_WRONLY; break;
    case SCE_RDWR: o = O_RDWR; break;
    default: return -SCE_EINVAL;
    }
    if (flags & SCE_CREAT) o |= O_CREAT;
    if (flags & SCE_TRUNC) o |= O_TRUNC;
    if (flags & SCE_EXCL) o |= O_EXCL;
    if (flags & SCE_APPEND) o |= O_APPEND;
    HostName host;
    if (int r = resolve(path, host)) return r;
    // A slot is looked for before the host file is touched, so a full table cannot leave a file
    // created or emptied behind a failed open.
    int i = alloc();
    if (i < 0) return -SCE_EMFILE;
    int fd = openat(host.dir, host.leaf.c_str(), o | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return err(errno);
    struct stat st;
    // The host lets a directory be opened for reading, so it is turned away here; directories go
    // through sceDopen.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -SCE_EISDIR;
    }
    table[i] = Desc{};
    table[i].kind = HOST_FILE;
    table[i].fd = fd;
    return i + 1;
}

int sceClose(int fd) {
    Desc* d = lookup(fd);
    // Directories have their own close call and are refused here, as sceDclose refuses files.
    if (!d || d->kind == HOST_DIR) return -SCE_EBADF;
    // A disc file holds no host descriptor between reads, so clearing its slot is enough.
    if (d->kind == HOST_FILE) close(d->fd);
    *d = Desc{};
    return 0;
}

int sceRead(int fd, void* buf, int nbyte) {
    Desc* d = lookup(fd);
    if (!d || d->kind == HOST_DIR) return -SCE_EBADF;
    if (nbyte < 0 || (nbyte > 0 && !buf)) return -SCE_EINVAL;
    if (d->kind == HOST_FILE) {
        // The position of a host file is the host descriptor's own; pos serves disc files only.
        ssize_t n = read(d->fd, buf, static_cast<size_t>(nbyte));
        return n < 0 ? err(errno) : static_cast<int>(n);
    }
    // Cuts the request at the end of the file: at 3000 of 4000 bytes, a request for 2048 becomes
    // 1000. At or past the end it becomes 0.
    uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(nbyte), d->pos < d->size ? d->size - d->pos : 0);
    if (want == 0) return 0;
    int hfd = open(d->path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (hfd < 0) return -SCE_EIO;
    ssize_t n = pread(hfd, buf, want, static_cast<off_t>(d->pos));
    close(hfd);
    if (n < 0) return -SCE_EIO;
    // Moves on by what was really read, so after a short read the next call continues at the right
    // byte.
    d->pos += static_cast<uint64_t>(n);
    return static_cast<int>(n);
}

int sceWrite(int fd, const void* buf, int nbyte) {
    Desc* d = lookup(fd);
    // Disc files are refused here as well as directories.
    if (!d || d->kind != HOST_FILE) return -SCE_EBADF;
    if (nbyte < 0 || (nbyte > 0 && !buf)) return -SCE_EINVAL;
    ssize_t n = write(d->fd, buf, static_cast<size_t>(nbyte));
    return n < 0 ? err(errno) : static_cast<int>(n);
}

int sceLseek(int fd, int offset, int whence) {
    Desc* d = lookup(fd);
    if (!d || d->kind == HOST_DIR) return -SCE_EBADF;
    if (d->kind == HOST_FILE) {
        int w = whence == SCE_SEEK_SET ? SEEK_SET : whence == SCE_SEEK_CUR ? SEEK_CUR : whence == SCE_SEEK_END ? SEEK_END : -1;
        if (w < 0) return -SCE_EINVAL;
        off_t r = lseek(d->fd, offset, w);
        if (r < 0) return err(errno);
        return r > INT_MAX ? -SCE_EINVAL : static_cast<int>(r);
    }
    int64_t base = whence == SCE_SEEK_SET ? 0 : whence == SCE_SEEK_CUR ? static_cast<int64_t>(d->pos)
                 : whence == SCE_SEEK_END ? static_cast<int64_t>(d->size) : -1;
    // A base of -1 stands for an unknown whence. The sum is taken in 64 bits and must fit the int
    // result; a position past the end is allowed, and reads there return 0.
    if (base < 0 || base + offset < 0 || base + offset > INT_MAX) return -SCE_EINVAL;
    d->pos = static_cast<uint64_t>(base + offset);
    return static_cast<int>(d->pos);
}

int sceGetstat(const char* name, sceIoStat* stat_out) {
    if (!stat_out) return -SCE_EINVAL;
    Device dev;
    const char* path;
    if (int r = split(name, dev, path)) return r;
    if (dev == DEV_DISC) {
        CdDiscRefresh();
        const CdDiscFile* f = CdDiscFind(path);
        if (!f) return -SCE_ENOENT;
        std::memset(stat_out, 0, sizeof *stat_out);
        // Disc files have no host mode or times shown: they read as regular files with read
        // permission for all, and the times stay zero.
        stat_out->mode = SCE_STM_FREG | 0444;
        stat_out->size = static_cast<unsigned int>(f->size);
        stat_out->hisize = static_cast<unsigned int>(f->size >> 32);
        return 0;
    }
    HostName host;
    if (int r = resolve(path, host)) return r;
    struct stat st;
    // The status is that of the name itself. A symbolic link is not followed, and fill_stat then
    // sets neither the file nor the directory bit.
    if (fstatat(host.dir, host.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return err(errno);
    fill_stat(stat_out, st);
    return 0;
}

int sceChstat(const char* name, sceIoStat* stat_in, unsigned int cbit) {
    if (!stat_in) return -SCE_EINVAL;
    Device dev;
    const char* path;
    if (int r = split(name, dev, path)) return r;
    if (dev == DEV_DISC) return -SCE_EACCES;
    // Only the mode can be changed on the host.
    if (cbit & ~SCE_CST_MODE) return -SCE_EINVAL;
    HostName host;
    if (int r = resolve(path, host)) return r;
    // With no bit set nothing changes, but the path has been walked by now, so a missing directory
    // on the way is still reported.
    if (!(cbit & SCE_CST_MODE)) return 0;
    // Changed through a descriptor of the file itself: a link is refused.
    int fd = openat(host.dir, host.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return err(errno);
    // The error is worked out before close, which could change errno.
    int r = fchmod(fd, stat_in->mode & SCE_STM_PERM) != 0 ? err(errno) : 0;
    close(fd);
    return r;
}

int sceRename(const char* from, const char* to) {
    Device d1, d2;
    const char *p1, *p2;
    if (int r = split(from, d1, p1)) return r;
    if (int r = split(to, d2, p2)) return r;
    if (d1 == DEV_DISC || d2 == DEV_DISC) return -SCE_EACCES;
    HostName h1, h2;
    if (int r = resolve(p1, h1)) return r;
    if (int r = resolve(p2, h2)) return r;
    // The root's leaf is ".", which stands for the host directory itself and must not be moved or
    // replaced.
    if (h1.is_root || h2.is_root) return -SCE_EACCES;
    // Both names are taken relative to directories already held open, so the walk is not repeated
    // by path. A link is renamed itself, not its target.
    if (renameat(h1.dir, h1.leaf.c_str(), h2.dir, h2.leaf.c_str()) != 0) return err(errno);
    return 0;
}

int sceRemove(const char* name) {
    Device dev;
    const char* path;
    if (int r = split(name, dev, path)) return r;
    if (dev == DEV_DISC) return -SCE_EACCES;
    HostName host;
    if (int r = resolve(path, host)) return r;
    struct stat st;
    if (fstatat(host.dir, host.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return err(errno);
    // Tested beforehand because hosts differ in the error unlink gives for a directory.
    if (S_ISDIR(st.st_mode)) return -SCE_EISDIR;
    if (unlinkat(host.dir, host.leaf.c_str(), 0) != 0) return err(errno);
    return 0;
}

int sceDopen(const char* name) {
    Device dev;
    const char* path;
    if (int r = split(name, dev, path)) return r;
    if (dev == DEV_DISC) return -SCE_ENODEV;
    HostName host;
    if (int r = resolve(path, host)) return r;
    int dfd = openat(host.dir, host.leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0) return err(errno);
    // From here on the stream owns dfd and closedir closes it; only when fdopendir fails does it
    // have to be closed by hand.
    DIR* d = fdopendir(dfd);
    if (!d) {
        close(dfd);
        return err(errno);
    }
    int i = alloc();
    if (i < 0) {
        closedir(d);
        return -SCE_EMFILE;
    }
    table[i] = Desc{};
    table[i].kind = HOST_DIR;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    // Listing order must not depend on the host file system.
    std::sort(names.begin(), names.end());
    // Each entry's status is taken now, inside the directory just opened.
    for (const std::string& n : names) {
        struct stat st;
        // An entry deleted since the listing has no status any more and is left out.
        if (fstatat(dirfd(d), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) table[i].entries.push_back({n, st});
    }
    // The listing is complete in the slot, so no host handle stays open while sceDread works
    // through it.
    closedir(d);
    return i + 1;
}

// Returns 1 for each entry handed over and 0 at the end of the listing.
int sceDread(int fd, sceIoDirent* entry) {
    Desc* d = lookup(fd);
    if (!d || d->kind != HOST_DIR) return -SCE_EBADF;
    if (!entry) return -SCE_EINVAL;
    while (d->next < d->entries.size()) {
        const std::string& n = d->entries[d->next].name;
        const struct stat& st = d->entries[d->next].st;
        d->next++;
        // A name that does not fit with its terminating zero is passed over, not cut. next has
        // already moved on, so the loop cannot stay on it.
        if (n.size() >= sizeof entry->name) continue;
        std::memset(entry, 0, sizeof *entry);
        fill_stat(&entry->stat, st);
        std::memcpy(entry->name, n.c_str(), n.size() + 1);
        return 1;
    }
    return 0;
}

int sceDclose(int fd) {
    Desc* d = lookup(fd);
    if (!d || d->kind != HOST_DIR) return -SCE_EBADF;
    *d = Desc{};
    return 0;
}

// Turns a negative result into its positive error code; zero and positive results, such as byte
// counts, give 0.
int sceStdioConvertError(int result) { return result < 0 ? -result : 0; }

int CdFileIoOpenCount() {
    int n = 0;
    // The comparison counts as 0 or 1, so files and directories in use are added up alike.
    for (const Desc& d : table) n += d.kind != FREE;
    return n;
}

void CdFileIoReset() {
    for (Desc& d : table) {
        // Closed before the slot is cleared, as clearing would lose the host descriptor. Numbers
        // handed out earlier are invalid afterwards, until their slots are used again.
        if (d.kind == HOST_FILE) close(d.fd);
        d = Desc{};
    }
}
