// The stored record of the line particle renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

// Has the layout of the stored data, so field order and sizes are fixed. The u8 counts allow up to
// 255 keys a list.
struct EfctPLineInitData {
    u16 flg;
    u8 testMode;
    u8 blendMode;
    EePtr32<EfctFloatKey> dummyKey;
    EePtr32<EfctFloatKey> outWidthKey;
    EePtr32<EfctFloatKey> lengthKey;
    EePtr32<EfctRGBAKey> colorKey;
    // The four counts match the four references above in order.
    u8 dummyKeyNums;
    u8 outWidthKeyNums;
    u8 lengthKeyNums;
    u8 colorKeyNums;
    EePtr32<EfctFloatKey> minDistKey;
    EePtr32<EfctFloatKey> maxDistKey;
    u8 minDistKeyNums;
    u8 maxDistKeyNums;
    u8 cpad0[2];
    EePtr32<EfctAnimKey> animNoKey;
    u8 animNoKeyNums;
    u8 animNoLoopStart;
    u8 animNoLoopEnd;
    s8 animNoLoopNums;
    EePtr32<char> texDataName;
    // The fields before this take 48 bytes; these 14 words add 56 and bring the record to the 104
    // checked below.
    s32 padInt[14];
};
static_assert(sizeof(EfctPLineInitData) == 104);

extern const EfctUnserializeRecord EfctPLineInitDataUnserializeRecord;
EfctPLineInitData* EfctPLineInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctPLineWork;
EfctPLineWork* EfctPLineWorkUnserializeMain(void* thisData, int allocFlg);
