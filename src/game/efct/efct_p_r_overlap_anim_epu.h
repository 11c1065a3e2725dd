// The stored records of the overlapped 2D-animation sprite renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_p_r_anim_epu.h"
#include "zu/zu_types.h"

// One texture entry in 8 bytes: a 4-byte stored address for the name, then four single bytes.
struct EfctPOverlap2DTexData {
    EePtr32<char> texDataName;
    s8 overLapNums;
    s8 cpad0;
    s8 cpad1;
    u8 pad;
};
static_assert(sizeof(EfctPOverlap2DTexData) == 8);

// Stored layout of 36 bytes: 4 for flags and modes, 24 for the key groups, 4 for the normal and
// blur fields and 4 for the table address, so a field added or widened breaks the size check
// below.
struct EfctPOverlap2DAnimRenderInitData {
    u16 animInitFlg;
    u8 blendMode;
    u8 testMode;
    EfctPRAnimKeyGroups keys;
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
