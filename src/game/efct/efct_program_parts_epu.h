// The stored init data of the program parts type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "zu/zu_types.h"

struct EfctProgramPartsInitData {
    u8 flg;
    u8 kind;
    u8 target;
    u8 chara_no;
    u8 onoff;
    u8 group_no;
    u8 s_max;
    u8 l_max;
    float sRandTime;
    float lRandTime;
    // Stored as 32 bits whatever the native pointer size; colorKeyNums holds the length of the
    // array.
    EePtr32<EfctRGBAKey> colorKey;
    u32 ipad2[2];
    u8 colorKeyNums;
    u8 weather;
    u8 se_table_no;
    u8 texfake_type;
    EePtr32<EfctFloatKey> valueKey;
    EePtr32<EfctFloatKey> valueKey2;
    EePtr32<EfctFloatKey> valueKey3;
    EePtr32<EfctFloatKey> valueKey4;
    // Lengths of the four value arrays, in the same order; a u8 holds at most 255 keys.
    u8 valueKeyNums;
    u8 valueKey2Nums;
    u8 valueKey3Nums;
    u8 valueKey4Nums;
    u32 ipad3[3];
    // EfctLbsaUpdateFunc divides the running time by this to choose an attribute; 0 or less turns
    // that cycling off.
    float time;
    u32 ipad0[15];
};
// The stored layout is fixed, so a new member has to take its bytes from the padding.
static_assert(sizeof(EfctProgramPartsInitData) == 128);

extern const EfctUnserializeRecord EfctProgramPartsInitDataUnserializeRecord;
EfctProgramPartsInitData* EfctProgramPartsInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctProgramPartsWork;
EfctProgramPartsWork* EfctProgramPartsWorkUnserializeMain(void* thisData, int allocFlg);
