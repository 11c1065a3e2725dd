// DMA packet buffer pool: power-of-two blocks of 2 KiB to 1 MiB, split and
// merged by the buddy rule. A freed block is only flagged; it becomes
// reusable (and merges with its buddies) at a later allocation, so a transfer
// that ends in the task thread can free its buffer without a lock.
#pragma once
#include "zu/zu_types.h"

constexpr int BUF_NODE_MAX = 160;
constexpr int BUF_POOL_SIZE = 0x140000;
constexpr int BUF_MIN_EXPONENT = 11;
constexpr int BUF_MAX_EXPONENT = 20;

void BufInit();
void BufQuit();
// A block of 2^max(11, Exponent(size)) bytes; waits until one can be had.
void* BufAlloc(int size);
void BufFree(void* p);
void BufReport();
void BufCheck();
void BufTest();

// Bytes from p to the end of the allocated block that contains it, or 0 when
// p lies in none (chain merging bounds its walks with it).
int BufBlockRest(const void* p);
// Start address of the pool's offset space (block address = base + offset).
uintptr_t BufBase();
