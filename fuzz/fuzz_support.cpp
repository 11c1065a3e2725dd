#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_loading_data.h"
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

// AddressSanitizer holds freed host blocks in quarantine before reusing them,
// 256 MB by default. libFuzzer copies every input into a fresh block, so
// each input's copy landed on cold memory (page faults, cache misses): a
// fifth of a target's time where inputs are some kilobytes long. 16 MB still
// hold the blocks of hundreds of inputs; the system's own heap lives in
// engine memory and keeps its own checks. ASAN_OPTIONS still overrides it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

void FuzzStartSystem() {
    static bool started = false;
    if (started) return;
    started = true;
#ifdef FUZZ_LIBFUZZER
    // The system reports what it refuses on standard error a line at a time,
    // and unbuffered each line is a write of its own. libFuzzer flushes the
    // stream with each line of its own (and at a crash, after the sanitizer's
    // report), so its log keeps its order.
    static char stderr_buffer[1 << 16];
    std::setvbuf(stderr, stderr_buffer, _IOFBF, sizeof stderr_buffer);
#endif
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
    // Nothing reads the GS's frame record, as in the game's own run: kept,
    // it grew and was copied with every register write.
    GsRecordSetEnabled(false);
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

namespace {

// `size` bytes of engine memory, 16-byte aligned, with the red zone after
// them poisoned.
uint8_t* engine_block(size_t size) {
    auto* p = static_cast<uint8_t*>(EeMemalign(16, size + kRedZone));
    if (!p) {
        std::fprintf(stderr, "fuzz: no engine memory for %zu bytes\n", size);
        std::abort();
    }
    ASAN_POISON_MEMORY_REGION(p + size, kRedZone);
    return p;
}

}  // namespace

void* FuzzCopyIn(const uint8_t* data, size_t size) {
    uint8_t* p = engine_block(size);
    if (size) std::memcpy(p, data, size);
    return p;
}

void FuzzFree(void* p) {
    // The allocator poisons the whole block again on its own.
    EeMemFree(p);
}

const std::string& FuzzScratchDir() {
    if (scratch.dir.empty()) {
        // In memory where the host has it: the card layer syncs what it
        // writes, and a sync to disk would cost more than the rest of an input.
        const std::filesystem::path base = access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm")
                                                                        : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "fuzzXXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        scratch.dir = tmpl;
    }
    return scratch.dir;
}

namespace {

// Removes everything inside a directory. Read with getdents64 into a buffer
// on the stack: a directory stream (opendir, std::filesystem) takes a heap
// buffer of 32 KB, which under AddressSanitizer costs more than the removal.
void remove_contents(int dirfd, int depth) {
    alignas(8) char buf[4096];
    for (;;) {
        // Entries are removed while the directory is read: start over until
        // a pass finds nothing left.
        if (lseek(dirfd, 0, SEEK_SET) != 0) return;
        bool removed = false;
        ssize_t n;
        while ((n = getdents64(dirfd, buf, sizeof buf)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const struct dirent64*>(buf + at);
                at += e->d_reclen;
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
                if (unlinkat(dirfd, e->d_name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (depth >= 64) continue;
                const int sub = openat(dirfd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0) continue;
                remove_contents(sub, depth + 1);
                close(sub);
                if (unlinkat(dirfd, e->d_name, AT_REMOVEDIR) == 0) removed = true;
            }
        }
        if (!removed) return;
    }
}

// Writes data[from, to) at those offsets of fd, however many calls it takes.
bool write_at(int fd, const uint8_t* data, size_t from, size_t to) {
    for (size_t at = from; at < to;) {
        const ssize_t n = pwrite(fd, data + at, to - at, static_cast<off_t>(at));
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void FuzzClearScratchDir() {
    const int fd = open(FuzzScratchDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    remove_contents(fd, 0);
    close(fd);
}

bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size) {
    // Not through stdio, which would allocate a buffer for every file.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool ok = write_at(fd, data, 0, size);
    return close(fd) == 0 && ok;
}

namespace {
void* wrapped_archive = nullptr;
}

void* FuzzDarWrap(const uint8_t* data, size_t size, uint32_t no, uint32_t kind) {
    FuzzDarRelease();
    // The archive CdDarBuild would make of this one entry, written in place:
    // one copy of the input per call instead of four.
    constexpr size_t at = CD_DAR_HEADER_SIZE + CD_DAR_ROW_SIZE;   // already 16-byte aligned
    static_assert(at % CD_DAR_ALIGN == 0);
    if (kind >= CD_DAR_KINDS || size > 0xFFFFFFF0u - at) return nullptr;
    const size_t total = (at + size + CD_DAR_ALIGN - 1) & ~size_t{CD_DAR_ALIGN - 1};
    uint8_t* p = engine_block(total);
    const uint32_t words[12] = {CD_DAR_ID, CD_DAR_REVISION, static_cast<uint32_t>(total), 1, 1, CD_DAR_HEADER_SIZE, 0, 0,
                                no,        kind,            static_cast<uint32_t>(at) - CdDarRowOffset(0), static_cast<uint32_t>(size)};
    static_assert(sizeof words == at);
    std::memcpy(p, words, sizeof words);
    if (size) std::memcpy(p + at, data, size);
    std::memset(p + at + size, 0, total - at - size);
    wrapped_archive = p;
    if (DarAddSize(wrapped_archive, static_cast<u_int>(total)) != 0) {
        FuzzDarRelease();
        return nullptr;
    }
    return DarDataAddress(no);
}

void* FuzzDarBuild(const std::vector<CdDarEntry>& entries, u_int* size) {
    std::vector<unsigned char> archive;
    std::string error;
    if (!CdDarBuild(entries, 0, archive, error)) return nullptr;
    void* p = zuMalloc(static_cast<int>(archive.size()));
    if (!p) return nullptr;
    std::memcpy(p, archive.data(), archive.size());
    *size = static_cast<u_int>(archive.size());
    return p;
}

void* FuzzDarAdd(const std::vector<CdDarEntry>& entries) {
    u_int size = 0;
    void* p = FuzzDarBuild(entries, &size);
    if (p) DarAddSize(p, size);
    return p;
}

void FuzzDarRelease() {
    if (!wrapped_archive) return;
    DarDel(wrapped_archive);
    FuzzFree(wrapped_archive);
    wrapped_archive = nullptr;
}

// The allocation mark of an effect tree's heap copy.
constexpr int COPY_MARK = 0x7C0B;

EfctInitData* FuzzEffectTreeCopy(EfctBinaryHeader* bin) {
    zuMemPushMark(COPY_MARK);
    EfctInitData* root = EfctBinaryHeaderUnserialize(bin, DarDataSizeAt(bin), 1);
    zuMemPopMark();
    return root;
}

void FuzzEffectTreeCopyFree() { zuMemFreeMark(COPY_MARK); }

void FuzzEachEffectTree(const uint8_t* data, size_t size, uint32_t no, void (*run)(EfctInitData* root)) {
    const std::vector<unsigned char> binary(data, data + size);
    for (int allocFlg = 0; allocFlg < 2; allocFlg++) {
        void* dar = FuzzDarAdd({{no, 0, binary}});
        if (!dar) return;
        auto* bin = static_cast<EfctBinaryHeader*>(DarDataAddress(no));
        EfctInitData* root = nullptr;
        if (bin) root = allocFlg ? FuzzEffectTreeCopy(bin) : EfctBinaryHeaderUnserialize(bin, DarDataSizeAt(bin), 0);
        if (root) run(root);
        if (allocFlg) FuzzEffectTreeCopyFree();
        DarDel(dar);
        zuFree(dar);
    }
}

void FuzzExpectCharged(uint32_t mark, const char* what) {
    const uint32_t n = zuMemUnchargedCount() - mark;
    if (!n) return;
    std::fprintf(stderr, "fuzz: %u blocks taken uncharged over %s\n", n, what);
    std::fflush(stderr);
    __builtin_trap();
}

void FuzzEffectDataRelease(void* dar) {
    EfctBasicControlWorkDeleteAllTexData();
    EfctBasicControlWorkDeleteAllAnimData();
    EfctBasicControlWorkDeleteAllModelData();
    EfctBasicControlWorkDeleteAllMotionData();
    EfctBasicControlWorkDeleteAllBoneData();
    DarDel(dar);
    zuFree(dar);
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

bool FuzzOverlayFile::Open(const std::string& path, const std::vector<uint8_t>& base, size_t grow) {
    if (fd_ >= 0) close(fd_);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0 || !write_at(fd_, base.data(), 0, base.size())) return false;
    base_ = base;
    base_.resize(base.size() + grow);
    buf_ = base_;
    base_len_ = len_ = file_len_ = base.size();
    dirty_.clear();
    last_.clear();
    return true;
}

void FuzzOverlayFile::Restore() {
    for (const auto& [from, to] : dirty_) std::memcpy(buf_.data() + from, base_.data() + from, to - from);
    last_.insert(last_.end(), dirty_.begin(), dirty_.end());
    dirty_.clear();
    len_ = base_len_;
}

void FuzzOverlayFile::Touched(size_t at, size_t len) {
    if (at < buf_.size() && len) dirty_.emplace_back(at, std::min(buf_.size(), at + len));
}

void FuzzOverlayFile::SetBase(size_t at, const void* p, size_t len) {
    if (at >= base_.size()) return;
    len = std::min(len, base_.size() - at);
    std::memcpy(base_.data() + at, p, len);
    Touched(at, len);
}

void FuzzOverlayFile::SetWhole(const uint8_t* data, size_t size) {
    Restore();
    len_ = std::min(size, buf_.size());
    if (len_) std::memcpy(buf_.data(), data, len_);
    Touched(0, len_);
}

void FuzzOverlayFile::SetPatches(FuzzBytes& in) {
    Restore();
    auto u24 = [&in] {
        const uint32_t low = in.u16();
        return low | in.u8() << 16;
    };
    if (in.left() >= 3) len_ = std::min<size_t>(u24(), buf_.size());
    // An offset past the file wraps into it: a mutated offset is a random
    // 24-bit number, nearly always past the file, and such a patch changed
    // nothing, so most inputs checked and loaded the builder's save again.
    while (in.left() >= 4) {
        const size_t at = u24();
        const size_t n = std::min<size_t>(in.u8(), in.left());
        if (len_ > 0) {
            const size_t from = at % len_;
            const size_t m = std::min(n, len_ - from);
            std::memcpy(buf_.data() + from, in.rest(), m);
            Touched(from, m);
        }
        in.skip(n);
    }
}

bool FuzzOverlayFile::Write() {
    // What this input changed and what the last one left in the file, in
    // order; ranges less than a page apart are written by one call.
    std::vector<std::pair<size_t, size_t>>& ranges = last_;
    ranges.insert(ranges.end(), dirty_.begin(), dirty_.end());
    if (len_ > file_len_) ranges.emplace_back(file_len_, len_);
    std::sort(ranges.begin(), ranges.end());
    bool ok = fd_ >= 0;
    for (size_t i = 0; ok && i < ranges.size();) {
        size_t from = ranges[i].first, to = ranges[i].second;
        for (i++; i < ranges.size() && ranges[i].first <= to + 4096; i++) to = std::max(to, ranges[i].second);
        to = std::min(to, len_);
        if (from < to) ok = write_at(fd_, buf_.data(), from, to);
    }
    if (ok && len_ < file_len_) ok = ftruncate(fd_, static_cast<off_t>(len_)) == 0;
    if (ok) file_len_ = len_;
    last_.clear();
    return ok;
}
