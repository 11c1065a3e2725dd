/*
 * Hands the stored renderer record and the run-time render work to the shared copy helper under
 * their type names. Turning renderInitData into a usable pointer is left to code that knows the
 * render type.
 */
#include "src/game/efct/efct_p_render_epu.h"

#include "src/game/efct/efct_p_render.h"

const EfctUnserializeRecord EfctParticleRenderInitDataUnserializeRecord = {
    "EfctParticleRenderInitData", sizeof(EfctParticleRenderInitData), nullptr, nullptr, 0};

EfctParticleRenderInitData* EfctParticleRenderInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctParticleRenderInitData>(thisData, allocFlg, "EfctParticleRenderInitData");
}

EfctParticleRenderWork* EfctParticleRenderWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctParticleRenderWork>(thisData, allocFlg, "EfctParticleRenderWork");
}
