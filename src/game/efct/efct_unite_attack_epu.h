// The stored init data of the unite attack type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_magic_control_epu.h"
#include "zu/zu_types.h"

struct EfctUniteAttackInitData {
    s32 uniteAttackType;
    EePtr32<EfctMagicControlInitData> emcInitData;  // fixed by the type
    s32 reserve[6];
};
static_assert(sizeof(EfctUniteAttackInitData) == 32);

extern const EfctUnserializeRecord EfctUniteAttackInitDataUnserializeRecord;
EfctUniteAttackInitData* EfctUniteAttackInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctUniteAttackWork;
EfctUniteAttackWork* EfctUniteAttackWorkUnserializeMain(void* thisData, int allocFlg);
