#include "platform/ee/ee_addr.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

// The macros are no-ops unless the build has AddressSanitizer (either compiler).
#include <sanitizer/asan_interface.h>
#define EE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define EE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)

extern "C" char __executable_start;
extern "C" char etext;
extern "C" char _end;

namespace {

// The heap region is part of the program's zero-initialised data, so that it
// sits right after the image, well below 0x10000000, wherever the C
// library's own heap lands.
alignas(4096) unsigned char heap_region[EE_HEAP_SIZE];

// Two arenas share the region: the engine heap, as large as the console's
// free memory, so the game's data runs out where it would on the console;
// then the host's own blocks (test fixtures, host-layer buffers) that must
// also have 32-bit addresses.
struct Arena {
    uint32_t base;   // offset in the region
    uint32_t size;
    std::map<uint32_t, uint32_t> free_blocks;   // offset -> size, address order
    std::map<uint32_t, uint32_t> used_blocks;   // offset -> size
    size_t in_use = 0;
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

void map_fixed(uintptr_t base, size_t size, const char* what) {
    void* want = reinterpret_cast<void*>(base);
    void* got = mmap(want, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE | MAP_NORESERVE, -1, 0);
    if (got != want) {
        std::fprintf(stderr, "start-up: cannot map the %s at 0x%08lx (got %p)\n", what,
                     static_cast<unsigned long>(base), got);
        std::_Exit(3);
    }
}

}  // namespace

void EeMemoryInit() {
    Arenas& a = arenas();
    std::lock_guard<std::mutex> g(a.lock);
    if (a.ready) return;
    if (reinterpret_cast<uintptr_t>(&_end) > 0x10000000u) {
        std::fprintf(stderr, "start-up: the program image and heap region end at %p, not below 0x10000000\n",
                     static_cast<void*>(&_end));
        std::_Exit(3);
    }
    map_fixed(EE_SCRATCHPAD, EE_SCRATCHPAD_SIZE, "scratchpad");
    for (Arena* r : {&a.heap, &a.host}) r->free_blocks[r->base] = r->size;
    EE_POISON(heap_region, EE_HEAP_SIZE);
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
    std::_Exit(3);
}

void FlushCache(int) {}
void iFlushCache(int) {}
void SyncDCache(void*, void*) {}
void iSyncDCache(void*, void*) {}
void InvalidDCache(void*, void*) {}
void iInvalidDCache(void*, void*) {}
