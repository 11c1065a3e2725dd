// The stored init data of the type 59 screen effect.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_magic_control_epu.h"
#include "zu/zu_types.h"

struct EfctBITAInitData {
    EePtr32<EfctMagicControlInitData> emcInitData;  // fixed by the type
    u8 type;
    u8 cPad[3];
    s32 reserve[10];
};
static_assert(sizeof(EfctBITAInitData) == 48);

extern const EfctUnserializeRecord EfctBITAInitDataUnserializeRecord;
EfctBITAInitData* EfctBITAInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctBITA;
EfctBITA* EfctBITAUnserializeMain(void* thisData, int allocFlg);
