// Display and draw environments, video modes and the frame swap.
#pragma once
#include "zu/zu_types.h"

void zuGraphicInit();
void zuGraphicSetSyncMode(int m);
void zuGraphicWaitOddField();
void zuGraphicSwapDoubleBuffer();
void zuGraphicWaitVSync();
void zuGraphicSetClearFlag(int f);
void zuGraphicSetIPF(int n);
int zuGraphicIPF();
int zuGraphicGetIPF();
int zuGraphicOMode();
