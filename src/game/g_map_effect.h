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
