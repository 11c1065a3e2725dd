#include "src/game/g_sound.h"

// Filled in when this layer is built; the boot cycle already calls it.

void gSoundStopAll() {}
