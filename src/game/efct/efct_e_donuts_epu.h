// Making the stored parameter keys of the donuts emitter shapes usable.
#pragma once

#include "zu/zu_types.h"

void* EfctDonutsEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctDonuts5EmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctDonuts6EmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
