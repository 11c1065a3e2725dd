// The stored records of the overlapped 2D-animation sprite renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctPOverlap2DTexData {
    EePtr32<char> texDataName;
    s8 overLapNums;
    s8 cpad0;
    s8 cpad1;
    u8 pad;
};
static_assert(sizeof(EfctPOverlap2DTexData) == 8);

struct EfctPOverlap2DAnimRenderInitData {
    u16 animInitFlg;
    u8 blendMode;
    u8 testMode;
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
    EePtr32<EePtr32<EfctPOverlap2DTexData>> texDataTable;  // zero-terminated; fixed by the renderer
};
static_assert(sizeof(EfctPOverlap2DAnimRenderInitData) == 36);

extern const EfctUnserializeRecord EfctPOverlap2DTexDataUnserializeRecord;
EfctPOverlap2DTexData* EfctPOverlap2DTexDataUnserializeMain(void* thisData, int allocFlg);
extern const EfctUnserializeRecord EfctPOverlap2DAnimRenderInitDataUnserializeRecord;
EfctPOverlap2DAnimRenderInitData* EfctPOverlap2DAnimRenderInitDataUnserializeMain(void* thisData, int allocFlg);
