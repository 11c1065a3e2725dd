// Direct GIF and VIF0 sends and their double packet buffers.
#pragma once
#include "zu/zu_types.h"

void zuGifInit();
void zuVif0Init();
void zuGifPkBufInit(void* buf0, void* buf1, int size);
void zuVif0PkBufInit(void* buf0, void* buf1, int size);
