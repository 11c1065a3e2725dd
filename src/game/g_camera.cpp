#include "src/game/g_camera.h"

// Filled in when this layer is built; the boot cycle already calls it.

void gInitCameraContext() {}
