// The stored init data of a light.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// Stored keys of a light: colour (0 to 1), direction, falloff start and end,
// spot cone and spread angles in degrees, a float.
struct EfctLightColorKey {
    u16 inTanType;   // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float r, g, b, a;
};
struct EfctLightDirKey {
    u16 inTanType;   // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float x, y, z, w;
};
struct EfctLightFallOffKey {
    u16 inTanType;   // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float start, end;
};
struct EfctLightSpreadKey {
    u16 inTanType;   // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float start, end;
};
struct EfctLightFloatKey {
    u16 inTanType;   // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float value;
};
static_assert(sizeof(EfctLightColorKey) == 24 && sizeof(EfctLightDirKey) == 24);
static_assert(sizeof(EfctLightFallOffKey) == 16 && sizeof(EfctLightSpreadKey) == 16);
static_assert(sizeof(EfctLightFloatKey) == 12);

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

// Whole-record copies of run-time records.
struct EfctLightWork;
EfctLightWork* EfctLightWorkUnserializeMain(void* thisData, int allocFlg);
