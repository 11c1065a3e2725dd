/*
 * Puts the selected device in front of a caller's file name and runs the host calls for it under
 * one semaphore, so that threads take turns. The device choice, the semaphore and the state of the
 * background read share one static record, `hd`. zuHdInit creates the semaphore; without it the
 * calls still run, but nothing serialises them. Reads funnel into read_locked and status calls
 * into status_call. The background read runs zuHdRead_2 on its own thread and leaves an end code
 * that the caller polls.
 */
#include "zu/cd/zu_hd.h"

#include <cstring>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_sync.h"
#include "zu/sys/zu_system.h"

namespace {

constexpr int READ_THREAD_STACK = 8 * 1024;
constexpr int OPEN_RETRY = -503;
constexpr int HD_ERROR = 5;

struct ReadArgs {
    const char* name;
    void* buf;
    int size;
    int offset;
};

struct HdWork {
    char hostname[ZU_HD_HOSTNAME_SIZE];
    // 0 is host0:, 1 is sim:, 2 is the name in `hostname`; only zuHdSetHostName sets 2.
    int select;
    // Last choice made through zuHdSelectDeviceName, so 0 or 1; a null host name falls back to it.
    int saved_select;
    int sema;
    int initialized;
    int end_code;         // 0 idle, 1 running, 2 done, -1 failed
    int saved_end_code;   // 1 after a success or when idle, 2 after a failure, 0 while running
    int thread_priority;
    // The read thread gets this by address, so it has to outlive the call that starts the thread.
    ReadArgs args;
};

HdWork hd = {"atfile:", 0, 0, -1, 0, 0, 1, 0, {}};

// One stack is enough because zuHdNonBlockRead_2 starts nothing while end_code is 1.
alignas(16) u_char read_thread_stack[READ_THREAD_STACK];

const char* device_name(int i) {
    switch (i) {
    case 0: return "host0:";
    case 1: return "sim:";
    default: return hd.hostname;
    }
}

// Reads with the semaphore held.
int read_locked(const char* name, void* buf, int size, int offset) {
    char path[ZU_HD_NAME_SIZE];
    if (!buf || size < 0 || offset < 0 || !hd_conv_filename(path, name)) return 0;
    int fd = sceOpen(path, SCE_RDONLY);
    if (fd < 0) return 0;
    int n = 0;
    int length = sceLseek(fd, 0, SCE_SEEK_END);
    if (length > offset) {
        // Size 0 means everything up to the end, so the buffer must hold that much. In a 100-byte
        // file at offset 40, sizes 0 and 200 both read 60 bytes and size 16 reads 16. An offset at
        // or past the end, or a failed seek, leaves the result at 0.
        int want = length - offset;
        if (size != 0 && size < want) want = size;
        if (sceLseek(fd, offset, SCE_SEEK_SET) == offset) n = sceRead(fd, buf, want);
        if (n < 0) n = 0;
    }
    sceClose(fd);
    return n;
}

int read_bytes(const char* name, void* buf, int size, int offset) {
    if (!zuHdWaitSema()) return 0;
    int n = read_locked(name, buf, size, offset);
    zuHdSignalSema();
    return n;
}

// The status calls: 0 or a standard error number.
template <class F>
int status_call(const char* name, F&& op) {
    if (!name || !zuHdWaitSema()) return HD_ERROR;
    char path[ZU_HD_NAME_SIZE];
    // A name that does not fit goes through the same error conversion as a failed host call.
    int r = hd_conv_filename(path, name) ? op(path) : -HD_ERROR;
    zuHdSignalSema();
    return r ? sceStdioConvertError(r) : 0;
}

void read_thread(void* arg) {
    const ReadArgs* a = static_cast<const ReadArgs*>(arg);
    // Null also stands for a read of zero bytes, so an empty file ends as failed.
    hd.end_code = zuHdRead_2(a->name, a->buf, a->size, a->offset) ? 2 : -1;
    ExitDeleteThread();
}

}  // namespace

void zuHdInit() {
    if (hd.initialized) return;
    hd.end_code = 0;
    hd.saved_end_code = 1;
    if (hd.sema < 0) hd.sema = zuCreateSema(1, 1, 0);
    hd.initialized = 1;
}

void zuHdQuit() {
    if (hd.sema >= 0) {
        // Taking the semaphore first lets a host call in progress finish before the semaphore goes
        // away.
        WaitSema(hd.sema);
        DeleteSema(hd.sema);
        hd.sema = -1;
    }
    hd.initialized = 0;
}

void zuHdSelectDeviceName(int select) {
    hd.select = select == 1 ? 1 : 0;
    hd.saved_select = hd.select;
}

