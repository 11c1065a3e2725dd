// The stored init data of the flash type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctFlashSizeKey {
    s16 inTanType;
    s16 outTanType;
    float time;   // seconds
    float size;
};
// The unserialize slot steps through stored size keys by 12 bytes: 2 + 2 + 4 + 4.
static_assert(sizeof(EfctFlashSizeKey) == 12);

struct EfctFlashInitData {
    s32 flg;
    s32 sizeKeyNums;
    // Kept as a 32-bit address, since a wider host pointer would break the stored layout.
    EePtr32<EfctFlashSizeKey> sizeKey;
    float fStartRate;
    float fEndRate;
    EePtr32<EfctRGBAKey> colorKey;
    u8 colorKeyNums;
    u8 colorLoopStart;
    u8 colorLoopEnd;
    s8 colorLoopNums;
};
// Six 4-byte fields and four single bytes: 6 * 4 + 4 = 28, with no padding between them.
static_assert(sizeof(EfctFlashInitData) == 28);

extern const EfctUnserializeRecord EfctFlashInitDataUnserializeRecord;
EfctFlashInitData* EfctFlashInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctFlashWork;
EfctFlashWork* EfctFlashWorkUnserializeMain(void* thisData, int allocFlg);
