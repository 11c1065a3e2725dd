// The stored init data of the aura type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctParticleWorkInitData;

struct EfctAuraInitData {
    u8 version;
    u8 cPad[3];
    EePtr32<EfctParticleWorkInitData> angerAura;
    EePtr32<EfctParticleWorkInitData> awakeAura;
    s32 pad[5];
};
static_assert(sizeof(EfctAuraInitData) == 32);

extern const EfctUnserializeRecord EfctAuraInitDataUnserializeRecord;
EfctAuraInitData* EfctAuraInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctAuraWork;
EfctAuraWork* EfctAuraWorkUnserializeMain(void* thisData, int allocFlg);
