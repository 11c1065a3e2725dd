// The stored init data of the character ambient type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctAmbientCharaColorKey;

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
