/*
 * Answers the IOP start-up calls at once, mostly with fixed results, and records reboots and
 * loaded modules in one static record. A reboot empties the module list, so modules have to be
 * loaded after it to be counted.
 */
#include "platform/ee/ee_sif.h"

#include <cstring>

namespace {

// The ten modules the system loads at start-up; any other name is refused.
const char* const known_modules[] = {"SIO2MAN", "MCMAN", "MCSERV", "PADMAN", "LIBSD",
                                     "SDRDRV", "CDVDSTM", "SDSTR3", "LIBSMF2", "IOPMAIN"};

struct Sif {
    const char* loaded[32];
    int n_loaded;
    int reboots;
};

Sif sif;

// "cdrom0:\IOP\NAME.IRX;1" -> whether NAME is one of the known modules.
bool known(const char* path) {
    const char* base = std::strrchr(path, '\\');
    base = base ? base + 1 : path;
    for (const char* name : known_modules) {
        size_t n = std::strlen(name);
        // The extension must follow the name directly: "LIBSD.IRX;1" matches, "LIBSD2.IRX" does
        // not. Text after ".IRX" is ignored.
        if (std::strncmp(base, name, n) == 0 && std::strncmp(base + n, ".IRX", 4) == 0) return true;
    }
    return false;
}

}  // namespace

int sceSifInitRpc(unsigned int) { return 0; }

int sceSifRebootIop(const char* image) {
    sif.reboots++;
    sif.n_loaded = 0;
    return image && std::strstr(image, "IOPRP300.IMG") ? 1 : 0;
}

int sceSifSyncIop() { return 1; }
int sceSifInitIopHeap() { return 0; }
int sceSifLoadFileReset() { return 0; }
int sceFsReset() { return 0; }

int sceSifLoadModule(const char* path, int, const char*) {
    if (!path || !known(path)) return -1;
    // Only the pointer is kept, so the path string must outlive the record. Loads past 32 are
    // counted but not named.
    if (sif.n_loaded < 32) sif.loaded[sif.n_loaded] = path;
    return ++sif.n_loaded;
}

int EeSifModuleCount() { return sif.n_loaded; }
const char* EeSifModuleName(int i) { return i >= 0 && i < sif.n_loaded && i < 32 ? sif.loaded[i] : nullptr; }
int EeSifRebootCount() { return sif.reboots; }
