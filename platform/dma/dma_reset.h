// DMA controller reset of the start-up.
#pragma once

int sceDmaReset(int mode);
int EeDmaResetCount();
