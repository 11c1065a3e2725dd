// The stored record of the spark renderer and its key arrays.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// A height key: the ring's radius and the radius of its fade row, where the
// spark is at half alpha. Tangent types are read from the low bytes.
struct EfctSparkHKeyData {
    s16 inTanType;
    s16 outTanType;
    float time;
    float h;
    float fStartH;
};
static_assert(sizeof(EfctSparkHKeyData) == 16);

// An angle key: the ring's angular span in degrees.
struct EfctSparkSheetaKeyData {
    s16 inTanType;
    s16 outTanType;
    float time;
    float sheeta;
};
static_assert(sizeof(EfctSparkSheetaKeyData) == 12);

struct EfctSparkInitData {
    u32 flg;
    u8 topHKeyNums;
    u8 bottomHKeyNums;
    u8 topSheetaKeyNums;
    u8 bottomSheetaKeyNums;
    EePtr32<EfctSparkHKeyData> topH;
    EePtr32<EfctSparkHKeyData> bottomH;
    EePtr32<EfctSparkSheetaKeyData> topSheeta;
    EePtr32<EfctSparkSheetaKeyData> bottomSheeta;
    EePtr32<EfctRGBAKey> colorKey;
    u8 colorKeyNums;
    u8 colorLoopStart;
    u8 colorLoopEnd;
    s8 colorLoopNums;
    EePtr32<EfctAnimKey> animNoKey;
    u8 animNoKeyNums;
    u8 animNoLoopStart;
    u8 animNoLoopEnd;
    s8 animNoLoopNums;
    EePtr32<char> texDataName;
    u8 blendMode;
    u8 testMode;
    u16 pad;
};
static_assert(sizeof(EfctSparkInitData) == 48);

extern const EfctUnserializeRecord EfctSparkInitDataUnserializeRecord;
EfctSparkInitData* EfctSparkInitDataUnserializeMain(void* thisData, int allocFlg);

void* EfctSparkHKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctSparkSheetaKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg);

// Whole-record copies of run-time records.
struct EfctSparkWork;
EfctSparkWork* EfctSparkWorkUnserializeMain(void* thisData, int allocFlg);
