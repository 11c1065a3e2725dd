/*
 * Passes the aura's stored init data and its run-time work to the shared whole-record copier, with
 * allocFlg unchanged, and describes the init data by name and size in a constant record.
 */
#include "src/game/efct/efct_aura_epu.h"

#include "src/game/efct/efct_aura.h"

const EfctUnserializeRecord EfctAuraInitDataUnserializeRecord = {"EfctAuraInitData", sizeof(EfctAuraInitData), nullptr,
                                                                 nullptr, 0};

EfctAuraInitData* EfctAuraInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAuraInitData>(thisData, allocFlg, "EfctAuraInitData");
}

EfctAuraWork* EfctAuraWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAuraWork>(thisData, allocFlg, "EfctAuraWork");
}
