// Making the stored parameter keys of the sphere emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctSphereEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
