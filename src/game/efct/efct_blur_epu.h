// The stored init data of the character blur type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

// The record holds only pointers to these keys, so declarations are enough; the full types are in
// efct_blur.h, which itself includes this header.
struct EfctBlurOffsetKey;
struct EfctBlurCaptureSizeKey;
struct EfctBlurTexSizeKey;
struct EfctBlurDrawTexScaleKey;
struct EfctBlurDirKey;
struct EfctBlurOverlapTexPosKey;
struct EfctBlurAnimFrameKey;

// Stored layout, so field order and widths are fixed. Each key array is a 32-bit pointer with a
// separate u8 count, which limits an array to 255 keys.
struct EfctBlurInitData {
    u16 flg;
    u8 mode;
    u8 colorMode;
    // Can hold up to 255, while the work's own count stops at EFCT_BLUR_NUMS_MAX.
    u8 blurNums;
    u8 target;
    u8 charano;
    u8 ztestMode;
    EePtr32<EfctRGBAKey> colorKey;
    EePtr32<EfctBlurCaptureSizeKey> captureSizeKey;
    EePtr32<EfctBlurOffsetKey> offsetKey;
    EePtr32<EfctBlurTexSizeKey> texSizeKey;
    EePtr32<EfctFloatKey> intervalKey;
    EePtr32<EfctBlurDirKey> dirKey;
    EePtr32<EfctFloatKey> diffXKey;
    EePtr32<EfctFloatKey> diffYKey;
    u8 colorKeyNums;
    u8 captureSizeKeyNums;
    u8 offsetKeyNums;
    u8 texSizeKeyNums;
    u8 intervalKeyNums;
    u8 dirKeyNums;
    u8 diffXKeyNums;
    u8 diffYKeyNums;
    EePtr32<EfctBlurOverlapTexPosKey> ovlTexPosKey;
    EePtr32<char> texDataName;
    EePtr32<EfctAnimKey> animKey;
    EePtr32<EfctBlurAnimFrameKey> animFrameKey;
    u8 ovlTexPosKeyNums;
    u8 animKeyNums;
    u8 animFrameKeyNums;
    u8 drawTexScaleKeyNums;
    float overlapTexRot;
    float ovlTexWidthScale;
    float ovlTexHeightScale;
    u8 texRepeatW;
    u8 texRepeatH;
    u8 posOffsetKeyNums;
    u8 blendMode;
    EePtr32<EfctBlurDrawTexScaleKey> drawTexScaleKey;
    EePtr32<EfctBlurOffsetKey> posOffsetKey;
    // Fills the record from byte 92 to 136; a field added before it has to be taken out of these
    // 44 bytes.
    u32 ipad[11];
};
static_assert(sizeof(EfctBlurInitData) == 136);

// Pairs the layout above with its slots; a new pointer field needs a slot there as well.
extern const EfctUnserializeRecord EfctBlurInitDataUnserializeRecord;
EfctBlurInitData* EfctBlurInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctBlurWork;
EfctBlurWork* EfctBlurWorkUnserializeMain(void* thisData, int allocFlg);
