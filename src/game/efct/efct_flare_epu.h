// The stored init data of the lens-flare type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

// Fixed 44-byte layout: 4 bytes of flags and padding, 20 of key pointers, 8 of counts and padding,
// 4 for the name and 8 of tail padding. EePtr32 keeps a pointer four bytes wide even on a 64-bit
// host.
struct EfctFlareInitData {
    u16 flg;
    u16 spad;
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctFloatKey> scaleKey;
    EePtr32<EfctFloatKey> fallOffKey;
    EePtr32<EfctFloatKey> limitKey;
    EePtr32<EfctFloatKey> limitStrayKey;
    // Each count goes with the key pointer of the same name; a u8 limits an array to 255 keys.
    u8 colorKeyNums;
    u8 scaleKeyNums;
    u8 fallOffKeyNums;
    u8 limitKeyNums;
    u8 limitStrayKeyNums;
    u8 cpad[3];
    EePtr32<char> texDataName;
    s32 pad[2];
};
static_assert(sizeof(EfctFlareInitData) == 44);

extern const EfctUnserializeRecord EfctFlareInitDataUnserializeRecord;
EfctFlareInitData* EfctFlareInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctFlareWork;
EfctFlareWork* EfctFlareWorkUnserializeMain(void* thisData, int allocFlg);
