// The system starts once per process, as on the console: the disc layer and
// the other first-pass services live across soft resets, so the kernel must
// not be restarted between benchmark runs.
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/mc/mc_host_dirs.h"
#include "tools/lib/demo_disc.h"
#include "zu/sys/zu_memory.h"

inline bool BenchStartOnce(std::string& error) {
    static bool started = false;
    static bool ok = false;
    static std::string first_error;
    if (started) {
        error = first_error;
        return ok;
    }
    started = true;
    // The disc goes into a temporary directory, removed at exit.
    static char dir[] = "/tmp/engine_bench_disc_XXXXXX";
    if (!mkdtemp(dir)) {
        error = first_error = "cannot make a temporary directory";
        return false;
    }
    std::atexit([] { std::filesystem::remove_all(dir); });
    std::string disc = std::string(dir) + "/disc";
    // The demo disc as mkdemodisc writes it, so that the game's frames draw
    // what the game draws there (its map is built in the engine heap).
    EeMemoryInit();
    zuInitHeap();
    ok = mk::WriteDemoDisc(disc, first_error) && CdPackLoadTable(disc, first_error);
    error = first_error;
    if (!ok) return false;
    CdHostSetDiscDir(disc);
    // An empty card in slot 0, as `game --card0 DIR` runs: the pad scripts
    // are timed for a boot whose card check finds a card and asks nothing.
    const std::string card = std::string(dir) + "/card";
    std::filesystem::create_directory(card);
    McHostSetSlotDir(0, card);
    EeKernelInit();
    return true;
}
