// The stored init data of the sail wake type and its line keys.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

struct EfctSailPosKey;

struct EfctSailInitData {
    u16 flg;
    u16 spad;
    float max_speed;
    float max_height;
    float length;
    float width;
    float lifetime;
    float appear_freq;
    float widen_ratio;
    u16 splash_num;
    u16 pad;
    // EePtr32 is used instead of a native pointer, so that the record keeps its offsets where host
    // pointers are wider; this member sits at byte 36.
    EePtr32<char> lineTexName;
    EePtr32<char> splashTexName;
    float initAngle;
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctRGBAKey> tmpColorKey;
    EePtr32<EfctSailPosKey> initLineKey;
    u8 colorKeyNums;
    u8 tmpColorKeyNums;
    u8 initLineKeyNums;
    u8 version;
    EePtr32<EfctFloatKey> offsetKey;
    u8 offsetKeyNums;
    u8 splashRatioKeyNums;
    u8 cpad[2];
    EePtr32<EfctFloatKey> splashRatioKey;
    s32 ipad[5];
};
// With four bytes for each EePtr32 there are 76 bytes through splashRatioKey, and ipad adds 20 to
// reach 96. Inserting or resizing an earlier member shifts those behind it, even if ipad is
// trimmed to keep the total.
static_assert(sizeof(EfctSailInitData) == 96);

extern const EfctUnserializeRecord EfctSailInitDataUnserializeRecord;
EfctSailInitData* EfctSailInitDataUnserializeMain(void* thisData, int allocFlg);

void* EfctSailPosKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);

// Whole-record copies of run-time records.
struct EfctSailWork;
EfctSailWork* EfctSailWorkUnserializeMain(void* thisData, int allocFlg);
