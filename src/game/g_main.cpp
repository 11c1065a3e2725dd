#include "src/game/g_main.h"

// Filled in when this layer is built; the boot cycle already calls it.

int gMain() {
    return 0;
}
