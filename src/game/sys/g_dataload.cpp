#include "src/game/sys/g_dataload.h"

// Filled in when this layer is built; the boot cycle already calls it.

void gDataLoadInit() {}

void gDataLoadExec() {}

void gDataFreeExec() {}

void gDataLoadQuit() {}
