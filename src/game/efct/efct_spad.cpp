/*
 * Hands out scratchpad space as a stack by recording the top offset of each block, so blocks must
 * be released in reverse order.
 */
#include "src/game/efct/efct_spad.h"

#include "zu/zu_types.h"

namespace {

constexpr int SPAD_DEPTH_MAX = 64;

// Tops of the blocks in use, in bytes from the scratchpad's start.
int blockTop[SPAD_DEPTH_MAX];
int blockNums;

int used() { return blockNums ? blockTop[blockNums - 1] : 0; }

}  // namespace

void EfctSpadStackInit() { blockNums = 0; }

// A request for 40 bytes takes 64. A refused push adds no block, so it must not be popped.
void* EfctPushSPad(int size) {
    const int at = used();
    const int rounded = (size + 31) & ~31;
    if (size < 0 || blockNums >= SPAD_DEPTH_MAX || rounded > static_cast<int>(EE_SCRATCHPAD_SIZE) - at) return nullptr;
    blockTop[blockNums++] = at + rounded;
    return static_cast<u_char*>(EePtr(EE_SCRATCHPAD)) + at;
}

void EfctPopSPad() {
    if (blockNums > 0) blockNums--;
}

int EfctSpadStackDepth() { return blockNums; }
