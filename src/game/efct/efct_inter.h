// Float keys of effect data: a value held or blended linearly from key to
// key, read straight from the stored array.
#pragma once
#include "zu/zu_types.h"

struct EfctFloatKey {
    s32 interType;   // 0 holds the value up to the next key; other values blend to it
    float time;      // seconds
    float f;
};
static_assert(sizeof(EfctFloatKey) == 12);

// Writes the keyed value at `time` to *val; nothing without keys.
void EfctFloatKeyGetValue(const EfctFloatKey* key, int keyNums, float time, float* val);
// The time of the last key; 0.0 for fewer than two keys.
float EfctFloatKeyGetLastTime(const EfctFloatKey* key, int keyNums);
