/*
 * Copies EE data into a byte array addressed as IOP memory and hands out heap blocks as addresses
 * inside it. sceSifSetDma claims a slot, copies at once and schedules complete, which frees the
 * slot later; until then sceSifDmaStat finds the id. A hold keeps slots occupied, marked due,
 * until EeSifDmaHold schedules their completion again.
 */
#include "platform/ee/ee_sif_dma.h"

#include <cstring>
#include <map>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"

namespace {

constexpr int kMaxTransfers = 32;   // transfers under way at once
constexpr uint32_t kHeapAlign = 64;

struct Transfer {
    unsigned int id;    // 0: slot free
    bool due;           // its completion came while transfers were held
};

struct Iop {
    unsigned char mem[IOP_MEM_SIZE];
    Transfer transfers[kMaxTransfers];
    std::map<uint32_t, uint32_t> heap;   // IOP address -> size of each allocated block
    unsigned int next_id;
    int refuse;
    bool hold;
    int accepted;
};

Iop iop;

Transfer* find(unsigned int id) {
    if (id == 0) return nullptr;
    for (Transfer& t : iop.transfers)
        if (t.id == id) return &t;
    return nullptr;
}

// Completion of a transfer, in interrupt context.
void complete(void* data) {
    // The event carries the id rather than a slot pointer, so one that outlives its transfer finds
    // nothing and does no harm to the slot's next user.
    Transfer* t = find(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(data)));
    if (!t) return;
    if (iop.hold) {
        t->due = true;
        return;
    }
    *t = Transfer{};
}

// Host pointer of an EE range, null when any of it lies outside the address
// space (checked at both ends: the valid regions are far apart).
const unsigned char* ee_range(uint32_t addr, uint32_t size) {
    if (addr == 0 || size == 0) return nullptr;
    uint32_t phys = (addr & 0xF0000000u) == EE_SCRATCHPAD ? addr : (addr & EE_PHYS_MASK);
    // The sum needs 64 bits: physical 0x100000 with size 0xFFFFFFFF ends at 0x1000FFFFE and is
    // refused, where 32 bits would wrap to 0xFFFFE.
    uint64_t last = uint64_t{phys} + size - 1;
    if (last > 0xFFFFFFFFu) return nullptr;
    const void* first_p = reinterpret_cast<const void*>(uintptr_t{phys});
    const void* last_p = reinterpret_cast<const void*>(static_cast<uintptr_t>(last));
    if (!EeAddrValid(first_p) || !EeAddrValid(last_p)) return nullptr;
    return static_cast<const unsigned char*>(first_p);
}

}  // namespace

unsigned int sceSifSetDma(sceSifDmaData* sdd, int count) {
    if (!sdd || count <= 0) return 0;
    if (iop.refuse > 0) {
        iop.refuse--;
        return 0;
    }
    Transfer* slot = nullptr;
    for (Transfer& t : iop.transfers)
        if (t.id == 0) {
            slot = &t;
            break;
        }
    if (!slot) return 0;
    // The whole list is checked before the first copy, so a bad last entry leaves IOP memory
    // unchanged.
    for (int i = 0; i < count; i++)
        if (!ee_range(sdd[i].data, sdd[i].size) || !IopMemPtr(sdd[i].addr, sdd[i].size)) return 0;
    for (int i = 0; i < count; i++)
        std::memcpy(IopMemPtr(sdd[i].addr, sdd[i].size), ee_range(sdd[i].data, sdd[i].size), sdd[i].size);
    // After wrapping, 0 is skipped because it marks a free slot and a refused call.
    if (++iop.next_id == 0) iop.next_id = 1;
    *slot = Transfer{iop.next_id, false};
    iop.accepted++;
    EeScheduleEvent(EeClockNow(), complete, reinterpret_cast<void*>(uintptr_t{slot->id}));
    return slot->id;
}

int sceSifDmaStat(unsigned int id) { return find(id) ? 1 : -1; }

void* sceSifAllocIopHeap(unsigned int size) {
    if (size == 0 || size > IOP_HEAP_END - IOP_HEAP_BEGIN) return nullptr;
    uint32_t need = (size + kHeapAlign - 1) & ~(kHeapAlign - 1);
    uint32_t at = IOP_HEAP_BEGIN;
    for (const auto& [addr, len] : iop.heap) {
        // First fit, relying on the map's address order: at is the rounded end of the previous
        // block. With 100 bytes at 0x100000 and the next block at 0x100100, at is 0x100080 and the
        // gap takes up to 128 bytes.
        if (addr - at >= need) break;
        at = addr + ((len + kHeapAlign - 1) & ~(kHeapAlign - 1));
    }
    if (IOP_HEAP_END - at < need) return nullptr;
    // The requested size is stored unrounded; the walk above rounds it again.
    iop.heap[at] = size;
    return reinterpret_cast<void*>(uintptr_t{at});
}

int sceSifFreeIopHeap(void* addr) {
    // Only a block's start address matches, not one inside it.
    auto it = iop.heap.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(addr)));
    if (it == iop.heap.end()) return -1;
    iop.heap.erase(it);
    return 0;
}

unsigned char* IopMemPtr(uint32_t addr, uint32_t size) {
    // Subtracting from the memory size instead of adding to addr keeps a huge size from
    // overflowing.
    if (addr >= IOP_MEM_SIZE || size > IOP_MEM_SIZE - addr) return nullptr;
    return iop.mem + addr;
}

// next_id is not reset, so completions still scheduled from before cannot match a new transfer's
// id.
void EeSifDmaReset() {
    std::memset(iop.mem, 0, sizeof iop.mem);
    for (Transfer& t : iop.transfers) t = Transfer{};
    iop.heap.clear();
    iop.refuse = 0;
    iop.hold = false;
    iop.accepted = 0;
}

void EeSifDmaRefuse(int count) { iop.refuse = count > 0 ? count : 0; }

void EeSifDmaHold(bool hold) {
    iop.hold = hold;
    if (hold) return;
    // Transfers not yet due still have their first event coming and need no second one.
    for (Transfer& t : iop.transfers)
        if (t.id && t.due) EeScheduleEvent(EeClockNow(), complete, reinterpret_cast<void*>(uintptr_t{t.id}));
}

int EeSifDmaCount() { return iop.accepted; }
