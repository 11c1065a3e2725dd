#include "src/game/efct/efct_bita_epu.h"

const EfctUnserializeRecord EfctBITAInitDataUnserializeRecord = {"EfctBITAInitData", sizeof(EfctBITAInitData), nullptr,
                                                                 nullptr, 0};

EfctBITAInitData* EfctBITAInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctBITAInitData>(thisData, allocFlg);
}
