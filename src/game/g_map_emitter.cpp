#include "src/game/g_map_emitter.h"

// Emitter points are not read yet.
void gMapEmitterBindBinary(void*) {}
void gMapEmitterRelease() {}