int zuHdSetHostName(const char* hostname) {
    if (!hostname) {
        hd.select = hd.saved_select;
        return 1;
    }
    size_t n = std::strlen(hostname);
    const char* tail = "";
    // Without a comma the whole name is the host, so "pc" becomes "atfile:pc,". With one, the rest
    // is a folder that needs a closing slash, so "pc,dir" becomes "atfile:pc,dir/".
    if (!std::strchr(hostname, ',')) tail = ",";
    else if (n == 0 || (hostname[n - 1] != ',' && hostname[n - 1] != '/' && hostname[n - 1] != '\\')) tail = "/";
    // 7 is the length of "atfile:". The total may reach 63 characters plus the terminator.
    if (7 + n + std::strlen(tail) >= sizeof hd.hostname) return 0;
    std::strcpy(hd.hostname, "atfile:");
    std::strcat(hd.hostname, hostname);
    std::strcat(hd.hostname, tail);
    hd.select = 2;
    return 1;
}

int zuHdDeviceNumber() { return hd.select; }
const char* zuHdDeviceName() { return device_name(hd.select); }

// The semaphore admits one holder, so a thread that already has it must not call a function here
// that waits for it again: it would block on itself.
int zuHdWaitSema() {
    if (hd.sema < 0) return 1;
    return WaitSema(hd.sema) >= 0 ? 1 : 0;
}

void zuHdSignalSema() {
    if (hd.sema >= 0) SignalSema(hd.sema);
}

int hd_conv_filename(char* dest, const char* src) {
    if (!dest || !src) return 0;
    const char* device = device_name(hd.select);
    size_t device_len = std::strlen(device);
    // Measured before a device prefix is stripped from `src`; the joined name has at most 1023
    // characters plus the terminator.
    if (std::strlen(src) >= ZU_HD_NAME_SIZE - device_len) return 0;
    std::strcpy(dest, device);
    // A device name already in `src` is dropped and the selected one wins: with device 0 selected,
    // "sim:a.bin" becomes "host0:a.bin".
    for (int i = 0; i < 3; i++) {
        size_t n = std::strlen(device_name(i));
        if (std::strncmp(src, device_name(i), n) == 0) {
            src += n;
            break;
        }
    }
    // With "atfile:pc,dir/" selected, "x.bin" gives "atfile:pc,dir/x.bin" and "/x.bin" gives
    // "atfile:pc,/x.bin".
    if (hd.select == 2 && (src[0] == '/' || src[0] == '\\')) {
        // An absolute name replaces the base folder and keeps the host part.
        if (char* comma = std::strchr(dest, ',')) comma[1] = '\0';
    }
    std::strcat(dest, src);
    return 1;
}

int zuHdReads(const char* name, void* buf, int size, int offset) { return read_bytes(name, buf, size, offset); }
int zuHdRead_2s(const char* name, void* buf, int size, int offset) { return read_bytes(name, buf, size, offset); }

void* zuHdRead(const char* name, void* buf, int size, int offset) {
    return read_bytes(name, buf, size, offset) > 0 ? buf : nullptr;
}

void* zuHdRead_2(const char* name, void* buf, int size, int offset) {
    return read_bytes(name, buf, size, offset) > 0 ? buf : nullptr;
}

int zuHdSize(const char* name) {
    if (!zuHdWaitSema()) return 0;
    char path[ZU_HD_NAME_SIZE];
    int size = 0;
    if (hd_conv_filename(path, name)) {
        int fd = sceOpen(path, SCE_RDONLY);
        while (fd == OPEN_RETRY) {
            // Released between tries so that other threads can reach the host while this open
            // keeps asking for a retry.
            zuHdSignalSema();
            if (!zuHdWaitSema()) return 0;
            fd = sceOpen(path, SCE_RDONLY);
        }
        if (fd >= 0) {
            size = sceLseek(fd, 0, SCE_SEEK_END);
            sceClose(fd);
            if (size < 0) size = 0;
        }
    }
    zuHdSignalSema();
    return size;
}

void* zuHdWrite(const char* name, const void* buf, int size, int mode) {
    if (!name || !buf || size <= 0 || (mode != 0 && mode != 1)) return nullptr;
    if (!zuHdWaitSema()) return nullptr;
    char path[ZU_HD_NAME_SIZE];
    int written = -1;
    if (hd_conv_filename(path, name)) {
        // Mode 0 replaces the file; mode 1 keeps its contents and writes after them, creating the
        // file if needed.
        int flags = mode == 0 ? SCE_WRONLY | SCE_CREAT | SCE_TRUNC : SCE_WRONLY | SCE_CREAT;
        int fd = sceOpen(path, flags);
        if (fd >= 0) {
            if (mode == 0 || sceLseek(fd, 0, SCE_SEEK_END) >= 0) written = sceWrite(fd, buf, size);
            sceClose(fd);
        }
    }
    zuHdSignalSema();
    return written == size ? const_cast<void*>(buf) : nullptr;
}

