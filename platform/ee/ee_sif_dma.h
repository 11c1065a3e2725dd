// The IOP's memory as the EE reaches it: SIF DMA from main memory into IOP
// memory, and the IOP heap that EE programs allocate IOP buffers from.
//
// The IOP has 2 MiB of memory. The host keeps it as one byte array addressed
// by IOP addresses (0 to 0x1FFFFF); the EE never dereferences such an address,
// it only passes it back to the IOP side. Layout kept by the host:
//   0x000000 - 0x0BFFFF  the IOP kernel and modules (reads as zeros)
//   0x0C0000 - 0x0FFFFF  areas of the host's IOP modules (the sound driver's)
//   0x100000 - 0x1FFFFF  the IOP heap (sceSifAllocIopHeap)
//
// A SIF DMA copies its data when it is set (the EE may reuse its buffer once
// the transfer is done, and the host's copy is already done then); it reports
// itself finished from the next delivery point of the kernel on, where its
// completion runs in interrupt context.
#pragma once
#include <cstdint>

constexpr uint32_t IOP_MEM_SIZE = 0x200000;
constexpr uint32_t IOP_MODULE_AREA = 0x0C0000;
constexpr uint32_t IOP_HEAP_BEGIN = 0x100000;
constexpr uint32_t IOP_HEAP_END = IOP_MEM_SIZE;

struct sceSifDmaData {
    unsigned int data;   // EE address of the source
    unsigned int addr;   // IOP address of the destination
    unsigned int size;   // bytes
    unsigned int mode;   // ignored by the host
};
static_assert(sizeof(sceSifDmaData) == 16);

// Queues `count` transfers; returns their id (nonzero), or 0 when refused: a
// source outside the EE's address space, a destination outside IOP memory, a
// size of 0, or a test refusal. Nothing is transferred when refused.
unsigned int sceSifSetDma(sceSifDmaData* sdd, int count);
// 1 while the transfers of `id` are under way, negative once they are done
// (an id the host does not know counts as done).
int sceSifDmaStat(unsigned int id);

// IOP heap: the IOP address of a block of at least `size` bytes (aligned to
// 64) as the pointer value, or null when none is free.
void* sceSifAllocIopHeap(unsigned int size);
// 0 when the block was freed, -1 for an address that is no block.
int sceSifFreeIopHeap(void* addr);

// ---- Host side -----------------------------------------------------------------
// Host pointer to `size` bytes of IOP memory at `addr`, null when the range is
// not wholly inside it.
unsigned char* IopMemPtr(uint32_t addr, uint32_t size);
// Clears IOP memory and the heap and forgets every transfer (a fresh IOP).
void EeSifDmaReset();
// The next `count` sceSifSetDma calls are refused (return 0).
void EeSifDmaRefuse(int count);
// While held, transfers stay under way; releasing lets them finish at the next
// delivery point.
void EeSifDmaHold(bool hold);
// Transfers accepted since the last reset.
int EeSifDmaCount();
