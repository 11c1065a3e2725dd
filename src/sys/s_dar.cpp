#include "src/sys/s_dar.h"

// Filled in when this layer is built; the boot cycle already calls it.

void DarInit() {}

void DarQuit() {}

void DarAddKindFunc(int, int (*)(void*), int (*)(void*)) {}
