// The stored renderer record of a particle work.
#pragma once

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic_epu.h"
#include "zu/zu_types.h"

struct EfctParticleRenderInitData {
    s32 type;                      // render type
    EePtr32<void> renderInitData;  // the renderer's own record; fixed by the render type
};
static_assert(sizeof(EfctParticleRenderInitData) == 8);

extern const EfctUnserializeRecord EfctParticleRenderInitDataUnserializeRecord;
EfctParticleRenderInitData* EfctParticleRenderInitDataUnserializeMain(void* thisData, int allocFlg);

// Whole-record copies of run-time records.
struct EfctParticleRenderWork;
EfctParticleRenderWork* EfctParticleRenderWorkUnserializeMain(void* thisData, int allocFlg);
