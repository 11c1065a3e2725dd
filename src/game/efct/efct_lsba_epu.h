// The stored init data of the type 58 screen effect.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_magic_control_epu.h"
#include "zu/zu_types.h"

struct EfctLSBAInitData {
    EePtr32<EfctMagicControlInitData> emcInitData;  // fixed by the type
    s32 reserve[11];
};
static_assert(sizeof(EfctLSBAInitData) == 48);

extern const EfctUnserializeRecord EfctLSBAInitDataUnserializeRecord;
EfctLSBAInitData* EfctLSBAInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctLSBA;
EfctLSBA* EfctLSBAUnserializeMain(void* thisData, int allocFlg);
