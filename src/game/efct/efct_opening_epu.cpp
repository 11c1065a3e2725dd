/*
 * Supplies the unserialize record of the opening title's init data and copy functions for that
 * data and for the run-time work. Both functions hand the pointer and allocFlg straight to
 * EfctBasicUnserializeCopy, adding only the type's name.
 */
#include "src/game/efct/efct_opening_epu.h"

#include "src/game/efct/efct_opening.h"

const EfctUnserializeRecord EfctOpeningInitDataUnserializeRecord = {"EfctOpeningInitData", sizeof(EfctOpeningInitData),
                                                                    nullptr, nullptr, 0};

EfctOpeningInitData* EfctOpeningInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctOpeningInitData>(thisData, allocFlg, "EfctOpeningInitData");
}

EfctOpeningWork* EfctOpeningWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctOpeningWork>(thisData, allocFlg, "EfctOpeningWork");
}
