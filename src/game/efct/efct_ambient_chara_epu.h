// The stored init data of the character ambient type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctAmbientCharaColorKey {
    u16 inTanType;   // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float r, g, b, a;
};
static_assert(sizeof(EfctAmbientCharaColorKey) == 24);

struct EfctAmbientCharaInitData {
    u16 flg;
    u16 kind;
    EePtr32<EfctAmbientCharaColorKey> colorKey;
    u8 colorKeyNums;
    u8 pad[3];
    u32 sourceCharaFlag;
    u32 targetCharaFlag;
    u32 ipad[5];
};
static_assert(sizeof(EfctAmbientCharaInitData) == 40);

extern const EfctUnserializeRecord EfctAmbientCharaInitDataUnserializeRecord;
EfctAmbientCharaInitData* EfctAmbientCharaInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctAmbientCharaWork;
EfctAmbientCharaWork* EfctAmbientCharaWorkUnserializeMain(void* thisData, int allocFlg);
