// The spark renderer's height keys, shared with the blade sparks.
#pragma once
#include "src/game/efct/efct_p_r_spark_epu.h"
#include "src/game/g_bezier.h"

// A height key: the extent of a spark end and where its fade starts.
struct EfctSparkHKeyData {
    s16 inTanType;    // low byte used
    s16 outTanType;
    float time;
    float h;
    float fStartH;
};
static_assert(sizeof(EfctSparkHKeyData) == 16);

// Two values per key (h, fStartH); null for no keys.
gKeyControl* EfctSparkHKeyCreate(EfctSparkHKeyData* initData, int keyNums);
void EfctSparkHKeyDestroy(gKeyControl* keyControl);
