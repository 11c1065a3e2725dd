// Whole-file reads and writes for the data tools (tools/lib/tool_file.h).
#include "tools/lib/tool_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// The type check runs on the open descriptor, so it holds for the very file that is read. A failed
// check leaves `out` as it was; a read that fails midway leaves the bytes got so far.
bool ToolReadFile(const std::string& path, std::vector<unsigned char>& out, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read '" + path + "': " + (S_ISDIR(st.st_mode) ? "it is a directory" : "not a regular file");
        close(fd);
        return false;
    }
    out.clear();
    unsigned char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            error = "cannot read '" + path + "': " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return true;
}

bool ToolWriteFile(const std::string& path, const void* data, size_t size, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    // Cleared so that a stale value is not reported; EIO is named when no call sets a reason.
    errno = 0;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // Saved before fclose, which can change errno. fclose also flushes the buffer, so a full disk
    // may show only there.
    int e = errno;
    if (std::fclose(f) != 0) {
        ok = false;
        if (e == 0) e = errno;
    }
    if (!ok) error = "cannot write '" + path + "': " + std::strerror(e ? e : EIO);
    return ok;
}
