// The stored init data of the texture filter type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

struct EfctTexFilterPosKey;
struct EfctTexFilterScaleKey;

// The stored layout, read in place by offset: fields can't be reordered or widened without
// breaking existing data.
struct EfctTexFilterInitData {
    u16 flg;
    u8 blendMode;
    u8 cpad;
    // Each EePtr32 takes 4 bytes whatever the host's pointer size, which the 80-byte total relies
    // on.
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctTexFilterPosKey> posKey;
    EePtr32<EfctTexFilterScaleKey> scaleKey;
    EePtr32<EfctAnimKey> animKey;
    // One byte per count, so an array holds at most 255 keys.
    u8 colorKeyNums;
    u8 posKeyNums;
    u8 scaleKeyNums;
    u8 animKeyNums;
    EePtr32<char> texDataName;
    EePtr32<EfctFloatKey> rotKey;
    u8 rotKeyNums;
    u8 cpad2[3];
    // 44 bytes of padding bring the 36 used bytes to 80.
    s32 pad[11];
};
static_assert(sizeof(EfctTexFilterInitData) == 80);

extern const EfctUnserializeRecord EfctTexFilterInitDataUnserializeRecord;
EfctTexFilterInitData* EfctTexFilterInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctTexFilterWork;
EfctTexFilterWork* EfctTexFilterWorkUnserializeMain(void* thisData, int allocFlg);