int zuHdGetStat(const char* name, zuHdStat* stat) {
    if (!stat) return HD_ERROR;
    return status_call(name, [&](const char* path) { return sceGetstat(path, stat); });
}

int zuHdChmod(const char* name, int mode) {
    zuHdStat stat;
    int r = zuHdGetStat(name, &stat);
    if (r) return r;
    // Only the permission bits come from the caller; the others keep the value just read.
    stat.mode = (stat.mode & ~SCE_STM_PERM) | (static_cast<u_int>(mode) & SCE_STM_PERM);
    return status_call(name, [&](const char* path) { return sceChstat(path, &stat, SCE_CST_MODE); });
}

int zuHdRename(const char* from, const char* to) {
    if (!to) return HD_ERROR;
    char target[ZU_HD_NAME_SIZE];
    if (!hd_conv_filename(target, to)) return HD_ERROR;
    return status_call(from, [&](const char* path) { return sceRename(path, target); });
}

int zuHdRemove(const char* name) {
    return status_call(name, [](const char* path) { return sceRemove(path); });
}

zuHdDirIterator* zuHdDirOpen(const char* dname, zuHdDirIterator* it) {
    if (!it) return nullptr;
    it->fd = -1;
    if (!dname || !zuHdWaitSema()) return nullptr;
    char path[ZU_HD_NAME_SIZE];
    zuHdDirIterator* r = nullptr;
    if (hd_conv_filename(path, dname)) {
        int fd = sceDopen(path);
        if (fd >= 0) {
            // Opening also reads the first entry, so the caller uses `dirent` before its first
            // zuHdDirNext. A directory that yields no entry is closed here and gives null.
            if (sceDread(fd, &it->dirent) > 0) {
                it->fd = fd;
                r = it;
            } else {
                sceDclose(fd);
            }
        }
    }
    zuHdSignalSema();
    return r;
}

zuHdDirIterator* zuHdDirNext(zuHdDirIterator* it) {
    if (!it || it->fd < 0 || !zuHdWaitSema()) return nullptr;
    zuHdDirIterator* r = it;
    if (sceDread(it->fd, &it->dirent) <= 0) {
        // The end of the listing closes the directory, so a zuHdDirClose after it returns null and
        // has nothing left to do.
        sceDclose(it->fd);
        it->fd = -1;
        r = nullptr;
    }
    zuHdSignalSema();
    return r;
}

zuHdDirIterator* zuHdDirClose(zuHdDirIterator* it) {
    if (!it || it->fd < 0 || !zuHdWaitSema()) return nullptr;
    int r = sceDclose(it->fd);
    zuHdSignalSema();
    if (r < 0) return nullptr;
    it->fd = -1;
    return it;
}

// The name and the buffer are kept by pointer and must stay valid until the read ends. Null comes
// back while a read runs, and also once after a failed read whose result was not collected,
// because the check below consumes that result.
void* zuHdNonBlockRead_2(const char* name, void* buf, int size, int offset) {
    if (zuHdNonBlockReadWait() != 1) return nullptr;
    hd.thread_priority = zuGetThreadPriority() - 1;
    if (hd.thread_priority < 0) hd.thread_priority = 0;
    hd.args = ReadArgs{name, buf, size, offset};
    int tid = zuCreateThread(read_thread, read_thread_stack, READ_THREAD_STACK, hd.thread_priority, 0);
    if (tid < 0) return nullptr;
    // The thread outranks its starter and may finish before StartThread returns.
    hd.end_code = 1;
    // Written after the start, these codes could replace the thread's result, and the wait would
    // then return 0 forever.
    hd.saved_end_code = 0;
    zuStartThread(tid, &hd.args);
    return buf;
}

// A result is handed out once: after a failure the first call returns 2 and later ones 1, while
// zuHdNonBlockReadEndCode keeps 2 until the next read starts.
int zuHdNonBlockReadWait() {
    switch (hd.end_code) {
    case 1: return 0;
    case 2:
        hd.end_code = 0;
        hd.saved_end_code = 1;
        return 1;
    case -1:
        hd.end_code = 0;
        hd.saved_end_code = 2;
        return 2;
    default: return 1;
    }
}

int zuHdNonBlockReadWait2() {
    int r;
    while ((r = zuHdNonBlockReadWait()) == 0) sceGsSyncV(0);
    return r;
}

int zuHdNonBlockReadEndCode() { return hd.saved_end_code; }
