#include "src/game/efct/efct_p_render_epu.h"

const EfctUnserializeRecord EfctParticleRenderInitDataUnserializeRecord = {
    "EfctParticleRenderInitData", sizeof(EfctParticleRenderInitData), nullptr, nullptr, 0};

EfctParticleRenderInitData* EfctParticleRenderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctParticleRenderInitData>(thisData, allocFlg);
}
