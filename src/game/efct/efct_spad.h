// The effect scratchpad stack: short-lived working blocks in the lower 8 KB
// of the scratchpad (the upper 8 KB holds the open scratchpad packet),
// pushed and popped in strict last-in first-out order.
#pragma once
#include <cstddef>

#include "zu/zu_types.h"

// The block at one depth.
struct EfctSPad {
    size_t size;     // its size rounded up to 32 bytes; 0 when nothing is pushed there
    char* sPadAdd;   // its address
};

// The stack's bytes and its deepest nesting (entry d + 1 holds where the
// block after depth d starts).
constexpr u32 EFCT_SPAD_STACK_BYTES = 0x2000;
constexpr int EFCT_SPAD_STACK_ENTRIES = 255;
constexpr int EFCT_SPAD_DEPTH_MAX = EFCT_SPAD_STACK_ENTRIES - 1;

// Empties the stack; the effect update starts every frame with it.
void EfctSpadStackInit();
// A block of `size` bytes (rounded up to 32, 32-byte aligned, not cleared) on
// top of the stack; null when it would pass the stack's 8 KB or its 254
// nested blocks (reported once), and the caller then goes without.
void* EfctPushSPad(int size);
// Releases the block pushed last; its address is handed out again by the
// next push at that depth. Nothing at depth 0.
void EfctPopSPad();
void EfctPrintMaxSPadSize();
// The current depth.
int EfctSpadStackDepth();
