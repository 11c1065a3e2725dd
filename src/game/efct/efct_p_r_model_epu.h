// The stored record of the model particle renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_p_r_anim_epu.h"
#include "src/game/efct/efct_model_epu.h"
#include "zu/zu_types.h"

struct EfctPModelRenderInitData {
    // Takes the EFCT_P_MODEL_ bits declared in efct_p_r_model.h.
    u32 flg;
    EePtr32<EfctModelInitData> modelInitData;  // fixed by the renderer
    EfctPRAnimKeyGroups keys;
    u8 normType;
    u8 blurNums;
    u16 blurRate;
    s32 reserve[6];
};
// Stored data is read through this layout, so its size is fixed: 36 bytes of other fields leave 24
// for keys. New fields must come out of reserve.
static_assert(sizeof(EfctPModelRenderInitData) == 60);

extern const EfctUnserializeRecord EfctPModelRenderInitDataUnserializeRecord;
EfctPModelRenderInitData* EfctPModelRenderInitDataUnserializeMain(void* thisData, int allocFlg);
