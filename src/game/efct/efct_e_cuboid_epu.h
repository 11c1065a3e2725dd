// Making the stored parameter keys of the cuboid emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctCuboidEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
