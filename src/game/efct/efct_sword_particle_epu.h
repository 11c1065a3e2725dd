// The stored init data of the weapon-particle control.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_p_render_epu.h"
#include "src/game/efct/efct_particle_epu.h"
#include "zu/zu_types.h"

struct EfctEmitterInitData;

// The layout is that of the stored data, so fields cannot be moved. Each EePtr32 holds an offset
// from the start of the record until unserializing replaces it with a pointer; 0 means absent.
struct EfctSwordParticleControlInitData {
    EePtr32<EfctParticleData> firePData;
    EePtr32<EfctParticleData> earthPData;
    EePtr32<EfctParticleData> windPData;
    EePtr32<EfctParticleData> waterPData;
    EePtr32<EfctParticleData> thunderPData;
    EePtr32<EfctParticleData> poisonPData;
    EePtr32<EfctEmitterInitData> emitterInitData;
    // As stored, nonzero makes vel count and 2 makes the renderers count as well.
    u8 version;
    u8 cPad[3];
    EePtr32<zuFVec> vel;
    EePtr32<EfctParticleRenderInitData> firePRender;
    EePtr32<EfctParticleRenderInitData> earthPRender;
    EePtr32<EfctParticleRenderInitData> windPRender;
    EePtr32<EfctParticleRenderInitData> waterPRender;
    EePtr32<EfctParticleRenderInitData> thunderPRender;
    s32 pad[2];
};
// Seven pointers (28), version and padding (4), vel (4), five renderers (20) and the tail (8) make
// 64.
static_assert(sizeof(EfctSwordParticleControlInitData) == 64);

extern const EfctUnserializeRecord EfctSwordParticleControlInitDataUnserializeRecord;
EfctSwordParticleControlInitData* EfctSwordParticleControlInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctSwordParticleControl;
EfctSwordParticleControl* EfctSwordParticleControlUnserializeMain(void* thisData, int allocFlg);
