// The shock-wave ring renderer's width keys, shared with the blade sparks.
#pragma once
#include "src/game/efct/efct_p_r_sonic_b_epu.h"
#include "src/game/g_bezier.h"

// A width key.
struct EfctSonicBoomWKeyData {
    s16 inTanType;    // low byte used
    s16 outTanType;
    float time;
    float w;
};
static_assert(sizeof(EfctSonicBoomWKeyData) == 12);

// One value per key (w); null for no keys.
gKeyControl* EfctSonicBoomWKeyCreate(EfctSonicBoomWKeyData* initData, int keyNums);
void EfctSonicBoomWKeyDestroy(gKeyControl* keyControl);
