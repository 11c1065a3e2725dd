// Making the stored parameter keys of the null emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctNullEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
