#include "src/game/efct/efct_spad.h"

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_printf.h"

namespace {

EfctSPad efctSPadStack[EFCT_SPAD_STACK_ENTRIES];
int efctSPadStackPointer;
int efctSPadStackSize;
bool efctSPadRefusalReported;

}  // namespace

void EfctSpadStackInit() {
    efctSPadStackPointer = 0;
    efctSPadStackSize = 0;
    efctSPadStack[0].size = 0;
    efctSPadStack[0].sPadAdd = static_cast<char*>(EePtr(EE_SCRATCHPAD));
    EfctPrintMaxSPadSize();
}

void* EfctPushSPad(int size) {
    const int d = efctSPadStackPointer;
    const long rounded = (static_cast<long>(size) + 31) & ~31L;
    // Past the lower 8 KB lies the open scratchpad packet.
    const long room = static_cast<long>(EFCT_SPAD_STACK_BYTES) - efctSPadStackSize;
    if (size < 0 || d >= EFCT_SPAD_DEPTH_MAX || rounded > room) {
        if (!efctSPadRefusalReported)
            scePrintf("EfctPushSPad: %d bytes at depth %d with %d in use refused\n", size, d, efctSPadStackSize);
        efctSPadRefusalReported = true;
        return nullptr;
    }
    if (!efctSPadStack[0].sPadAdd) efctSPadStack[0].sPadAdd = static_cast<char*>(EePtr(EE_SCRATCHPAD));
    EfctSPad& top = efctSPadStack[d];
    top.size = static_cast<size_t>(rounded);
    efctSPadStack[d + 1].sPadAdd = top.sPadAdd + rounded;
    efctSPadStackSize += static_cast<int>(rounded);
    efctSPadStackPointer = d + 1;
    return top.sPadAdd;
}

void EfctPopSPad() {
    if (efctSPadStackPointer <= 0) return;
    efctSPadStackPointer--;
    EfctSPad& top = efctSPadStack[efctSPadStackPointer];
    efctSPadStackSize -= static_cast<int>(top.size);
    top.size = 0;
}

void EfctPrintMaxSPadSize() {}

int EfctSpadStackDepth() { return efctSPadStackPointer; }
