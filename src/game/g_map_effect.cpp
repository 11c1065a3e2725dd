#include "src/game/g_map_effect.h"

// Map effects are not created yet.
void gMapEffectInit() {}
void gMapEffectRelease() {}
void gMapEffectSetUp(void*) {}
void gMapEffectSetUpNoEfct() {}
void gMapEffectAllStart(int) {}
void gMapEffectUpdate() {}
void gMapEffectResetCharaRender() {}
void gMapEffectDispChangeByMapEventGroup(int, int) {}
void* gMapEffectReadBinary(const char*) { return nullptr; }
