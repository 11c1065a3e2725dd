/*
 * Describes and copies the ribbon renderer's records as flat blocks.
 */
#include "src/game/efct/efct_p_r_ostrale_epu.h"

#include "src/game/efct/efct_p_r_ostrale.h"

// No slots are listed, so the nested ostraleData offset is not resolved here;
// EfctPOstraleUnserialize does that after the copy.
const EfctUnserializeRecord EfctPOstraleInitDataUnserializeRecord = {"EfctPOstraleInitData",
                                                                     sizeof(EfctPOstraleInitData), nullptr, nullptr, 0};

EfctPOstraleInitData* EfctPOstraleInitDataUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctPOstraleInitData>(thisData, allocFlg, "EfctPOstraleInitData");
}

EfctPOstraleWork* EfctPOstraleWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctPOstraleWork>(thisData, allocFlg, "EfctPOstraleWork");
}
