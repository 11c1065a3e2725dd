#include "src/sys/s_buf.h"

// Filled in when this layer is built; the boot cycle already calls it.

void BufInit() {}

void BufQuit() {}
