#include "src/game/sys/g_dt.h"

// Filled in when this layer is built; the boot cycle already calls it.

void gInitRefreshRate() {}

void gSetIPF(int) {}

void gSetDF() {}

int gGetDF() {
    return 1;
}
