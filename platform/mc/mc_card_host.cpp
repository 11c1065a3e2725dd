/*
 * Host file primitives for the card layer: complete writes, file copies, sorted directory listings
 * and recursive removal, mostly addressed by name under an open directory descriptor. The copy
 * answers with a MC_RES_* code, while the others return plain results and leave the cause in
 * errno, so errno must be read before another call can change it. Removal recurses between entry
 * and tree, and takes an entry that is already missing as removed.
 */
#include "platform/mc/mc_card_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/mc/libmc.h"

int McCardHostFault(int err) { return err == ENOSPC || err == EDQUOT ? MC_RES_FULL : MC_RES_DENIED; }

bool McCardWriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so one is supplied here for callers that translate it.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int McCardCopyFile(int dirfd, const char* from, const char* to) {
    const int src = openat(dirfd, from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (src < 0) return McCardHostFault(errno);
    const int dst = openat(dirfd, to, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (dst < 0) {
        const int err = errno;
        close(src);
        return McCardHostFault(err);
    }
    bool ok = true;
    char buf[8192];
    for (;;) {
        ssize_t n = read(src, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!(ok = McCardWriteAll(dst, buf, static_cast<size_t>(n)))) break;
    }
    // The fsync is skipped after a failed read or write, which keeps that failure's errno for the
    // line below; the closes and the unlink could overwrite it.
    ok = ok && fsync(dst) == 0;
    const int err = errno;
    close(src);
    close(dst);
    if (ok) return MC_RES_OK;
    unlinkat(dirfd, to, 0);
    return McCardHostFault(err);
}

// The directory is read through the handle itself, rewound, into a buffer on
// the stack: a stream (opendir) costs another descriptor and a heap buffer of
// 32 KB for each of the dozens of listings a card operation can take. Only
// this layer reads its handles' positions.
bool McCardHostNames(int dirfd, std::vector<McCardHostName>& out) {
    out.clear();
    if (lseek(dirfd, 0, SEEK_SET) != 0) return false;
    alignas(8) char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = getdents64(dirfd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buf + at);
            // Advances before the skip below, since a `continue` would otherwise read the same
            // record forever.
            at += e->d_reclen;
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            out.push_back({e->d_name, e->d_type});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const McCardHostName& a, const McCardHostName& b) { return a.name < b.name; });
    return ok;
}

void McCardRemoveTree(int dirfd) {
    std::vector<McCardHostName> names;
    // The names are all collected before the first removal, so deleting cannot disturb the
    // listing.
    McCardHostNames(dirfd, names);
    for (const McCardHostName& e : names) {
        McCardRemoveEntry(dirfd, e.name.c_str());
    }
}

bool McCardGone(int dirfd, const char* name) {
    struct stat st;
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // Replaces the ENOENT a caller may have come in with, so an entry that still exists is not
        // reported as missing.
        errno = EIO;
        return false;
    }
    if (errno == ENOENT) return true;
    errno = EIO;
    return false;
}

// Call directly after the failed operation: it tests that call's errno, then confirms by a fresh
// lookup.
bool McCardAbsent(int dirfd, const char* name) { return errno == ENOENT && McCardGone(dirfd, name); }

bool McCardRemoveEntry(int dirfd, const char* name) {
    if (unlinkat(dirfd, name, 0) == 0 || McCardAbsent(dirfd, name)) return true;
    // Unlinking a directory gives EISDIR on Linux and EPERM under POSIX; other errors end here.
    if (errno != EISDIR && errno != EPERM) return false;
    const int sub = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) return false;
    McCardRemoveTree(sub);
    close(sub);
    // Anything left inside makes this fail, which is how a partial tree removal shows.
    return unlinkat(dirfd, name, AT_REMOVEDIR) == 0 || McCardAbsent(dirfd, name);
}
