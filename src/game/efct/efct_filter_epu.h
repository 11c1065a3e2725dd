// The stored init data of the screen filter parts type and its offset keys.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

// Offset keys of the double image, in pixels.
struct EfctFilterPosKey {
    u16 inTanType;   // G_TAN_*, low byte read
    u16 outTanType;
    float time;
    float x, y;
};
static_assert(sizeof(EfctFilterPosKey) == 16);

struct EfctFilterPartsInitData {
    u16 flg;
    u16 kind;
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctRGBAKey> colorAlphaKey;
    EePtr32<EfctFloatKey> valueKey;
    u8 colorKeyNums;
    u8 colorAlphaKeyNums;
    u8 valueKeyNums;
    u8 drawCount;
    float time;
    EePtr32<EfctFilterPosKey> posKey;
    u8 posKeyNums;
    u8 debugNo;
    u8 glareMode;
    u8 alphaBlendMode;
    u32 ipad[8];
};
static_assert(sizeof(EfctFilterPartsInitData) == 64);

extern const EfctUnserializeRecord EfctFilterPartsInitDataUnserializeRecord;
EfctFilterPartsInitData* EfctFilterPartsInitDataUnserializeMain(void* thisData, int allocFlg);

void* EfctFilterPosKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);

// Whole-record copies of run-time records.
struct EfctFilterPartsWork;
EfctFilterPartsWork* EfctFilterPartsWorkUnserializeMain(void* thisData, int allocFlg);
