/*
 * Copies type 58 init records and run-time records whole through one shared template, which needs
 * just the type and its name, and describes the init record's size for the unserialize code.
 */
#include "src/game/efct/efct_lsba_epu.h"

#include "src/game/efct/efct_lsba.h"

const EfctUnserializeRecord EfctLSBAInitDataUnserializeRecord = {"EfctLSBAInitData", sizeof(EfctLSBAInitData), nullptr,
                                                                 nullptr, 0};

EfctLSBAInitData* EfctLSBAInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctLSBAInitData>(thisData, allocFlg, "EfctLSBAInitData");
}

EfctLSBA* EfctLSBAUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctLSBA>(thisData, allocFlg, "EfctLSBA");
}
