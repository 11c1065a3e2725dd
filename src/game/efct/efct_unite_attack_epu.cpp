/*
 * Copies the unite attack's init data and run-time work records through one shared template,
 * passing each record's type name as text.
 */
#include "src/game/efct/efct_unite_attack_epu.h"

#include "src/game/efct/efct_unite_attack.h"

// The size is 32 bytes: 4 for the type, 4 for the pointer, 24 for the reserve.
const EfctUnserializeRecord EfctUniteAttackInitDataUnserializeRecord = {
    "EfctUniteAttackInitData", sizeof(EfctUniteAttackInitData), nullptr, nullptr, 0};

EfctUniteAttackInitData* EfctUniteAttackInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctUniteAttackInitData>(thisData, allocFlg, "EfctUniteAttackInitData");
}

EfctUniteAttackWork* EfctUniteAttackWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctUniteAttackWork>(thisData, allocFlg, "EfctUniteAttackWork");
}
