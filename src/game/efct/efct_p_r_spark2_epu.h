// The stored record of the blade spark renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_p_r_sonic_b_epu.h"
#include "src/game/efct/efct_p_r_spark_epu.h"
#include "zu/zu_types.h"

// The bytes add up as 4 for flg, 4 for the key counts, 28 for seven 32-bit pointers and 12 for the
// three other groups of four, which gives the asserted 48. Native 64-bit pointers would break this
// stored layout.
struct EfctSpark2InitData {
    u32 flg;
    // Each count here gives the length of the key array of the same name below.
    u8 topHKeyNums;
    u8 bottomHKeyNums;
    u8 topWideKeyNums;
    u8 bottomWideKeyNums;
    EePtr32<EfctSparkHKeyData> topH;
    EePtr32<EfctSparkHKeyData> bottomH;
    EePtr32<EfctSonicBoomWKeyData> topWide;
    EePtr32<EfctSonicBoomWKeyData> bottomWide;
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
static_assert(sizeof(EfctSpark2InitData) == 48);

extern const EfctUnserializeRecord EfctSpark2InitDataUnserializeRecord;
EfctSpark2InitData* EfctSpark2InitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctSpark2Work;
EfctSpark2Work* EfctSpark2WorkUnserializeMain(void* thisData, int allocFlg);
