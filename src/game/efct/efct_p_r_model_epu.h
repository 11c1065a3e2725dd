// The stored record of the model particle renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_model_epu.h"
#include "zu/zu_types.h"

struct EfctPModelRenderInitData {
    u32 flg;
    EePtr32<EfctModelInitData> modelInitData;  // fixed by the renderer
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
    EePtr32<EfctIntKey> scaleKey;
    u8 scaleKeyNums;
    u8 scaleLoopStart;
    u8 scaleLoopEnd;
    s8 scaleLoopNums;
    u8 normType;
    u8 blurNums;
    u16 blurRate;
    s32 reserve[6];
};
static_assert(sizeof(EfctPModelRenderInitData) == 60);

extern const EfctUnserializeRecord EfctPModelRenderInitDataUnserializeRecord;
EfctPModelRenderInitData* EfctPModelRenderInitDataUnserializeMain(void* thisData, int allocFlg);
