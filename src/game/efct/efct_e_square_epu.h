// Making the stored parameter keys of the square emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctEmitterSizeKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
