// The stored init data of the hit mark type.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_p_render_epu.h"
#include "src/game/efct/efct_particle_epu.h"
#include "zu/zu_types.h"

struct EfctEmitterInitData;
struct EfctInitData;

struct EfctBashiMarkInitData {
    EePtr32<EfctParticleData> bilbordParticleInitData;
    EePtr32<EfctParticleRenderInitData> bilbordPRenderInitData;
    EePtr32<EfctParticleData> sparkParticleInitData;
    EePtr32<EfctParticleRenderInitData> sparkPRenderInitData;
    EePtr32<EfctParticleData> sonicBParticleInitData;
    EePtr32<EfctParticleRenderInitData> sonicBPRenderInitData;
    // Doubly indirect: this leads to a table of 4-byte pointers, not to the init data itself.
    EePtr32<EePtr32<EfctEmitterInitData>> emitterInitData;
    s16 p1NumMax;
    s16 p2NumMax;
    s16 p3NumMax;
    s16 version;
    EePtr32<EfctParticleData> bloodParticleInitData;
    EePtr32<EfctParticleRenderInitData> bloodPRenderInitData;
    EePtr32<EePtr32<EfctInitData>> ffInitDataTable;
    EePtr32<EePtr32<EfctEmitterInitData>> bloodEmitterInitData;
    // Fills the record up to 64 bytes: eleven 4-byte pointers and four s16 make 52, and these
    // three words add 12.
    s32 pad[3];
};
// The size holds only while the pointers stay 4 bytes wide, so a host pointer must not replace an
// EePtr32 here.
static_assert(sizeof(EfctBashiMarkInitData) == 64);

extern const EfctUnserializeRecord EfctBashiMarkInitDataUnserializeRecord;
EfctBashiMarkInitData* EfctBashiMarkInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctBashiMarkWork;
// The forward declaration is enough for a pointer; the copy itself needs the full type.
EfctBashiMarkWork* EfctBashiMarkWorkUnserializeMain(void* thisData, int allocFlg);
