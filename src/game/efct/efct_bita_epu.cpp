/*
 * Describes the stored init record by name and size for unserializing, and passes it or the
 * run-time record, with the caller's allocFlg, to one shared whole-record copy template.
 */
#include "src/game/efct/efct_bita_epu.h"

#include "src/game/efct/efct_lsba.h"

const EfctUnserializeRecord EfctBITAInitDataUnserializeRecord = {"EfctBITAInitData", sizeof(EfctBITAInitData), nullptr,
                                                                 nullptr, 0};

EfctBITAInitData* EfctBITAInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctBITAInitData>(thisData, allocFlg, "EfctBITAInitData");
}

EfctBITA* EfctBITAUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctBITA>(thisData, allocFlg, "EfctBITA");
}
