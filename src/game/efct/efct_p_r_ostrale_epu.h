// The stored record of the ribbon particle renderer.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_ostrale2_epu.h"
#include "zu/zu_types.h"

struct EfctPOstraleInitData {
    u16 flg;
    u8 type;
    u8 cpad;
    float h;
    EePtr32<EfctOstrale2InitData> ostraleData;  // fixed by the renderer
    s32 reserve[4];
};
static_assert(sizeof(EfctPOstraleInitData) == 28);

extern const EfctUnserializeRecord EfctPOstraleInitDataUnserializeRecord;
EfctPOstraleInitData* EfctPOstraleInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctPOstraleWork;
EfctPOstraleWork* EfctPOstraleWorkUnserializeMain(void* thisData, int allocFlg);
