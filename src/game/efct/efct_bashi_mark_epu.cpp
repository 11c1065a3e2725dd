/*
 * Describes the stored hit mark init record by name and size, and copies it and the run-time work
 * record through the shared EfctBasicUnserializeCopy template, passing allocFlg and the record
 * name along.
 */
#include "src/game/efct/efct_bashi_mark_epu.h"

#include "src/game/efct/efct_bashi_mark.h"

const EfctUnserializeRecord EfctBashiMarkInitDataUnserializeRecord = {
    "EfctBashiMarkInitData", sizeof(EfctBashiMarkInitData), nullptr, nullptr, 0};

EfctBashiMarkInitData* EfctBashiMarkInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctBashiMarkInitData>(thisData, allocFlg, "EfctBashiMarkInitData");
}

EfctBashiMarkWork* EfctBashiMarkWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctBashiMarkWork>(thisData, allocFlg, "EfctBashiMarkWork");
}
