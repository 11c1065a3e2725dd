#include "src/game/efct/efct_lsba_epu.h"

const EfctUnserializeRecord EfctLSBAInitDataUnserializeRecord = {"EfctLSBAInitData", sizeof(EfctLSBAInitData), nullptr,
                                                                 nullptr, 0};

EfctLSBAInitData* EfctLSBAInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctLSBAInitData>(thisData, allocFlg);
}
