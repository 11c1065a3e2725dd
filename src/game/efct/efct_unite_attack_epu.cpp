#include "src/game/efct/efct_unite_attack_epu.h"

const EfctUnserializeRecord EfctUniteAttackInitDataUnserializeRecord = {
    "EfctUniteAttackInitData", sizeof(EfctUniteAttackInitData), nullptr, nullptr, 0};

EfctUniteAttackInitData* EfctUniteAttackInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctUniteAttackInitData>(thisData, allocFlg);
}
