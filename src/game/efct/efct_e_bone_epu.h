// Making the stored parameter keys of the bone emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctBoneEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
