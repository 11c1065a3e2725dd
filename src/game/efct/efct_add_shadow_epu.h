// The stored init data of the added shadow type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

struct EfctAddShadowDirKey;

// The stored layout puts the four pointers at bytes 8 to 23, their counts at 24 to 27, and the
// umbra pointer and count at 28 and 32; the padding fills it up to 56.
struct EfctAddShadowInitData {
    u16 flg;
    // The update narrows this to s8; 1 selects a directional light, 2 a point light at the
    // effect's position.
    u16 kind;
    u8 target;
    u8 charano;
    u16 spad;
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctAddShadowDirKey> dirKey;
    EePtr32<EfctFloatKey> lengthKey;
    EePtr32<EfctFloatKey> heightKey;
    u8 colorKeyNums;
    u8 dirKeyNums;
    u8 lengthKeyNums;
    u8 heightKeyNums;
    EePtr32<EfctFloatKey> umbraChangeKey;
    u8 umbraChangeKeyNums;
    u8 cPad[3];
    s32 pad[5];
};
static_assert(sizeof(EfctAddShadowInitData) == 56);

extern const EfctUnserializeRecord EfctAddShadowInitDataUnserializeRecord;
EfctAddShadowInitData* EfctAddShadowInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctAddShadowWork;
EfctAddShadowWork* EfctAddShadowWorkUnserializeMain(void* thisData, int allocFlg);
