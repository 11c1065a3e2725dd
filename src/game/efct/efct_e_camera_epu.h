// Making the stored parameter keys of the camera emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctCameraEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
