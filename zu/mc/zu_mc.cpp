#include "zu/mc/zu_mc.h"

// Filled in when this layer is built; the boot cycle already calls it.

void zuMcInit(int, int) {}

void zuMcServer() {}
