/*
 * Counts DMA resets: sceDmaReset adds one, EeDmaResetCount returns the total.
 */
#include "platform/dma/dma_reset.h"

namespace {

int resets;

}  // namespace

int sceDmaReset(int) {
    resets++;
    return 0;
}

int EeDmaResetCount() { return resets; }
