#include "src/game/sys/g_pad.h"

// Filled in when this layer is built; the boot cycle already calls it.

void gPadInit() {}

void gPadCheck() {}
