// Making the stored parameter keys of the fog emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctFogEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
