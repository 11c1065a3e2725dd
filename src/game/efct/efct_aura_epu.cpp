#include "src/game/efct/efct_aura_epu.h"

const EfctUnserializeRecord EfctAuraInitDataUnserializeRecord = {"EfctAuraInitData", sizeof(EfctAuraInitData), nullptr,
                                                                 nullptr, 0};

EfctAuraInitData* EfctAuraInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAuraInitData>(thisData, allocFlg);
}
