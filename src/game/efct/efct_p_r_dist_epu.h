// The stored record of the distortion renderer and its refraction keys.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// Lays out the 32-byte stored record of the distortion renderer, where each of three key arrays is
// a 32-bit pointer followed by its count and loop bytes.
struct EfctRefractionKey;

struct EfctPDistRenderInitData {
    // Tested against the EFCT_P_DIST_ bits.
    u16 animInitFlg;
    u8 blendMode;
    u8 testMode;
    EePtr32<EfctRGBAKey> colorKey;
    u8 colorKeyNums;
    u8 colorLoopStart;
    u8 colorLoopEnd;
    s8 colorLoopNums;
    EePtr32<EfctIntKey> scaleKey;
    u8 scaleKeyNums;
    u8 scaleLoopStart;
    u8 scaleLoopEnd;
    s8 scaleLoopNums;
    EePtr32<EfctRefractionKey> refractionKey;
    u8 refractionKeyNums;
    u8 refractionLoopStart;
    u8 refractionLoopEnd;
    s8 refractionLoopNums;
    u8 normType;
    u8 blurNums;
    u16 blurRate;
};
// Stored data is read in this layout, so the sum must hold: 20 bytes of small fields plus three
// 4-byte pointers.
static_assert(sizeof(EfctPDistRenderInitData) == 32);

extern const EfctUnserializeRecord EfctPDistRenderInitDataUnserializeRecord;
EfctPDistRenderInitData* EfctPDistRenderInitDataUnserializeMain(void* thisData, int allocFlg);

void* EfctRefractionKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
