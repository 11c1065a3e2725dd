#include "src/game/efct/efct_opening_epu.h"

const EfctUnserializeRecord EfctOpeningInitDataUnserializeRecord = {"EfctOpeningInitData", sizeof(EfctOpeningInitData),
                                                                    nullptr, nullptr, 0};

EfctOpeningInitData* EfctOpeningInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctOpeningInitData>(thisData, allocFlg);
}
