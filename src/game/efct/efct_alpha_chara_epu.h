// The stored init data of the character alpha type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

struct EfctAlphaCharaInitData {
    u16 flg;
    u16 kind;
    u8 target;
    u8 charano;
    u8 cPad[2];
    EePtr32<EfctFloatKey> alphaKey;
    u8 alphaKeyNums;
    u8 cPad2[3];
    u32 ipad[4];
};
static_assert(sizeof(EfctAlphaCharaInitData) == 32);

extern const EfctUnserializeRecord EfctAlphaCharaInitDataUnserializeRecord;
EfctAlphaCharaInitData* EfctAlphaCharaInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctAlphaCharaWork;
EfctAlphaCharaWork* EfctAlphaCharaWorkUnserializeMain(void* thisData, int allocFlg);
