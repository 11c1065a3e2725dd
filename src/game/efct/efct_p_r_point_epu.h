// The stored record of the point renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// Stored layout of 32 bytes, half of it the trailing pad.
struct EfctPPointRenderInitData {
    u8 blendMode;
    u8 testMode;
    // With 0 the draw function is not installed; the count is also checked against the work's
    // budget.
    u16 colorKeyNums;
    EePtr32<EfctRGBAKey> colorKey;
    u8 particleMode;
    u8 cpad;
    // Blur factor in 512ths, applied in blur mode.
    u16 blurRate;
    EePtr32<char> texDataName;
    u32 pad[4];
};
static_assert(sizeof(EfctPPointRenderInitData) == 32);

extern const EfctUnserializeRecord EfctPPointRenderInitDataUnserializeRecord;
EfctPPointRenderInitData* EfctPPointRenderInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctPPointRenderWork;
EfctPPointRenderWork* EfctPPointRenderWorkUnserializeMain(void* thisData, int allocFlg);
