// The stored init data of a shadow light.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

#include "src/game/efct/efct_light_epu.h"

// Stored keys of a shadow light, laid out as the light's.
struct EfctShadowLightDirKey : EfctLightDirKey {};
struct EfctShadowLightDensityKey : EfctLightFloatKey {};
struct EfctShadowLightHeightKey : EfctLightFloatKey {};

struct EfctShadowLightInitData {
    u16 flg;
    u16 kind;
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctShadowLightDirKey> dirKey;
    EePtr32<EfctShadowLightDensityKey> densityKey;
    EePtr32<EfctShadowLightHeightKey> heightKey;
    u8 colorKeyNums;
    u8 dirKeyNums;
    u8 densityKeyNums;
    u8 heightKeyNums;
    s32 pad[4];
};
static_assert(sizeof(EfctShadowLightInitData) == 40);

extern const EfctUnserializeRecord EfctShadowLightInitDataUnserializeRecord;
EfctShadowLightInitData* EfctShadowLightInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctShadowLightWork;
EfctShadowLightWork* EfctShadowLightWorkUnserializeMain(void* thisData, int allocFlg);
