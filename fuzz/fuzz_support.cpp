#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/anime.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_dar.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_draw.h"
#include "src/game/g_map_scene.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/clani.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_task.h"
#include "src/sys/s_vsync.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

#include <sanitizer/asan_interface.h>

namespace {

struct Scratch {
    std::string dir;
    ~Scratch() {
        if (dir.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
Scratch scratch;

// Slack after the input, poisoned, so reads a little past the end are caught
// even where the allocator would round the block up.
constexpr size_t kRedZone = 64;

}  // namespace

void FuzzStartSystem() {
    static bool started = false;
    if (started) return;
    started = true;
    EeMemoryInit();
    EeKernelInit();
}

volatile int fuzz_sink;

void FuzzStartData() {
    FuzzStartSystem();
    zuInitHeap();
    DarInit();
}

void FuzzStartDisplay() {
    static bool started = false;
    if (started) return;
    started = true;
    FuzzStartSystem();
    zuInitHeap();
    GsDrawSetEnabled(false);
    // As the game runs it: the task thread must preempt this one, or no
    // transfer would be seen to end and packet buffers would never return.
    ChangeThreadPriority(0, MAIN_THREAD_PRIORITY);
    VSyncCallbackInit();
    MiscInit();
    BufInit();
    TaskInit();
    zuGraphicSetStartMode(0);
    SysGraphicConnect();
    zuGraphicInit();
    gInitRefreshRate();
    TaskStart();
}

void* FuzzCopyIn(const uint8_t* data, size_t size) {
    size_t total = size + kRedZone;
    auto* p = static_cast<uint8_t*>(EeMemalign(16, total));
    if (!p) {
        std::fprintf(stderr, "fuzz: no engine memory for %zu bytes\n", size);
        std::abort();
    }
    if (size) std::memcpy(p, data, size);
    ASAN_POISON_MEMORY_REGION(p + size, kRedZone);
    return p;
}

void FuzzFree(void* p) {
    // The allocator poisons the whole block again on its own.
    EeMemFree(p);
}

const std::string& FuzzScratchDir() {
    if (scratch.dir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fuzzXXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        scratch.dir = tmpl;
    }
    return scratch.dir;
}

void FuzzClearScratchDir() {
    const std::string& dir = FuzzScratchDir();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
}

bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

namespace {
void* wrapped_archive = nullptr;
}

void* FuzzDarWrap(const uint8_t* data, size_t size, uint32_t no, uint32_t kind) {
    FuzzDarRelease();
    std::vector<unsigned char> archive;
    std::string error;
    CdDarEntry entry;
    entry.no = no;
    entry.kind = kind;
    entry.bytes.assign(data, data + size);
    if (!CdDarBuild({entry}, 1, archive, error)) return nullptr;
    wrapped_archive = FuzzCopyIn(archive.data(), archive.size());
    if (DarAddSize(wrapped_archive, static_cast<u_int>(archive.size())) != 0) {
        FuzzDarRelease();
        return nullptr;
    }
    return DarDataAddress(no);
}

void* FuzzDarAdd(const std::vector<CdDarEntry>& entries) {
    std::vector<unsigned char> archive;
    std::string error;
    if (!CdDarBuild(entries, 0, archive, error)) return nullptr;
    void* p = zuMalloc(static_cast<int>(archive.size()));
    if (!p) return nullptr;
    std::memcpy(p, archive.data(), archive.size());
    DarAddSize(p, static_cast<u_int>(archive.size()));
    return p;
}

void FuzzDarRelease() {
    if (!wrapped_archive) return;
    DarDel(wrapped_archive);
    FuzzFree(wrapped_archive);
    wrapped_archive = nullptr;
}

void FuzzStartScene() {
    static zuScene scene;
    FuzzStartSystem();
    zuInitHeap();
    DarInit();
    zuInitSceneContext(&scene);
    zuSetSceneContext(&scene);
    zuInitAnime3d();
    ClusterAnimeInit();
    InitViewMan();
    InitSubMan();
    gSetIPF(2);
    gSetDT(2.0f / 59.94f);
}

void FuzzStartMapScene() {
    FuzzStartScene();
    gMapSceneInit();
}
