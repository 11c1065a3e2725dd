// Making the stored parameter keys of the special sphere emitter shape usable.
#pragma once

#include "zu/zu_types.h"

void* EfctSpecialSphereEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
