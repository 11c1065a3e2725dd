// Making the stored parameter keys of the grid emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctGridEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
