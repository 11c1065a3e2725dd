// Making the stored parameter keys of the arms emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctArmsEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
