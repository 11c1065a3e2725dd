// The stored init data of the added-effect type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctParticleWorkInitData;

// The size is fixed by the stored layout: 4 bytes of version and padding, six 32-bit pointers (24)
// and five pad words (20) make 48.
struct EfctAddEfctInitData {
    u8 version;
    u8 cPad[3];
    EePtr32<EfctParticleWorkInitData> fireDamage;
    EePtr32<EfctParticleWorkInitData> thunderDamage;
    EePtr32<EfctParticleWorkInitData> waterDamage;
    EePtr32<EfctParticleWorkInitData> windDamage;
    EePtr32<EfctParticleWorkInitData> earthDamage;
    EePtr32<EfctParticleWorkInitData> poisonDamage;
    s32 pad[5];
};
// Adding a field means taking its bytes from the padding, or stored records no longer line up.
static_assert(sizeof(EfctAddEfctInitData) == 48);

extern const EfctUnserializeRecord EfctAddEfctInitDataUnserializeRecord;
EfctAddEfctInitData* EfctAddEfctInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctAddEfctWork;
EfctAddEfctWork* EfctAddEfctWorkUnserializeMain(void* thisData, int allocFlg);
