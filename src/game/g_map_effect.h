// Map effects of the current map.
#pragma once

void gMapEffectInit();
void gMapEffectRelease();
void gMapEffectSetUp(void* block);
void gMapEffectSetUpNoEfct();
void gMapEffectAllStart(int force);
void gMapEffectUpdate();
void gMapEffectResetCharaRender();
void gMapEffectDispChangeByMapEventGroup(int event_group, int flag);
// Reads the map's effect archive and effect block from the development host;
// the block, or null.
void* gMapEffectReadBinary(const char* prefix);
