#include "platform/ee/ee_addr.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/ee/ee_asan.h"

#ifdef EE_ASAN
#define EE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define EE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define EE_POISON(p, n) ((void)(p), (void)(n))
#define EE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

extern "C" char __executable_start;
extern "C" char etext;
extern "C" char _end;
extern "C" char __bss_start;

namespace {

#ifdef EE_ASAN
// Under the sanitizer the heap region is a mapping of its own at a fixed
// address past the program image, ending below 0x0FF00000, whose addresses
// stay outside the console's. Not being part of the program's data, it is not
// scanned whole by the leak check at exit, which would read all 96 MiB: the
// blocks still in use are handed to the check instead. (The sanitizer's
// allocator takes the C library's place, so no heap grows from the image's
// end into it.)
constexpr uintptr_t REGION_BASE = 0x09E00000u;
static_assert(REGION_BASE + EE_HEAP_SIZE <= 0x0FF00000u);
unsigned char* const heap_region = reinterpret_cast<unsigned char*>(REGION_BASE);
#else
// Otherwise it is part of the program's zero-initialised data, so that it
// sits right after the image, well below 0x10000000, wherever the C
// library's own heap lands.
alignas(4096) unsigned char heap_region[EE_HEAP_SIZE];
#endif

// The arenas' maps take and give back a node or two with every block. Their
// nodes come from a free list of their own, filled as the maps grow and never
// emptied: the host allocator is reached only when a map is larger than it
// has been, rather than for every block (under the sanitizer each of its
// allocations costs more than the rest of the heap's work). Every map change
// happens under the arenas' lock, which guards the list too.
template <class T>
struct NodePool {
    using value_type = T;
    NodePool() = default;
    template <class U>
    NodePool(const NodePool<U>&) {}
    T* allocate(size_t n) {
        static_assert(sizeof(T) >= sizeof(Free) && alignof(T) >= alignof(Free));
        if (n == 1 && free_nodes) {
            Free* f = free_nodes;
            free_nodes = f->next;
            return reinterpret_cast<T*>(f);
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        Free* f = reinterpret_cast<Free*>(p);
        f->next = free_nodes;
        free_nodes = f;
    }
    template <class U>
    bool operator==(const NodePool<U>&) const { return true; }

private:
    struct Free {
        Free* next;
    };
    static inline Free* free_nodes = nullptr;
};

using BlockMap = std::map<uint32_t, uint32_t, std::less<uint32_t>, NodePool<std::pair<const uint32_t, uint32_t>>>;

// Two arenas share the region: the engine heap, as large as the console's
// free memory, so the game's data runs out where it would on the console;
// then the host's own blocks (test fixtures, host-layer buffers) that must
// also have 32-bit addresses.
struct Arena {
    uint32_t base;   // offset in the region
    uint32_t size;
    BlockMap free_blocks;   // offset -> size, address order
    BlockMap used_blocks;   // offset -> size
    size_t in_use = 0;
    uint32_t open_end = 0;   // offset past the part open for use (under the sanitizer)
};

struct Arenas {
    std::mutex lock;
    bool ready = false;
    Arena heap{0, EE_ENGINE_HEAP_SIZE, {}, {}, 0};
    Arena host{EE_HOST_POOL_OFFSET, EE_HEAP_SIZE - EE_HOST_POOL_OFFSET, {}, {}, 0};
};

Arenas& arenas() {
    static Arenas a;
    return a;
}

bool in_range(uintptr_t p, uintptr_t base, uintptr_t size) { return p >= base && p < base + size; }

void map_fixed(uintptr_t base, size_t size, const char* what, int prot = PROT_READ | PROT_WRITE) {
    void* want = reinterpret_cast<void*>(base);
    void* got = mmap(want, size, prot,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE | MAP_NORESERVE, -1, 0);
    if (got != want) {
        std::fprintf(stderr, "start-up: cannot map the %s at 0x%08lx (got %p)\n", what,
                     static_cast<unsigned long>(base), got);
        std::_Exit(3);
    }
}

#ifdef EE_ASAN
// Only allocated blocks may be touched. Under the sanitizer the region opens
// as blocks reach into it, a MiB at a time: until then it is mapped without
// access (a stray access faults), and each part is poisoned as it opens.
// Poisoning all 96 MiB at start-up cost every program about 50 ms of CPU;
// most use a few MiB.
constexpr uint32_t OPEN_STEP = 1u << 20;

void open_to(Arena& a, uint32_t end) {
    if (end <= a.open_end) return;
    uint64_t to = std::min<uint64_t>((uint64_t{end} + OPEN_STEP - 1) / OPEN_STEP * OPEN_STEP, a.base + a.size);
    unsigned char* from = heap_region + a.open_end;
    size_t n = static_cast<size_t>(to - a.open_end);
    if (mprotect(from, n, PROT_READ | PROT_WRITE) != 0) EeHalt("cannot open the heap region at %p", from);
    EE_POISON(from, n);
    a.open_end = static_cast<uint32_t>(to);
}

// The shadow of the parts that open takes huge pages where the kernel has
// them: a fault for 2 MiB rather than 512.
void shadow_huge_pages() {
    size_t scale = 0, offset = 0;
    __asan_get_shadow_mapping(&scale, &offset);
    const uintptr_t huge = 0x200000;
    uintptr_t lo = ((REGION_BASE >> scale) + offset + huge - 1) & ~(huge - 1);
    uintptr_t hi = (((REGION_BASE + EE_HEAP_SIZE) >> scale) + offset) & ~(huge - 1);
    if (hi > lo) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_HUGEPAGE);
}

// Runs at exit just before the leak check (the sanitizer installed its own
// exit handler first): blocks still in use may hold the only pointers to host
// allocations, so each run of them becomes a root of the check. Freed blocks
// are not scanned. If another thread holds the lock, the whole region is.
void leak_check_roots() {
    // The check reads every page of the zero-initialised data; mapping those
    // never touched in one call is cheaper than a fault for each.
#ifdef MADV_POPULATE_READ
    const uintptr_t page = 4096;
    uintptr_t bss = reinterpret_cast<uintptr_t>(&__bss_start) & ~(page - 1);
    uintptr_t bss_end = (reinterpret_cast<uintptr_t>(&_end) + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void*>(bss), bss_end - bss, MADV_POPULATE_READ);   // older kernels refuse: no matter
#endif
    Arenas& a = arenas();
    std::unique_lock<std::mutex> g(a.lock, std::try_to_lock);
    if (!g.owns_lock()) {
        __lsan_register_root_region(heap_region, EE_HEAP_SIZE);
        return;
    }
    for (const Arena* r : {&a.heap, &a.host}) {
        uint32_t begin = 0, end = 0;
        for (const auto& [off, len] : r->used_blocks) {
            if (off != end) {
                if (end > begin) __lsan_register_root_region(heap_region + begin, end - begin);
                begin = off;
            }
            end = off + len;
        }
        if (end > begin) __lsan_register_root_region(heap_region + begin, end - begin);
    }
}
#endif

}  // namespace

