// The stored init data of a ribbon trail.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

// Laid over stored data, so field order and widths are fixed. The links are 32-bit EePtr32 values,
// not native pointers, which keeps the layout the same on a 64-bit host.
struct EfctOstrale2InitData {
    u32 flg;
    u8 pointNums;
    u8 maxInterNums;
    u8 interType;
    u8 objNo;
    EePtr32<char> texDataName;
    EePtr32<EfctRGBAKey> topColorKey;
    u8 topColorKeyNums;
    u8 topColorLoopStart;
    u8 topColorLoopEnd;
    s8 topColorLoopNums;
    EePtr32<EfctRGBAKey> bottomColorKey;
    u8 bottomColorKeyNums;
    u8 bottomColorLoopStart;
    u8 bottomColorLoopEnd;
    s8 bottomColorLoopNums;
    u8 blendMode;
    u8 testMode;
    u8 version;
    u8 pad;
    float minLength;
    float maxLength;
    s32 reserve[4];
};
// 40 bytes of fields plus 16 of reserve; a native 8-byte pointer would break the sum.
static_assert(sizeof(EfctOstrale2InitData) == 56);

extern const EfctUnserializeRecord EfctOstrale2InitDataUnserializeRecord;
EfctOstrale2InitData* EfctOstrale2InitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctOstrale2Work;
EfctOstrale2Work* EfctOstrale2WorkUnserializeMain(void* thisData, int allocFlg);
