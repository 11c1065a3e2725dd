// DMA controller reset of the start-up (part of the DMA library, libdma.h).
#pragma once

int sceDmaReset(int mode);
// Resets since program load, for tests.
int EeDmaResetCount();
