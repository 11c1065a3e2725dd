// The effect scratchpad stack: temporary blocks on the scratchpad.
#pragma once

// Empties the stack; the effect update starts every frame with it.
void EfctSpadStackInit();
// Reserves `size` bytes (rounded up to 32) on top of the stack; null when the
// scratchpad is full.
void* EfctPushSPad(int size);
// Releases the block reserved last.
void EfctPopSPad();
// The current depth.
int EfctSpadStackDepth();
