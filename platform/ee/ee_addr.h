// The console's 32-bit address space on a 64-bit host.
//
// Everything the engine keeps as a 32-bit address (DMA tags, heap links,
// pointers fixed up inside loaded files) lives in memory whose host address
// fits in 28 bits: the program image (linked without PIE), one region reserved
// at start-up for the engine heap, and the scratchpad mapped at its console
// address. EeAddr and EePtr convert between host pointers and those addresses
// and stop the program on anything else.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t EE_SCRATCHPAD = 0x70000000u;
constexpr uint32_t EE_SCRATCHPAD_SIZE = 0x4000u;
constexpr uint32_t EE_UNCACHED = 0x20000000u;     // uncached mirror bit
constexpr uint32_t EE_PHYS_MASK = 0x0FFFFFFFu;    // strips the mirror bits
constexpr uint32_t EE_HEAP_SIZE = 0x06000000u;    // 96 MiB region
// The engine heap at the region's start holds exactly the console's free
// memory; the host's own blocks come from the rest of the region.
constexpr uint32_t EE_ENGINE_HEAP_SIZE = 25331348u;
constexpr uint32_t EE_HOST_POOL_OFFSET = 0x01900000u;   // 25 MiB, past the engine heap
static_assert(EE_ENGINE_HEAP_SIZE <= EE_HOST_POOL_OFFSET && EE_HOST_POOL_OFFSET < EE_HEAP_SIZE);
// Start of the region, past the program image.
uint32_t EeHeapBase();

// Reserves the heap region and maps the scratchpad; safe to call repeatedly.
void EeMemoryInit();

// Host pointer -> 32-bit address; halts for memory outside the address space.
uint32_t EeAddr(const void* p);
// 32-bit address (mirror bits allowed) -> host pointer; 0 gives null.
void* EePtr(uint32_t addr);
// Whether the pointer lies in the address space (null counts as valid).
bool EeAddrValid(const void* p);
// Address range of the program image, for code-range checks.
uint32_t EeImageBegin();
uint32_t EeImageEnd();
uint32_t EeTextEnd();
// Code address of a function, as a 32-bit word.
template <class F>
inline uint32_t EeFuncAddr(F* f) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
}

// Writing "through the uncached mirror" is the plain pointer on the host.
template <class T>
inline T* EeUncached(T* p) { return p; }
inline uint32_t EeUncachedAddr(const void* p) { return (EeAddr(p) & EE_PHYS_MASK) | EE_UNCACHED; }

// A pointer field kept in 32 bits, as in the console's records.
template <class T>
struct EePtr32 {
    uint32_t addr;
    T* get() const { return static_cast<T*>(EePtr(addr)); }
    void set(const T* p) { addr = EeAddr(p); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return addr != 0; }
};
static_assert(sizeof(EePtr32<int>) == 4);

// Region allocators: blocks aligned to `align` (exhaustion returns null and
// the caller decides). EeHeapMemalign takes from the engine heap, EeMemalign
// from the host's pool; EeMemFree returns a block of either.
void* EeHeapMemalign(size_t align, size_t size);
void* EeMemalign(size_t align, size_t size);
void EeMemFree(void* p);
size_t EeHeapInUse();
size_t EeMemInUse();

// Stops the program: prints "halt: <reason>" and exits with status 3.
[[noreturn]] void EeHalt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Data cache maintenance has no meaning on the host.
void FlushCache(int mode);
void iFlushCache(int mode);
void SyncDCache(void* begin, void* end);
void iSyncDCache(void* begin, void* end);
void InvalidDCache(void* begin, void* end);
void iInvalidDCache(void* begin, void* end);
