/*
 * Copies the added-effect init data and work as whole records through the shared copy helper. The
 * init data record has no slot table and a slot count of 0, so it names no key arrays to unpack.
 */
#include "src/game/efct/efct_add_efct_epu.h"

#include "src/game/efct/efct_aura.h"

const EfctUnserializeRecord EfctAddEfctInitDataUnserializeRecord = {"EfctAddEfctInitData", sizeof(EfctAddEfctInitData),
                                                                    nullptr, nullptr, 0};

EfctAddEfctInitData* EfctAddEfctInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAddEfctInitData>(thisData, allocFlg, "EfctAddEfctInitData");
}

EfctAddEfctWork* EfctAddEfctWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctAddEfctWork>(thisData, allocFlg, "EfctAddEfctWork");
}
