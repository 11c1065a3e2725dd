// The stored init data of the ship wave type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// Laid out as stored, so fields keep their order and width. The pointers are 32-bit EePtr32
// values, which keeps the record the same size on a 64-bit host.
struct EfctShipWaveInitData {
    u16 flg;
    u16 spad;
    float length;
    float width;
    float lifeTime;
    float widenRatio;
    u16 maxNum;
    u16 pad0;
    EePtr32<char> texName;
    float offsetAngle;
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctRGBAKey> tmpColorKey;
    u8 colorKeyNums;
    u8 tmpColorKeyNums;
    u8 version;
    u8 cpad;
    float cleateTime;
    float flexibleTime;
    float lengthRatio;
    float noMakeLength;
    float offsetHeight;
    s32 ipad[4];
};
// The fields add up to 44 bytes through cpad, 20 for the five floats and 16 for ipad.
static_assert(sizeof(EfctShipWaveInitData) == 80);

extern const EfctUnserializeRecord EfctShipWaveInitDataUnserializeRecord;
EfctShipWaveInitData* EfctShipWaveInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctShipWaveWork;
EfctShipWaveWork* EfctShipWaveWorkUnserializeMain(void* thisData, int allocFlg);
