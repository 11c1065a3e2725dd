/*
 * Applies the shared copy helper to the two weapon-particle structs; it treats each as one block,
 * so pointers inside the init data still hold stored offsets until
 * EfctSwordParticleControlUnserialize sets them.
 */
#include "src/game/efct/efct_sword_particle_epu.h"

#include "src/game/efct/efct_sword_particle.h"

const EfctUnserializeRecord EfctSwordParticleControlInitDataUnserializeRecord = {
    "EfctSwordParticleControlInitData", sizeof(EfctSwordParticleControlInitData), nullptr, nullptr, 0};

EfctSwordParticleControlInitData* EfctSwordParticleControlInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSwordParticleControlInitData>(thisData, allocFlg, "EfctSwordParticleControlInitData");
}

EfctSwordParticleControl* EfctSwordParticleControlUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSwordParticleControl>(thisData, allocFlg, "EfctSwordParticleControl");
}
