#include "src/game/efct/efct_sword_particle_epu.h"

const EfctUnserializeRecord EfctSwordParticleControlInitDataUnserializeRecord = {
    "EfctSwordParticleControlInitData", sizeof(EfctSwordParticleControlInitData), nullptr, nullptr, 0};

EfctSwordParticleControlInitData* EfctSwordParticleControlInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSwordParticleControlInitData>(thisData, allocFlg);
}
