// The stored record of the fog particle renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_p_r_anim_epu.h"
#include "zu/zu_types.h"

// Lays out the 64-byte stored record of a fog puff: modes, key groups, the 2D data name, then the
// drift and pulse settings.
struct EfctPFogRenderInitData {
    u16 animInitFlg;
    u8 blendMode;
    u8 testMode;
    EfctPRAnimKeyGroups keys;
    u8 fogType;
    u8 blurNums;
    u16 blurRate;
    EePtr32<char> texDataName;
    // A period of about zero turns this drift off.
    float sTime;
    float sOffset;
    float tTime;
    float tOffset;
    float texRate;
    float alphaTime;
    // Share of the alpha that pulses; 0 leaves it steady.
    float alphaRate;
};
static_assert(sizeof(EfctPFogRenderInitData) == 64);

extern const EfctUnserializeRecord EfctPFogRenderInitDataUnserializeRecord;
EfctPFogRenderInitData* EfctPFogRenderInitDataUnserializeMain(void* thisData, int allocFlg);
