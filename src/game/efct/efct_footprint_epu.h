// The stored init data of the footprint type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctFootPrintInitData {
    u16 flg;
    u16 spad;
    float lifeTime;
    float awayTime;
    float alpha;
    float maxNum;
    EePtr32<char> texName;
    s32 ipad[2];
};
static_assert(sizeof(EfctFootPrintInitData) == 32);

extern const EfctUnserializeRecord EfctFootPrintInitDataUnserializeRecord;
EfctFootPrintInitData* EfctFootPrintInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctFootPrintWork;
EfctFootPrintWork* EfctFootPrintWorkUnserializeMain(void* thisData, int allocFlg);
