// The stored init data of the ribbon parts type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_ostrale2_epu.h"
#include "zu/zu_types.h"

struct EfctOstralePartsHKey {
    s32 interType;   // 0 hold, 1 linear
    float time;      // seconds of the effect's script time
    float h;         // ribbon height
};
static_assert(sizeof(EfctOstralePartsHKey) == 12);

struct EfctOstralePartsInitData {
    u8 ostraleType;
    u8 target;
    u8 charaNo;
    u8 no1;
    u8 no2;
    u8 cPad[2];
    u8 hKeyNums;
    EePtr32<EfctOstralePartsHKey> hKey;
    EePtr32<EfctOstrale2InitData> ostraleInitData;  // fixed by the type
    s32 reserve[5];
};
static_assert(sizeof(EfctOstralePartsInitData) == 36);

extern const EfctUnserializeRecord EfctOstralePartsInitDataUnserializeRecord;
EfctOstralePartsInitData* EfctOstralePartsInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctOstralePartsWork;
EfctOstralePartsWork* EfctOstralePartsWorkUnserializeMain(void* thisData, int allocFlg);
