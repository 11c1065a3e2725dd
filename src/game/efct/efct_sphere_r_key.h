// Stored radius keys of sphere-like effects, turned into one-element Bezier
// controllers when their effect is created.
#pragma once
#include "zu/zu_types.h"

struct gKeyControl;

struct EfctSphereRKeyData {
    u16 inTanType;    // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float r;
};
static_assert(sizeof(EfctSphereRKeyData) == 12);

// A controller of keyNums keys; null for fewer than one key.
gKeyControl* EfctSphereRKeyCreate(const EfctSphereRKeyData* initData, int keyNums);
void EfctSphereRKeyDestroy(gKeyControl* keyControl);
