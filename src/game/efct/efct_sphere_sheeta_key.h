// Stored angle keys (degrees) of sphere-like effects, turned into
// one-element Bezier controllers when their effect is created.
#pragma once
#include "zu/zu_types.h"

struct gKeyControl;

struct EfctSphereSheetaKeyData {
    u16 inTanType;    // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float sheeta;     // degrees
};
static_assert(sizeof(EfctSphereSheetaKeyData) == 12);

// A controller of keyNums keys, in degrees; null for fewer than one key.
gKeyControl* EfctSphereSheetaKeyCreate(const EfctSphereSheetaKeyData* initData, int keyNums);
// The angle at `time`, in radians.
void EfctSphereSheetaGetRadSheetaFromGradKey(gKeyControl* keyControl, float* sheeta, float time);
void EfctSphereSheetaKeyDestroy(gKeyControl* keyControl);
