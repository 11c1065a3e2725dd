#include "src/game/sys/g_overlay.h"

// Filled in when this layer is built; the boot cycle already calls it.

void gOverlayUnloadAll() {}
