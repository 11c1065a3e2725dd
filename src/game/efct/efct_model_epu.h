// The stored description of an effect model and its motions.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctModelMotionData {
    EePtr32<char> motionName;
    s32 resetrve[3];
};
static_assert(sizeof(EfctModelMotionData) == 16);

struct EfctModelInitData {
    s32 flg;
    EePtr32<char> modelName;
    EePtr32<EePtr32<EfctModelMotionData>> motionDataTable;  // zero-terminated; fixed by the model type
    s32 radius;
    u8 blendMode;
    u8 createChara;  // 0: the model gets no scene character
    u8 cPad[2];
    s32 reserve[2];
};
static_assert(sizeof(EfctModelInitData) == 28);

extern const EfctUnserializeRecord EfctModelMotionDataUnserializeRecord;
EfctModelMotionData* EfctModelMotionDataUnserializeMain(void* thisData, int allocFlg);
extern const EfctUnserializeRecord EfctModelInitDataUnserializeRecord;
EfctModelInitData* EfctModelInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctModelWork;
EfctModelWork* EfctModelWorkUnserializeMain(void* thisData, int allocFlg);
