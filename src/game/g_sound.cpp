#include "src/game/g_sound.h"

// Filled in when this layer is built; the boot cycle and the events already
// call it.

void gSoundStopAll() {}
void gSoundSECall(int) {}
void gSoundStreamPlay(int, int) {}
void gSoundStreamFadeoutTime(int, float) {}
int gSoundStreamIsPlaying(int) { return 0; }
int gSoundStreamGetPlayStrNo(int) { return -1; }
