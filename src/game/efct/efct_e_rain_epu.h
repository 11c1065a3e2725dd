// Making the stored parameter keys of the rain emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctRainEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
