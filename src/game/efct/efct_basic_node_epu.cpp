#include "src/game/efct/efct_basic_node_epu.h"

const EfctUnserializeRecord EfctNodeInitDataUnserializeRecord = {"EfctNodeInitData", sizeof(EfctNodeInitData), nullptr,
                                                                 nullptr, 0};

EfctNodeInitData* EfctNodeInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctNodeInitData>(thisData, allocFlg);
}