void EeMemoryInit() {
    Arenas& a = arenas();
    std::lock_guard<std::mutex> g(a.lock);
    if (a.ready) return;
#ifdef EE_ASAN
    if (reinterpret_cast<uintptr_t>(&_end) > REGION_BASE) {
        std::fprintf(stderr, "start-up: the program image ends at %p, past the heap region's start at 0x%08lx\n",
                     static_cast<void*>(&_end), static_cast<unsigned long>(REGION_BASE));
        std::_Exit(3);
    }
#else
    if (reinterpret_cast<uintptr_t>(&_end) > 0x10000000u) {
        std::fprintf(stderr, "start-up: the program image and heap region end at %p, not below 0x10000000\n",
                     static_cast<void*>(&_end));
        std::_Exit(3);
    }
#endif
    map_fixed(EE_SCRATCHPAD, EE_SCRATCHPAD_SIZE, "scratchpad");
    for (Arena* r : {&a.heap, &a.host}) {
        r->free_blocks[r->base] = r->size;
        r->open_end = r->base;
    }
#ifdef EE_ASAN
    map_fixed(REGION_BASE, EE_HEAP_SIZE, "heap region", PROT_NONE);
    shadow_huge_pages();
    std::atexit(leak_check_roots);
#endif
    a.ready = true;
}

uint32_t EeHeapBase() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(heap_region)); }

uint32_t EeImageBegin() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&__executable_start)); }
uint32_t EeImageEnd() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&_end)); }
uint32_t EeTextEnd() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&etext)); }

bool EeAddrValid(const void* p) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    if (v == 0) return true;
    return in_range(v, EeImageBegin(), EeImageEnd() - EeImageBegin()) ||
           in_range(v, EeHeapBase(), EE_HEAP_SIZE) || in_range(v, EE_SCRATCHPAD, EE_SCRATCHPAD_SIZE);
}

