#include "src/game/g_map_sound.h"

// Sound entries are not read yet.
void gMapSoundInit() {}
void gMapSoundRelease() {}
void gMapSoundBindBinary(void*) {}
void gMapSoundUpdate() {}
