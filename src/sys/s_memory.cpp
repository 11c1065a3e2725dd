/*
 * Keeps one heap pointer per numbered slot: an allocation fills an empty slot, and freeing gives
 * the block back and empties it. A bad number or an occupied slot halts the engine on allocation,
 * while the other calls that take a slot print a message and carry on. Run MemoryInit before the
 * first allocation.
 */
#include "src/sys/s_memory.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

void* address_list[MEMORY_MAX];

// The console's free memory between the loaded image and the initial stack;
// the engine heap the host gives the system holds exactly this much.
constexpr int HEAP_MAX_SIZE = 25331348;
static_assert(HEAP_MAX_SIZE == EE_ENGINE_HEAP_SIZE);

bool valid_slot(int n, const char* who) {
    if (n >= 0 && n < MEMORY_MAX) return true;
    zulibc::printf("%s: slot %d outside 0..16\n", who, n);
    return false;
}

void* alloc_slot(int n, int size, bool clear) {
    if (n < 0 || n >= MEMORY_MAX) EeHalt("MemoryAlloc: slot %d outside 0..16", n);
    // Overwriting the pointer would lose the only record kept here of the old block, and
    // MemoryFree could no longer release it.
    if (address_list[n]) EeHalt("MemoryAlloc: slot %d is already allocated", n);
    void* p = zuMalloc(size);
    if (!p) EeHalt("MemoryAlloc: no memory for slot %d", n);
    if (clear) std::memset(p, 0, static_cast<size_t>(size));
    address_list[n] = p;
    return p;
}

}  // namespace

// Forgets the pointers without freeing anything; while blocks are still held, MemoryTini has to
// come first.
void MemoryInit() {
    for (void*& p : address_list) p = nullptr;
}

// MemoryFree skips empty slots, so a second run does nothing.
void MemoryTini() {
    for (int n = 0; n < MEMORY_MAX; n++) MemoryFree(n);
}

void* MemoryAlloc(int n, int size) { return alloc_slot(n, size, false); }
void* MemoryAllocClear(int n, int size) { return alloc_slot(n, size, true); }

void MemoryFree(int n) {
    if (!valid_slot(n, "MemoryFree") || !address_list[n]) return;
    zuFree(address_list[n]);
    address_list[n] = nullptr;
}

void* MemoryAddress(int n) { return valid_slot(n, "MemoryAddress") ? address_list[n] : nullptr; }

int MemoryNAllocated() {
    int count = 0;
    for (void* p : address_list)
        if (p) count++;
    return count;
}

int MemoryAllocatedSize() { return 0; }
int MemoryHeapMaxSize() { return HEAP_MAX_SIZE; }