uint32_t EeAddr(const void* p) {
    if (!EeAddrValid(p)) EeHalt("EeAddr: %p is outside the console address space", p);
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

void* EePtr(uint32_t addr) {
    if (addr == 0) return nullptr;
    uint32_t phys = (addr & 0xF0000000u) == EE_SCRATCHPAD ? addr : (addr & EE_PHYS_MASK);
    void* p = reinterpret_cast<void*>(uintptr_t{phys});
    if (!EeAddrValid(p)) EeHalt("EePtr: 0x%08x is outside the console address space", addr);
    return p;
}

namespace {

void* arena_alloc(Arena& a, size_t align, size_t size) {
    if (align < 16) align = 16;
    if (size == 0) size = 1;
    if (size > a.size) return nullptr;
    uint32_t need = static_cast<uint32_t>((size + 15) & ~size_t{15});
    for (auto it = a.free_blocks.begin(); it != a.free_blocks.end(); ++it) {
        uint32_t off = it->first, len = it->second;
        uint32_t start = static_cast<uint32_t>(((EeHeapBase() + off + align - 1) & ~(align - 1)) - EeHeapBase());
        if (start < off || start - off > len || len - (start - off) < need) continue;
        a.free_blocks.erase(it);
        if (start > off) a.free_blocks[off] = start - off;
        uint32_t tail = len - (start - off) - need;
        if (tail) a.free_blocks[start + need] = tail;
        a.used_blocks[start] = need;
        a.in_use += need;
        void* p = reinterpret_cast<void*>(uintptr_t{EeHeapBase()} + start);
#ifdef EE_ASAN
        open_to(a, start + need);
#endif
        EE_UNPOISON(p, need);
        return p;
    }
    return nullptr;
}

void* alloc_in(Arena Arenas::*which, size_t align, size_t size) {
    EeMemoryInit();
    Arenas& a = arenas();
    std::lock_guard<std::mutex> g(a.lock);
    return arena_alloc(a.*which, align, size);
}

size_t in_use_of(Arena Arenas::*which) {
    Arenas& a = arenas();
    std::lock_guard<std::mutex> g(a.lock);
    return (a.*which).in_use;
}

}  // namespace

void* EeMemalign(size_t align, size_t size) { return alloc_in(&Arenas::host, align, size); }
void* EeHeapMemalign(size_t align, size_t size) { return alloc_in(&Arenas::heap, align, size); }

void EeMemFree(void* p) {
    if (!p) return;
    Arenas& all = arenas();
    std::lock_guard<std::mutex> g(all.lock);
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    uint32_t offset = static_cast<uint32_t>(v - EeHeapBase());
    Arena& a = offset < EE_HOST_POOL_OFFSET ? all.heap : all.host;
    auto it = in_range(v, EeHeapBase(), EE_HEAP_SIZE) ? a.used_blocks.find(offset) : a.used_blocks.end();
    if (it == a.used_blocks.end()) EeHalt("EeMemFree: %p is not a heap block", p);
    uint32_t off = it->first, len = it->second;
    a.used_blocks.erase(it);
    a.in_use -= len;
    EE_POISON(p, len);
    // Merge with the neighbours.
    auto next = a.free_blocks.lower_bound(off);
    if (next != a.free_blocks.end() && next->first == off + len) {
        len += next->second;
        next = a.free_blocks.erase(next);
    }
    if (next != a.free_blocks.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == off) {
            prev->second += len;
            return;
        }
    }
    a.free_blocks[off] = len;
}

size_t EeMemInUse() { return in_use_of(&Arenas::host); }
size_t EeHeapInUse() { return in_use_of(&Arenas::heap); }

void EeHalt(const char* fmt, ...) {
    std::fflush(stdout);
    std::fputs("halt: ", stderr);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::fflush(stderr);
#ifdef EE_HALT_ABORTS
    // Under libFuzzer a halt is a failure of the input: aborting lets it
    // save the input and print the stack. Its standard error may be closed
    // (-close_fd_mask=2), so the halt's line also goes where the sanitizers
    // report.
#ifdef EE_ASAN
    char line[256] = "halt: ";
    va_start(ap, fmt);
    std::vsnprintf(line + 6, sizeof line - 6, fmt, ap);
    va_end(ap);
    __sanitizer_report_error_summary(line);
#endif
    std::abort();
#else
    std::_Exit(3);
#endif
}

void FlushCache(int) {}
void iFlushCache(int) {}
void SyncDCache(void*, void*) {}
void iSyncDCache(void*, void*) {}
void InvalidDCache(void*, void*) {}
void iInvalidDCache(void*, void*) {}
