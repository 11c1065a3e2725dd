// The stream movie player's file access.
#include "src/pss/pss_strfile.h"

#include <cstdint>
#include <cstring>

#include "platform/cdvd/cd_fileio.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif_dma.h"
#include "src/pss/pss_work.h"
#include "zu/libc/zu_missing.h"

namespace {

constexpr int CD_SECTOR = 2048;

}  // namespace

int strFileOpen(StrFile* file, const char* name) {
    std::memset(file, 0, sizeof *file);
    // The memset left 0, which can be a real descriptor; strFileClose closes any fd that isn't
    // negative.
    file->fd = -1;
    char path[80];
    const char* colon = std::strchr(name, ':');
    if (!colon) {
        std::strcpy(path, "host0:");
        std::strcat(path, name);   // the name is at most 63 characters
    } else if (colon - name == 6 && std::strncmp(name, "cdrom0", 6) == 0) {
        int n = 0;
        // Stopping at 70 characters leaves room in the 80 bytes for ";1" and the terminator.
        for (const char* p = colon + 1; *p && n < 70; p++) {
            const char c = *p == '/' ? '\\' : *p;
            path[n++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        path[n] = '\0';
        if (!std::strchr(name, ';')) std::strcat(path, ";1");
        if (!sceCdSearchFile(&file->fp, path)) {
            zuMissing("file %s", path);
            return 0;
        }
        // A buffer carved from the player's own IOP area leaves iopOwned at 0, so closing doesn't
        // free it.
        if (pss_work->iop_buff) {
            file->iopBuf = pss_work->iop_buff;
            pss_work->iop_buff += PSS_IOP_CD;
        } else {
            // The 16 spare bytes let sceCdStInit get an address rounded up to 16 (0x1008 becomes
            // 0x1010), while iopBuf keeps the unrounded one that the free call needs.
            void* p = sceSifAllocIopHeap(PSS_IOP_CD + 16);
            if (!p) return 0;
            file->iopBuf = static_cast<u_int>(reinterpret_cast<uintptr_t>(p));
            file->iopOwned = 1;
        }
        file->isOnCD = 1;
        file->size = static_cast<int>(file->fp.size);
        sceCdRMode mode{0, 0, 0, 0};
        if (!sceCdStInit(64, 4, (file->iopBuf + 15) & ~15u) || !sceCdStStart(file->fp.lsn, &mode)) {
            if (file->iopOwned) sceSifFreeIopHeap(reinterpret_cast<void*>(static_cast<uintptr_t>(file->iopBuf)));
            file->iopBuf = 0;
            file->iopOwned = 0;
            file->isOnCD = 0;
            return 0;
        }
        return 1;
    } else {
        std::strcpy(path, name);
    }
    file->fd = sceOpen(path, SCE_RDONLY);
    if (file->fd < 0) return 0;
    // Seeking to the end yields the size; the second seek rewinds so that reading starts at byte
    // 0.
    file->size = sceLseek(file->fd, 0, SCE_SEEK_END);
    if (file->size < 0 || sceLseek(file->fd, 0, SCE_SEEK_SET) < 0) {
        sceClose(file->fd);
        file->fd = -1;
        return 0;
    }
    return 1;
}

int strFileRead(StrFile* file, void* buf, int size) {
    if (reinterpret_cast<uintptr_t>(buf) % 64) return -1;
    // Dirty cache lines are written back first, so none can land later on top of the data read
    // into memory.
    FlushCache(0);
    if (!file->isOnCD) return sceRead(file->fd, buf, size);
    unsigned int err = 0;
    // The division drops a partial sector: a size of 5000 asks for 2 sectors, 4096 bytes. Mode 0
    // doesn't wait for data, so fewer sectors, even none, can come back without an error.
    const int sectors = sceCdStRead(static_cast<unsigned>(size / CD_SECTOR), buf, 0, &err);
    return err ? -1 : sectors * CD_SECTOR;
}

void strFileClose(StrFile* file) {
    if (file->isOnCD) {
        sceCdStStop();
        if (file->iopOwned) sceSifFreeIopHeap(reinterpret_cast<void*>(static_cast<uintptr_t>(file->iopBuf)));
    } else if (file->fd >= 0) {
        sceClose(file->fd);
    }
    // With these fields reset, closing again does nothing.
    file->fd = -1;
    file->isOnCD = 0;
    file->iopOwned = 0;
}
