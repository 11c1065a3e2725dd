#include "zu/cd/zu_hd.h"

// Filled in when this layer is built; the boot cycle already calls it.

void zuHdInit() {}

void zuHdSelectDeviceName(int) {}
