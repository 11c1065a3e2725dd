// The stored init data of a light.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctLightColorKey;
struct EfctLightDirKey;
struct EfctLightFallOffKey;
struct EfctLightSpreadKey;
struct EfctLightFloatKey;

struct EfctLightInitData {
    u16 flg;
    u16 kind;
    EePtr32<EfctLightColorKey> colorKey;
    EePtr32<EfctLightDirKey> dirKey;
    EePtr32<EfctLightFallOffKey> falloffKey;
    EePtr32<EfctLightSpreadKey> spreadKey;
    u8 colorKeyNums;
    u8 dirKeyNums;
    u8 falloffKeyNums;
    u8 spreadKeyNums;
    u16 mode;
    u8 fluctWidthKeyNums;
    u8 circlePointNums;
    EePtr32<EfctLightFloatKey> fluctWidthKey;
    float circleRadiusRate;
    float circleFluctRate;
    EePtr32<EfctLightColorKey> circleColorKey;
    u8 circleColorKeyNums;
    u8 cpad[3];
};
static_assert(sizeof(EfctLightInitData) == 48);

extern const EfctUnserializeRecord EfctLightInitDataUnserializeRecord;
EfctLightInitData* EfctLightInitDataUnserializeMain(void* thisData, int allocFlg);
